"""A route level's content, laid out in metres on a ground plane (y up, the road along +z): the road with
its verges and fields, the stops, checkpoints, the mud and the ford, the scenery and, on some levels, a
river crossed by a hanging bridge."""
import math

from .. import art
from ..nodes import box, marker, obj, part, prefab, vis
from ..scatter import scenery

# Soft ground, while the bus's body touches the zone: extra rolling resistance as a fraction of its
# weight, and the speed (m/s) the engine drives it no faster than.
MUD = {"rollingResistance": 0.12, "topSpeed": 7}
WATER = {"rollingResistance": 0.06, "topSpeed": 9}

SEGMENT = 2.0            # metres of bridge per plank
PLANK = (8, 0.3)         # a plank's width and thickness
PLANK_MASS = 1000        # kg: a hardwood plank of its size weighs some three times that
BRIDGE_SAG = 0.4         # metres the middle of a bridge hangs below its banks, unloaded
RIVER_DEPTH = 6.0        # metres from the banks down to the river bed
LEVELS = 5


def level_length(k):
    return 600 + 120 * k


def stop_places(k):
    """Where level k's pick-up, mud, ford and drop-off lie along the road (z)."""
    return 120 + 10 * k, 220 + 15 * k, 300 + 15 * k, level_length(k) - 40


def ground(name, x0, z_from, z_to, colour, texture):
    """A static ground plane from z_from to z_to, 200 m wide."""
    return obj(name, visual=dict(box([200, 0, z_to - z_from], colour, "plane"), texture=texture),
               body={"shape": "plane", "size": [200, 0, z_to - z_from], "mass": 0, "constraints": "freeze-all"},
               position=[x0, 0, (z_from + z_to) / 2])


def hanging_chain(count, seg, sag):
    """(y, z, pitch) of each plank of a chain of `count` planks of length `seg` whose joints lie on a
    circular arc below the chord from (0, 0) to (0, span), its middle `sag` below it; and the span."""
    def arc(a):
        # Half angle a of the arc: its radius makes every plank a chord of length seg.
        radius = seg / (2 * math.sin(a / count))
        return radius, radius * (1 - math.cos(a))
    lo, hi = 1e-9, 1.0
    for _ in range(200):
        mid = (lo + hi) / 2
        lo, hi = (mid, hi) if arc(mid)[1] < sag else (lo, mid)
    a = (lo + hi) / 2
    radius, _ = arc(a)
    span = 2 * radius * math.sin(a)
    joints = [(radius * math.cos(a) - radius * math.cos(t), span / 2 + radius * math.sin(t))
              for t in (-a + 2 * a * i / count for i in range(count + 1))]
    return [((y0 + y1) / 2, (z0 + z1) / 2, math.degrees(math.atan2(-(y1 - y0), z1 - z0)))
            for (y0, z0), (y1, z1) in zip(joints, joints[1:])], span


def river_gap(bridge):
    """(near bank, far bank) of the river a bridge (count, before tag, after tag, start) spans, or None."""
    if not bridge:
        return None
    return bridge[3], round(bridge[3] + hanging_chain(bridge[0], SEGMENT, BRIDGE_SAG)[1], 3)


def stretches(z_from, z_to, gap):
    """The stretches of a strip from z_from to z_to, a gap (a river) cut out of it when there is one:
    (name suffix, from, to)."""
    if not gap:
        return [("", z_from, z_to)]
    return [("", z_from, gap[0]), ("Far", gap[1], z_to)]


def stop_marker(name, tag, position, size):
    """A stop's marker: a yellow bay on the road where the bus pulls in."""
    m = marker(name, tag, position, size)
    del m["visual"]
    m["children"] = [part("Bay", [0, 0.03 - position[1], 0], vis("road", [size[0] - 1, 0, size[2] + 6], "#ffd40060"))]
    return prefab(m, name)


def checkpoint(name, tag, position, colour):
    """A checkpoint's marker: a gate over the road in the colour of its kind."""
    m = marker(name, tag, position, [8, 4, 2])
    del m["visual"]
    m["children"] = art.arch(colour)
    return prefab(m, name)


def dress_bridge(bridge, count, seg):
    """Handrails on the planks: a post at each side of every segment, so they swing with it. (Written
    out, not prefabs: the bridge tests build the bridge from the scene file alone.)"""
    for s in bridge["children"]:
        s["children"] = [part(f"Post{n}", [side * 3.85, 0.55, 0], vis("box", [0.14, 0.8, 0.14], "#6b4a2f"))
                         for n, side in (("L", -1), ("R", 1))] + \
                        [part(f"Rail{n}", [side * 3.85, 0.95, 0], vis("box", [0.1, 0.1, seg], "#7a5634", "planks"))
                         for n, side in (("L", -1), ("R", 1))]


class Look:
    """The colours and textures of a mode's road and land."""

    def __init__(self, mode):
        snow = mode == "snow"
        self.road = "#8f98a3" if snow else "#5b5d62"
        self.ground = "#f4f8fb" if snow else "#6b9a4e"
        self.texture = "snow" if snow else "grass"
        self.verge = "#d5dbe2" if snow else "#9c927f"


def stops_and_zones(k, x0):
    """The start bay, both stops with their shelters and waiting passengers, the three checkpoints, the
    mud and the ford: the same on every level but for where they are, so each is a prefab but the
    passengers."""
    pick_z, mud_z, water_z, drop_z = stop_places(k)

    def same_everywhere(o):
        return prefab(o, o["name"])

    return [
        same_everywhere(obj("BusStart", visual=box([3.4, 0.02, 12.5], "#ffffff50", "road"), position=[x0, 0.02, 10])),
        same_everywhere(obj("PickStop", position=[x0 + 6, 0, pick_z],
                            children=[obj("Shelter", children=art.shelter("#2f6fd1"))])),
        stop_marker("PickMarker", "Pick", [x0, 1.5, pick_z], [8, 3, 4]),
        obj("Passengers", position=[x0 + 6, 0, pick_z + 0.5], children=[
            art.person(f"Passenger{i}", [-1.0 + 0.5 * (i % 2), 0, -1.8 + 1.0 * i], seed=100 * k + i, facing=-90)
            for i in range(3 + k % 3)]),
        checkpoint("Checkpoint0", "Check", [x0, 2, pick_z + 50], "#ffd400"),
        same_everywhere(marker("MudZone", "Mud", [x0, 0.5, mud_z], [8, 1, 30], surface=MUD)),
        same_everywhere(obj("Mud", visual=dict(box([8, 0.03, 30], "#6b4a2a", "road"), texture="mud"),
                            position=[x0, 0.02, mud_z],
                            children=[obj(f"Splash{i}", position=[side * 5.2, 0, dz],
                                          visual=dict(box([3.2, 0.02, 6], "#5e4024", "road"), texture="mud"))
                                      for i, (side, dz) in enumerate(((-1, -8), (1, 4), (-1, 10), (1, -12)))])),
        checkpoint("Checkpoint1", "Check1", [x0, 2, mud_z + 35], "#4cd964"),
        same_everywhere(marker("WaterZone", "Waterp", [x0, 0.3, water_z], [8, 0.6, 20], surface=WATER)),
        same_everywhere(obj("Water", visual=dict(box([8, 0.05, 20], "#2f86c9b0", "plane"), texture="water"),
                            position=[x0, 0.05, water_z],
                            # The stream the road fords, running off across the fields on both sides.
                            children=[obj("Stream", position=[0, -0.01, 0],
                                          visual=dict(box([120, 0, 16], "#2a78b8", "plane"), texture="water"))])),
        checkpoint("Checkpoint2", "Check2", [x0, 2, water_z + 40], "#34aadc"),
        same_everywhere(obj("DropStop", position=[x0 + 6, 0, drop_z],
                            children=[obj("Shelter", children=art.shelter("#d13b2f"))])),
        stop_marker("DropMarker", "Drop", [x0, 1.5, drop_z], [8, 3, 4]),
    ]


def road_and_fields(length, gap, x0, look):
    """On past both ends of the level, so that no view looks off the end of the road; far fields round
    the level, below its ground, so the land goes on to the haze. A river cuts them all."""
    out = []
    for suffix, a, b in stretches(-100, length + 100, gap):
        out.append(obj("Road" + suffix, visual=dict(box([8, 0.02, b - a], look.road, "road"), texture="asphalt"),
                       position=[x0, 0.01, (a + b) / 2]))
        out.append(obj("Verges" + suffix, position=[x0, 0.005, (a + b) / 2], children=[
            obj(f"Verge{n}", position=[side * 4.7, 0, 0],
                visual=dict(box([1.4, 0.01, b - a], look.verge, "road"), texture="rock"))
            for n, side in (("L", -1), ("R", 1))]))
    for suffix, a, b in stretches(-500, length + 500, gap):
        out.append(obj("Fields" + suffix, visual=dict(box([1400, 0, b - a], look.ground, "plane"),
                                                      texture=look.texture), position=[x0, -0.15, (a + b) / 2]))
    return out


def keep_clear_of(k, bridge):
    """The verge stretches (z0, z1, side) scenery keeps off: the stops' side, the ford, the start, the river."""
    pick_z, _, water_z, drop_z = stop_places(k)
    keep = [(pick_z - 12, pick_z + 12, 1), (drop_z - 12, drop_z + 12, 1), (water_z - 14, water_z + 14, 0),
            (-20, 20, -1)]
    if bridge:
        keep.append((bridge[3] - 10, bridge[3] + bridge[0] * 2 + 10, 0))
    return keep


def river_crossing(k, bridge, gap, length, x0, look):
    """The far bank, the river in its gorge, the bridge markers and a chain of planks hinged across the
    river, each to the one before it and the end ones to the banks. It is laid out hanging: a little
    longer than the gap, so that it sags and swings under the bus (as far as its slack lets it, which
    keeps the bus out of the water)."""
    count, before, after, start = bridge
    far = gap[1]
    out = [
        ground("GroundFar", x0, far, length + 50, look.ground, look.texture),
        # The river below: its bed a static plane the depth of the gorge down, the water above it.
        obj("RiverBed", position=[x0, -RIVER_DEPTH, (start + far) / 2],
            visual=box([200, 0, far - start + 2], "#6e5b3e", "plane"),
            body={"shape": "plane", "size": [200, 0, far - start + 2], "mass": 0}),
        obj("River", visual=dict(box([1400, 0, far - start], "#2a78b8d0", "plane"), texture="water"),
            position=[x0, 1.5 - RIVER_DEPTH, (start + far) / 2]),
        obj("BankWall", visual=box([200, RIVER_DEPTH, 0.5], "#7a6a50"),
            position=[x0, -RIVER_DEPTH / 2, start - 0.25]),
        obj("BankWallFar", visual=box([200, RIVER_DEPTH, 0.5], "#7a6a50"),
            position=[x0, -RIVER_DEPTH / 2, far + 0.25]),
        marker("BridgeBefore", before, [x0, 1.5, start - 6], [8, 3, 2]),
    ]
    near_bank, far_bank = f"Levels/Level{k}/Ground", f"Levels/Level{k}/GroundFar"

    def hinge(to, z):
        return {"to": to, "anchor": [0, 0, z], "axis": [1, 0, 0]}

    def joints(i):
        out = [hinge(near_bank if i == 0 else f"Levels/Level{k}/Bridge/Segment{i - 1}", -SEGMENT / 2)]
        if i == count - 1:
            out.append(hinge(far_bank, SEGMENT / 2))
        return out

    planks, _ = hanging_chain(count, SEGMENT, BRIDGE_SAG)
    out.append(obj("Bridge", position=[x0, -PLANK[1] / 2, start], children=[
        obj(f"Segment{i}", position=[0, round(y, 4), round(z, 4)], rotation=[round(pitch, 4), 0, 0],
            visual=dict(box([PLANK[0], PLANK[1], SEGMENT - 0.05], "#9b6a3a"), texture="planks"),
            body={"shape": "box", "size": [PLANK[0], PLANK[1], SEGMENT - 0.05], "mass": PLANK_MASS, "drag": 0,
                  "angularDrag": 0.05, "joints": joints(i)})
        for i, (y, z, pitch) in enumerate(planks)]))
    dress_bridge(out[-1], count, SEGMENT)
    out.append(marker("BridgeAfter", after, [x0, 1.5, far + 6], [8, 3, 2]))
    return out


def level(mode, k, bridge):
    """Level k of a mode: a road strip along +z with its stops, checkpoints and zones; z grows with the
    route. `bridge` is (planks, tag before, tag after, start z) on a level with a river, else None."""
    length = level_length(k)
    x0 = 0.0
    look = Look(mode)
    # The ground reaches 50 m past both ends of the road; a bridge's river cuts it in two banks.
    gap = river_gap(bridge)
    near_end = gap[0] if gap else length + 50
    children = [ground("Ground", x0, -50, near_end, look.ground, look.texture)]
    children += stops_and_zones(k, x0)
    children += road_and_fields(length, gap, x0, look)
    children.append(obj("Scenery", children=scenery(mode, length, keep_clear_of(k, bridge),
                                                     seed=1000 * (mode == "snow") + k)))
    if bridge:
        children += river_crossing(k, bridge, gap, length, x0, look)
    return obj(f"Level{k}", False, children=children)
