"""A route level's content, placed by distance along its road (config/routes.json, expanded by
routes.py): the route block the loader lays the road and the land from, the start, the stops with
their shelters, the checkpoints, the mud and the ford, the scenery and, on some levels, a river crossed
by a hanging bridge. Everything on the road is turned to face along it."""
import math

from .. import art
from ..nodes import box, marker, obj, part, prefab, solid, vis

# Soft ground, while the bus's body touches the zone: extra rolling resistance as a fraction of its
# weight, the speed (m/s) the engine drives it no faster than, and what its wheels roll on there.
MUD = {"rollingResistance": 0.12, "topSpeed": 7, "ground": "mud"}
WATER = {"rollingResistance": 0.06, "topSpeed": 9, "ground": "water"}

SEGMENT = 2.0            # metres of bridge per plank
PLANK = (8, 0.3)         # a plank's width and thickness
PLANK_MASS = 1000        # kg: a hardwood plank of its size weighs some three times that
BRIDGE_SAG = 0.4         # metres the middle of a bridge hangs below its banks, unloaded
ABUTMENT = (6.0, 8.0)    # metres of a bridge's bank block along the road, and its height
STOP_SIDE = 2.0          # metres from the road's right edge to a stop's shelter
PLATFORM = 0.2           # metres the shelter's platform stands above the ground
# Metres across of every marker on the road: the widest road's width, so the same prefab serves all.
MARKER_WIDTH = 9
LEVELS = 5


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


def r3(p, digits=2):
    return [round(v, digits) for v in p]


class Placer:
    """Poses on a level's road: where a distance along it is, turned along it."""

    def __init__(self, lv):
        self.lv = lv
        self.road = lv.road

    def yaw(self, d):
        return round(self.road.yaw_at(d), 2)

    def pitch(self, d):
        # A positive pitch tips an object's nose down.
        return round(-math.degrees(math.atan(self.road.grade_at(d))), 2)

    def roll(self, d):
        i = self.road.index(d)
        # A positive roll raises the right side; a positive bank lowers it.
        return round(-self.road.bank[i], 2)

    def on_road(self, d, up=0.0, right=0.0):
        """(position, rotation) of something `up` above the road at `d`, turned along it and, if it
        lies flat on it, with its grade."""
        return r3(self.road.beside(d, right, up)), [self.pitch(d), self.yaw(d), 0]

    def flat(self, d, up=0.0, right=0.0):
        """The same, leaning with the road's bank too: for what lies flat on the road."""
        pos, rot = self.on_road(d, up, right)
        return pos, [rot[0], rot[1], self.roll(d)]

    def beside(self, d, right, along=0.0):
        """(position, yaw) of a place beside the road, on the ground: its y is 0 for "onGround"."""
        x, _, z = self.road.beside(d, right, 0.0, along)
        return [round(x, 2), 0, round(z, 2)], self.yaw(d)


def route_block(lv):
    def samples(road, width_at, surface_at, bank=True):
        out = []
        for d, (x, y, z), b in zip(road.distance, road.points, road.bank):
            out.append([round(x, 2), round(y, 2), round(z, 2), width_at(d), round(b, 1) if bank else 0,
                        surface_at(d)])
        return out

    block = {"road": samples(lv.road, lv.width_at, lv.surface_at)}
    if lv.side_roads:
        block["sideRoads"] = [samples(c, lambda _, w=w: w, lambda _, s=s: s) for c, w, s in lv.side_roads]
    block["rivers"] = lv.rivers
    block["terrain"] = dict(lv.terrain)
    block["timeOfDay"] = lv.time_of_day
    if lv.traffic:
        block["traffic"] = dict(lv.traffic)
    return block


def stop_marker(name, tag, place, size):
    """A stop's marker: a yellow bay on the road where the bus pulls in."""
    position, rotation = place
    m = marker(name, tag, position, size)
    m["rotation"] = rotation
    del m["visual"]
    m["children"] = [part("Bay", [0, 0.03 - size[1] / 2, 0], vis("road", [size[0] - 1, 0, size[2] + 6], "#ffd40060"))]
    return prefab(m, name)


def checkpoint(name, tag, place, colour):
    """A checkpoint's marker: a gate over the road in the colour of its kind."""
    position, rotation = place
    m = marker(name, tag, position, [MARKER_WIDTH, 4, 2])
    m["rotation"] = rotation
    del m["visual"]
    m["children"] = art.arch(colour)
    return prefab(m, name)


def on_ground(o):
    o["onGround"] = True
    return o


def shelter_place(at, lv, d):
    """Where a stop's shelter stands: on the right of the road, STOP_SIDE past its edge."""
    return at.beside(d, lv.width_at(d) / 2 + STOP_SIDE)


def waiting_count(k):
    """How many passengers level k picks up (and drops off)."""
    return 3 + k % 3


def waiting(k, lv, at):
    """Where level k's passengers wait at the pick-up: their group's place beside the road (on the
    ground: its y is 0 for "onGround") and turn, and each one's place in it, in a row on the shelter's
    platform facing the road."""
    d = lv.markers["pick"]
    position, yaw = at.beside(d, lv.width_at(d) / 2 + STOP_SIDE, 0.5)
    return position, yaw, [[-1.0 + 0.5 * (i % 2), PLATFORM, -1.8 + 1.0 * i] for i in range(waiting_count(k))]


def stops_and_zones(k, lv, at):
    """The start bay, both stops with their shelters and waiting passengers, the three checkpoints, the
    mud and the ford: the same on every level but for where they are, so each is a prefab but the
    passengers and the mud, which is laid along the road's own bends."""
    m = lv.markers
    w = lv.width_at

    def same_everywhere(o):
        return prefab(o, o["name"])

    def stop(name, d, colour):
        position, yaw = shelter_place(at, lv, d)
        return same_everywhere(on_ground(obj(name, position=position, rotation=[0, yaw, 0],
                                             children=[obj("Shelter", children=art.shelter(colour))])))

    pos, rot = at.flat(m["start"], 0.02)
    passengers_at, yaw, places = waiting(k, lv, at)
    out = [
        same_everywhere(obj("BusStart", visual=box([3.4, 0.02, 12.5], "#ffffff50", "road"), position=pos, rotation=rot)),
        stop("PickStop", m["pick"], "#2f6fd1"),
        stop_marker("PickMarker", "Pick", at.on_road(m["pick"], 1.5), [MARKER_WIDTH, 3, 4]),
        on_ground(obj("Passengers", position=passengers_at, rotation=[0, yaw, 0], children=[
            art.person(f"Passenger{i}", place, seed=100 * k + i, facing=-90) for i, place in enumerate(places)])),
        checkpoint("Checkpoint0", "Check", at.on_road(m["checkpoint0"], 2), "#ffd400"),
        same_everywhere(dict(marker("MudZone", "Mud", at.on_road(m["mud"], 0.5)[0], [MARKER_WIDTH, 1, 30], surface=MUD),
                             rotation=at.on_road(m["mud"])[1])),
        mud(lv, at),
        checkpoint("Checkpoint1", "Check1", at.on_road(m["checkpoint1"], 2), "#4cd964"),
        same_everywhere(dict(marker("WaterZone", "Waterp", at.on_road(m["ford"], 0.3)[0], [MARKER_WIDTH, 0.6, 20],
                                    surface=WATER), rotation=at.on_road(m["ford"])[1])),
        checkpoint("Checkpoint2", "Check2", at.on_road(m["checkpoint2"], 2), "#34aadc"),
        stop("DropStop", m["drop"], "#d13b2f"),
        stop_marker("DropMarker", "Drop", at.on_road(m["drop"], 1.5), [MARKER_WIDTH, 3, 4]),
    ]
    return out


def mud(lv, at):
    """The mud stretch, in patches laid along the road with its grade and bank, and splashes on the
    verges beside it."""
    d0 = lv.markers["mud"]
    patches = []
    for i, dd in enumerate(range(-12, 13, 6)):
        pos, rot = at.flat(d0 + dd, 0.03)
        patches.append(obj(f"Patch{i}", position=pos, rotation=rot,
                           visual=dict(box([lv.width_at(d0), 0.03, 6.2], "#6b4a2a", "road"), texture="mud")))
    for i, (side, dd) in enumerate(((-1, -8), (1, 4), (-1, 10), (1, -12))):
        pos, yaw = at.beside(d0 + dd, side * (lv.width_at(d0) / 2 + 1.2))
        patches.append(on_ground(obj(f"Splash{i}", position=[pos[0], 0.02, pos[2]], rotation=[0, yaw, 0],
                                     visual=dict(box([3.2, 0.02, 6], "#5e4024", "road"), texture="mud"))))
    return obj("Mud", children=patches)


def dress_bridge(bridge, count, seg):
    """Handrails on the planks: a post at each side of every segment, so they swing with it. (Written
    out, not prefabs: the bridge tests build the bridge from the scene file alone.)"""
    for s in bridge["children"]:
        s["children"] = [part(f"Post{n}", [side * 3.85, 0.55, 0], vis("box", [0.14, 0.8, 0.14], "#6b4a2f"))
                         for n, side in (("L", -1), ("R", 1))] + \
                        [part(f"Rail{n}", [side * 3.85, 0.95, 0], vis("box", [0.1, 0.1, seg], "#7a5634", "planks"))
                         for n, side in (("L", -1), ("R", 1))]


def river_crossing(k, bridge, lv, at):
    """The bridge markers, the two bank blocks at the ends of the road's gap and a chain of planks
    hinged across the gorge, each to the one before it and the end ones to the banks. It is laid out
    hanging: a little longer than the gap, so that it sags and swings under the bus (as far as its slack
    lets it, which keeps the bus out of the water)."""
    count, before, after = bridge
    _, near, far = lv.bridge
    yaw = at.yaw(near)
    y = lv.road.at(near)[1]
    length, depth = ABUTMENT
    width = lv.width_at(near) + 1

    def bank(name, d):
        x, _, z = lv.road.beside(d, 0)
        return obj(name, position=[round(x, 3), round(y - depth / 2, 3), round(z, 3)], rotation=[0, yaw, 0],
                   visual=dict(box([width, depth, length], "#8a8378"), texture="concrete"),
                   body={"shape": "box", "size": [width, depth, length], "mass": 0})

    out = [bank("Ground", near - length / 2), bank("GroundFar", far + length / 2),
           dict(marker("BridgeBefore", before, at.on_road(near - 6, 1.5)[0], [MARKER_WIDTH, 3, 2]),
                rotation=[0, yaw, 0])]
    near_bank, far_bank = f"Levels/Level{k}/Ground", f"Levels/Level{k}/GroundFar"

    def hinge(to, z):
        return {"to": to, "anchor": [0, 0, z], "axis": [1, 0, 0]}

    def joints(i):
        out = [hinge(near_bank if i == 0 else f"Levels/Level{k}/Bridge/Segment{i - 1}", -SEGMENT / 2)]
        if i == count - 1:
            out.append(hinge(far_bank, SEGMENT / 2))
        return out

    planks, _ = hanging_chain(count, SEGMENT, BRIDGE_SAG)
    x, _, z = lv.road.beside(near, 0)
    out.append(obj("Bridge", position=[round(x, 3), round(y - PLANK[1] / 2, 3), round(z, 3)], rotation=[0, yaw, 0],
                   children=[
        obj(f"Segment{i}", position=[0, round(py, 4), round(pz, 4)], rotation=[round(pitch, 4), 0, 0],
            visual=dict(box([PLANK[0], PLANK[1], SEGMENT - 0.05], "#9b6a3a"), texture="planks"),
            body={"shape": "box", "size": [PLANK[0], PLANK[1], SEGMENT - 0.05], "mass": PLANK_MASS, "drag": 0,
                  "angularDrag": 0.05, "joints": joints(i)})
        for i, (py, pz, pitch) in enumerate(planks)]))
    dress_bridge(out[-1], count, SEGMENT)
    out.append(dict(marker("BridgeAfter", after, at.on_road(far + 6, 1.5)[0], [MARKER_WIDTH, 3, 2]),
                    rotation=[0, yaw, 0]))
    return out


def level(mode, k, lv, bridge):
    """Level k of a mode from its expanded row `lv`; `bridge` is (planks, tag before, tag after) on a
    level with a river under a bridge, else None."""
    from ..scatter import scenery
    at = Placer(lv)
    children = [obj("Route", route=route_block(lv))]
    children += stops_and_zones(k, lv, at)
    if bridge:
        children += river_crossing(k, bridge, lv, at)
    children += islands(lv)
    children.append(obj("Scenery", children=scenery(mode, lv, keep_clear(lv, at))))
    children.append(ambient(lv))
    return obj(f"Level{k}", False, children=children)


def ambient(lv):
    """The level's air, heard while it is the level played: wind over snow, else leaves and birds."""
    clip = "ambient_wind" if lv.terrain["look"] == "snow" else "ambient_birds"
    return obj("Ambient", sound={"clip": clip, "loop": True, "playOnAwake": True, "volume": 0.35})


def ring_islands(lv):
    """(x, z, radius of the island) of each roundabout: a side road that closes on itself."""
    out = []
    for c, w, _ in lv.side_roads:
        if c.loop:
            xs, zs = [p[0] for p in c.points[:-1]], [p[2] for p in c.points[:-1]]
            x, z = sum(xs) / len(xs), sum(zs) / len(zs)
            r = min(math.hypot(px - x, pz - z) for px, pz in zip(xs, zs)) - w / 2 - 0.5
            out.append((x, z, r))
    return out


def islands(lv):
    """A roundabout's island: a kerbed lawn with a clock on a pillar in the middle."""
    out = []
    for i, (x, z, r) in enumerate(ring_islands(lv)):
        out.append(on_ground(obj(f"Island{i}", position=[round(x, 2), 0, round(z, 2)], children=[
            part("Kerb", [0, 0.1, 0], vis("cylinder", [2 * r, 0.2, 2 * r], "#b9b6ae", "concrete")),
            part("Lawn", [0, 0.22, 0], vis("cylinder", [2 * r - 1, 0.06, 2 * r - 1], "#5f9a45", "grass")),
            solid(part("Pillar", [0, 2.2, 0], vis("cylinder", [0.6, 4.4, 0.6], "#6f7378", "concrete")),
                  "cylinder", [0.6, 4.4, 0.6]),
            part("Clock", [0, 4.8, 0], vis("box", [1.2, 1.2, 1.2], "#f2efe6")),
        ])))
    return out


def keep_clear(lv, at):
    """Places (x, z, radius) scenery keeps off: the start, the stops and their shelters, the ford's
    banks, the bridge's ends, the roundabouts' islands."""
    m = lv.markers
    spots = []
    for d, r in ((m["start"], 14), (m["pick"], 12), (m["drop"], 12), (m["ford"], 16), (m["mud"], 18)):
        x, _, z = lv.road.at(d)
        spots.append((x, z, r))
    for d in (m["pick"], m["drop"]):
        p, _ = shelter_place(at, lv, d)
        spots.append((p[0], p[2], 7))
    spots += ring_islands(lv)
    if lv.bridge:
        _, a, b = lv.bridge
        for d in (a, (a + b) / 2, b):
            x, _, z = lv.road.at(d)
            spots.append((x, z, 14 + (b - a) / 4))
    return spots
