#!/usr/bin/env python3
"""Writes scenes/HolderBus.json and scenes/HolderBusSnow.json: five route levels per mode, laid out in
metres on a ground plane (y up, the road along +z), with the bus, the on-foot driver, the HUD and the
panels. The buses and their variant lists come from config/buses.json, in its order, and so does how the
bus drives (its "drive" block: every bus of the garage drives alike).

Run from the repository root: python3 tools/route_scenes.py
"""
import json
import math
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import scene_art as art  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUSES = json.loads((ROOT / "config/buses.json").read_text())
DRIVE = BUSES["drive"]
BUS_SIZE = [2.5, 3.2, 11]
# Where the bus's centre stands when it rests on its wheels on the road: half its height above the
# ground clearance. Every place the bus is put at (start, stops) is at this height.
BUS_Y = round(BUS_SIZE[1] / 2 + DRIVE["groundClearance"], 3)
# Soft ground, while the bus's body touches the zone: extra rolling resistance as a fraction of its
# weight, and the speed (m/s) the engine drives it no faster than.
MUD = {"rollingResistance": 0.12, "topSpeed": 7}
WATER = {"rollingResistance": 0.06, "topSpeed": 9}


def obj(name, active=True, **parts):
    o = {"name": name}
    if not active:
        o["active"] = False
    o.update(parts)
    return o


def box(size, color, shape="box"):
    return {"shape": shape, "size": size, "color": color}


def marker(name, tag, position, size, active=True, surface=None):
    trigger = {"shape": "box", "size": size}
    if surface:
        trigger["surface"] = surface
    return obj(name, active, tag=tag, position=position, trigger=trigger,
               visual=box([size[0], 0.05, size[2]], "#ffffff40"))


def ui(kind, rect, anchor="center", **rest):
    u = {"kind": kind, "rect": rect, "anchor": anchor}
    u.update(rest)
    return u


def button(name, rect, anchor, label, calls=None, press=None, release=None, active=True, children=None,
           color="#1e3a5fdd", sprite=None):
    u = ui("button", rect, anchor, color=color, text=label, fontSize=26)
    if sprite:
        u["sprite"] = sprite
    if calls:
        u["onClick"] = calls
    if press:
        u["onPress"] = press
    if release:
        u["onRelease"] = release
    o = obj(name, active, ui=u)
    if children:
        o["children"] = children
    return o


def call(cls, op, target):
    return {"object": target, "class": cls, "op": op}


def text(name, rect, anchor, words, size=28, active=True, color="#ffffff"):
    return obj(name, active, ui=ui("text", rect, anchor, color=color, text=words, fontSize=size))


def panel(name, words, children, active=False, color="#000000c0"):
    return obj(name, active, ui=ui("panel", [0, 0, 1920, 1080], "stretch", color=color),
               children=[text("Title", [0, 300, 1200, 120], "center", words, 56)] + children)


def pose(p, r=(0, 0, 0)):
    return {"position": list(p), "rotation": list(r)}


SEGMENT = 2.0            # metres of bridge per plank
PLANK = (8, 0.3)         # a plank's width and thickness
PLANK_MASS = 1000        # kg: a hardwood plank of its size weighs some three times that
BRIDGE_SAG = 0.4         # metres the middle of a bridge hangs below its banks, unloaded
RIVER_DEPTH = 6.0        # metres from the banks down to the river bed
ON_FOOT_START = (-6, 0.9, 2)  # where the driver stands at a level's start, beside the bus


def ground(name, x0, z_from, z_to, colour, texture):
    """A static ground plane from z_from to z_to, 200 m wide."""
    return obj(name, visual=dict(box([200, 0, z_to - z_from], colour, "plane"), texture=texture),
               body={"shape": "plane", "size": [200, 0, z_to - z_from], "mass": 0, "constraints": "freeze-all"},
               position=[x0, 0, (z_from + z_to) / 2])


def hanging_chain(count, seg, sag):
    """(y, z, pitch) of each plank of a chain of `count` planks of length `seg` whose joints lie on a
    circular arc below the chord from (0, 0) to (0, span), its middle `sag` below it."""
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
    m["children"] = [art.part("Bay", [0, 0.03 - position[1], 0], art.vis("road", [size[0] - 1, 0, size[2] + 6], "#ffd40060"))]
    return m


def checkpoint(name, tag, position, colour):
    """A checkpoint's marker: a gate over the road in the colour of its kind."""
    m = marker(name, tag, position, [8, 4, 2])
    del m["visual"]
    m["children"] = art.arch(colour)
    return m


def dress_bridge(bridge, count, seg):
    """Handrails on the planks: a post at each side of every segment, so they swing with it."""
    for s in bridge["children"]:
        s["children"] = [art.part(f"Post{n}", [side * 3.85, 0.55, 0], art.vis("box", [0.14, 0.8, 0.14], "#6b4a2f"))
                         for n, side in (("L", -1), ("R", 1))] + \
                        [art.part(f"Rail{n}", [side * 3.85, 0.95, 0], art.vis("box", [0.1, 0.1, seg], "#7a5634", "planks"))
                         for n, side in (("L", -1), ("R", 1))]


def level(mode, k, bridge):
    """One level: a road strip along +z with its stops, checkpoints and zones; z grows with the route."""
    length = 600 + 120 * k
    x0 = 0.0
    snow = mode == "snow"
    road_colour = "#8f98a3" if snow else "#5b5d62"
    ground_colour = "#f4f8fb" if snow else "#6b9a4e"
    ground_texture = "snow" if snow else "grass"
    pick_z, mud_z, water_z = 120 + 10 * k, 220 + 15 * k, 300 + 15 * k
    drop_z = length - 40
    # The ground reaches 50 m past both ends of the road; a bridge's river cuts it in two banks.
    gap = (bridge[3], round(bridge[3] + hanging_chain(bridge[0], SEGMENT, BRIDGE_SAG)[1], 3)) \
        if bridge else None
    near_end = gap[0] if gap else length + 50
    children = [
        ground("Ground", x0, -50, near_end, ground_colour, ground_texture),
        obj("BusStart", visual=box([3.4, 0.02, 12.5], "#ffffff50", "road"), position=[x0, 0.02, 10]),
        obj("PickStop", position=[x0 + 6, 0, pick_z],
            children=[obj("Shelter", children=art.shelter("#2f6fd1"))]),
        stop_marker("PickMarker", "Pick", [x0, 1.5, pick_z], [8, 3, 4]),
        obj("Passengers", position=[x0 + 6, 0, pick_z + 0.5], children=[
            art.person(f"Passenger{i}", [-1.0 + 0.5 * (i % 2), 0, -1.8 + 1.0 * i], seed=100 * k + i, facing=-90)
            for i in range(3 + k % 3)]),
        checkpoint("Checkpoint0", "Check", [x0, 2, pick_z + 50], "#ffd400"),
        marker("MudZone", "Mud", [x0, 0.5, mud_z], [8, 1, 30], surface=MUD),
        obj("Mud", visual=dict(box([8, 0.03, 30], "#6b4a2a", "road"), texture="mud"), position=[x0, 0.02, mud_z],
            children=[obj(f"Splash{i}", position=[side * 5.2, 0, dz],
                          visual=dict(box([3.2, 0.02, 6], "#5e4024", "road"), texture="mud"))
                      for i, (side, dz) in enumerate(((-1, -8), (1, 4), (-1, 10), (1, -12)))]),
        checkpoint("Checkpoint1", "Check1", [x0, 2, mud_z + 35], "#4cd964"),
        marker("WaterZone", "Waterp", [x0, 0.3, water_z], [8, 0.6, 20], surface=WATER),
        obj("Water", visual=dict(box([8, 0.05, 20], "#2f86c9b0", "plane"), texture="water"), position=[x0, 0.05, water_z],
            # The stream the road fords, running off across the fields on both sides.
            children=[obj("Stream", position=[0, -0.01, 0],
                          visual=dict(box([120, 0, 16], "#2a78b8", "plane"), texture="water"))]),
        checkpoint("Checkpoint2", "Check2", [x0, 2, water_z + 40], "#34aadc"),
        obj("DropStop", position=[x0 + 6, 0, drop_z], children=[obj("Shelter", children=art.shelter("#d13b2f"))]),
        stop_marker("DropMarker", "Drop", [x0, 1.5, drop_z], [8, 3, 4]),
    ]
    # On past both ends of the level, so that no view looks off the end of the road; far fields round
    # the level, below its ground, so the land goes on to the haze. A river cuts them all.
    for suffix, a, b in stretches(-100, length + 100, gap):
        children.append(obj("Road" + suffix, visual=dict(box([8, 0.02, b - a], road_colour, "road"), texture="asphalt"),
                            position=[x0, 0.01, (a + b) / 2]))
        children.append(obj("Verges" + suffix, position=[x0, 0.005, (a + b) / 2], children=[
            obj(f"Verge{n}", position=[side * 4.7, 0, 0],
                visual=dict(box([1.4, 0.01, b - a], "#d5dbe2" if snow else "#9c927f", "road"), texture="rock"))
            for n, side in (("L", -1), ("R", 1))]))
    for suffix, a, b in stretches(-500, length + 500, gap):
        children.append(obj("Fields" + suffix, visual=dict(box([1400, 0, b - a], ground_colour, "plane"),
                                                           texture=ground_texture), position=[x0, -0.15, (a + b) / 2]))
    keep_clear = [(pick_z - 12, pick_z + 12, 1), (drop_z - 12, drop_z + 12, 1), (water_z - 14, water_z + 14, 0),
                  (-20, 20, -1)]
    if bridge:
        keep_clear.append((bridge[3] - 10, bridge[3] + bridge[0] * 2 + 10, 0))
    children.append(obj("Scenery", children=art.scenery(mode, length, keep_clear, seed=1000 * (mode == "snow") + k)))
    if bridge:
        count, before, after, start = bridge
        far = gap[1]
        children += [
            ground("GroundFar", x0, far, length + 50, ground_colour, ground_texture),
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
        # A chain of planks hinged across the river, each to the one before it and the end ones to the
        # banks. It is laid out hanging: a little longer than the gap, so that it sags and swings under
        # the bus (as far as its slack lets it, which keeps the bus out of the water).
        near_bank, far_bank = f"Levels/Level{k}/Ground", f"Levels/Level{k}/GroundFar"

        def hinge(to, z):
            return {"to": to, "anchor": [0, 0, z], "axis": [1, 0, 0]}

        def joints(i):
            out = [hinge(near_bank if i == 0 else f"Levels/Level{k}/Bridge/Segment{i - 1}", -SEGMENT / 2)]
            if i == count - 1:
                out.append(hinge(far_bank, SEGMENT / 2))
            return out

        planks, span = hanging_chain(count, SEGMENT, BRIDGE_SAG)
        children.append(obj("Bridge", position=[x0, -PLANK[1] / 2, start], children=[
            obj(f"Segment{i}", position=[0, round(y, 4), round(z, 4)], rotation=[round(pitch, 4), 0, 0],
                visual=dict(box([PLANK[0], PLANK[1], SEGMENT - 0.05], "#9b6a3a"), texture="planks"),
                body={"shape": "box", "size": [PLANK[0], PLANK[1], SEGMENT - 0.05], "mass": PLANK_MASS, "drag": 0,
                      "angularDrag": 0.05, "joints": joints(i)})
            for i, (y, z, pitch) in enumerate(planks)]))
        dress_bridge(children[-1], count, SEGMENT)
        children.append(marker("BridgeAfter", after, [x0, 1.5, far + 6], [8, 3, 2]))
    return obj(f"Level{k}", False, children=children), length, pick_z, drop_z


# The bus's follow camera: chase, high chase, cab (over the bonnet, at the driver's eyes) and top, in
# the bus's axes with its origin at the middle of the body; the camera button goes through them.
VEHICLE_CAMERA = {"kind": "follow", "priority": 20, "target": "Bus", "views": [
    {"offset": [0, 3.4, -13], "lookAt": [0, 0.6, 6]},
    {"offset": [0, 9, -19], "lookAt": [0, 0, 8]},
    {"offset": [-0.6, 0.9, 5.8], "lookAt": [-0.6, 0.4, 30]},
    {"offset": [0, 30, -3], "lookAt": [0, 0, 3]},
]}


def orbit(centre, radius, height, start, end, look, times):
    """Keys of a camera swinging round `centre` from angle `start` to `end` (degrees, 0 along -z,
    90 along +x), looking at `look`."""
    keys = []
    for i, t in enumerate(times):
        a = math.radians(start + (end - start) * i / max(len(times) - 1, 1))
        keys.append({"time": t, "position": [round(centre[0] + radius * math.sin(a), 2), height,
                                             round(centre[2] - radius * math.cos(a), 2)],
                     "lookAt": list(look)})
    return keys


def dress_cutscenes(canvas, starts, picks, drops, level_data):
    """A camera for each cut-scene, with the people it shows: the intro swings from the road ahead
    round the bus to the driver; the pick-up looks at the passengers queueing at the door, the drop-off
    at them getting off at the stop."""
    parts = {c["name"]: c for c in canvas["children"]}
    for k, intro in enumerate(parts["Intro"]["children"]):
        bus = starts[k]["position"]
        end = 20.0 if k == 0 else 10.0
        intro["camera"] = {"kind": "path", "priority": 30, "path": [
            {"time": 0, "position": [10, 9, bus[2] + 45], "lookAt": [0, 1, bus[2] + 5]},
            {"time": end * 0.45, "position": [9, 3.5, bus[2] + 9], "lookAt": [0, 1.5, bus[2]]},
            {"time": end * 0.8, "position": [-9, 2.6, bus[2] - 6], "lookAt": [-3, 1.2, bus[2] - 4]},
            {"time": end, "position": [-10, 2.4, bus[2] - 9], "lookAt": [-6, 1.2, bus[2] - 8]}]}
    for k, (cut, stop) in enumerate(zip(parts["PickCutscenes"]["children"], picks)):
        bus = stop["position"]
        door = [1.6, 0, bus[2] + 4.3]
        cut["camera"] = {"kind": "path", "priority": 30,
                         "path": orbit([2.5, 0, door[2]], 12, 3.0, 205, 145, [2.5, 1.2, door[2] - 1], [0, 4, 8])}
        cut["children"].append(art.part("Boarding", [0, 0, 0], children=[
            art.person(f"Passenger{i}", [door[0] + 0.7 + 0.8 * i, 0, door[2] + 0.2 * (i % 2)], seed=100 * k + i, facing=-90)
            for i in range(3 + k % 3)]))
    for k, (cut, stop) in enumerate(zip(parts["DropCutscenes"]["children"], drops)):
        bus = stop["position"]
        door = [1.6, 0, bus[2] + 4.3]
        cut["camera"] = {"kind": "path", "priority": 30,
                         "path": orbit([3, 0, door[2]], 13, 2.8, 150, 210, [3.5, 1.2, door[2] + 1], [0, 4, 8])}
        cut["children"].append(art.part("Arriving", [0, 0, 0], children=[
            art.person(f"Passenger{i}", [door[0] + 1.5 + 0.9 * i, 0, door[2] + 1.5 + 1.1 * (i % 3)], seed=200 * k + i,
                       facing=r)
            for i, r in zip(range(3 + k % 3), (60, 20, 110, 0, 80))]))


def scene(mode):
    city = mode == "city"
    holder = "Holder" if city else "HolderSnow"
    trig = "PlayerTrigger" if city else "PlayerTriggerSnow"
    # A bridge on two levels of each mode; one over 24 segments.
    bridges = {1: (10, "level6in", "level6out", 400), 2: (30, "Carhjhj", "afterkjkjh", 420)} if city else \
              {0: (10, "Carhjhj", "afterkjkjh", 380), 3: (30, "level6in", "level6out", 440)}
    levels, starts, feet, picks, drops = [], [], [], [], []
    level_data = []
    for k in range(5):
        lv, length, pick_z, drop_z = level(mode, k, bridges.get(k))
        levels.append(lv)
        level_data.append((length, pick_z, drop_z))
        starts.append(pose((0, BUS_Y, 10)))
        feet.append(pose(ON_FOOT_START, (0, 90, 0)))
        picks.append(pose((0, BUS_Y, pick_z - 6)))
        drops.append(pose((0, BUS_Y, drop_z - 6)))
    segments = {}
    for k, (count, before, _, _) in bridges.items():
        cls = "BridgeElasticity" if before == "Carhjhj" else "BridgeElasticity1"
        segments[cls] = [f"Levels/Level{k}/Bridge/Segment{i}" for i in range(count)]

    buses = BUSES["buses"]
    # The body (3.2 m high) has its origin at its middle: the ground is 1.6 m below it.
    ground = -1.6
    bus_children = [art.bus_body(f"Body{i}", b["colour"], ground, False, material="BusGate", texture=f"bus{i}_gate")
                    for i, b in enumerate(buses)]
    bus_children += art.bus_fittings(ground, "BusFlag")
    bus_children += [obj(f"Roof{i}", False, position=[0, ground + 3.25, 0], children=art.roof_parts(i))
                     for i, _ in enumerate(BUSES["roofs"])]
    bus_children += [obj(f"Front{i}", False, position=[0, ground + 0.6, 0], children=art.front_parts(i))
                     for i, _ in enumerate(BUSES["frontBumpers"])]
    bus_children += [obj(f"Back{i}", False, position=[0, ground + 0.6, 0], children=art.back_parts(i))
                     for i, _ in enumerate(BUSES["backBumpers"])]
    bus_children += [
        obj("Driver", False, position=[-0.7, ground + 1.0, 4.3], children=[art.person("Person", [0, 0, 0], seed=5, shirt="#1f3a5f")]),
        # At the door, on the left of the front axle, so it moves with the bus.
        obj("BoardingZone", position=[-2.5, -0.6, 3.5], trigger={"shape": "box", "size": [2.5, 2, 2.5]},
            visual=box([2.5, 0.02, 2.5], "#40e06070", "cylinder"),
            components=[{"class": "thiredpersontrigger" if city else "thiredpersontriggerSnow"}]),
    ]
    if not city:
        bus_children += [obj("SnowPlough", False, position=[0, -1.0, 6.2], visual=box([3.2, 0.9, 0.6], "#ff8c00", "ramp")),
                         obj("SnowChains", False, position=[0, -1.4, 0], visual=box([2.7, 0.2, 8], "#b0b0b0"))]
    bus = obj("Bus", tag="Player", position=[0, BUS_Y, 10],
              body={"shape": "box", "size": BUS_SIZE, "mass": 8000},
              vehicle=dict({"cameraViews": 4, "cameraView": 0, "maxEngineSoundVolume": 1}, **DRIVE),
              # The bridge components hear the bridge markers through the bus's own body, beside its trigger
              # handler.
              components=[{"class": trig},
                          {"class": "BridgeElasticity", "fields": {"bridgeSegments": segments["BridgeElasticity"]}},
                          {"class": "BridgeElasticity1", "fields": {"bridgeSegments": segments["BridgeElasticity1"]}}],
              children=bus_children)

    H = "LevelController"
    def hcall(op):
        return call(holder, op, H)

    lock = lambda: [obj("Lock", ui=ui("image", [30, 30, 40, 40], "top-right", color="#ffd400", sprite="lock"))]
    # The bottom corners belong to the driving controls the window draws (config/controls.json): the
    # pedals on the right, the arrows, the wheel or the joystick on the left; the HUD's buttons sit
    # above them. The door button takes the pedals' place while the driver is on foot.
    hud = obj("HUD", ui=ui("panel", [0, 0, 1920, 1080], "stretch", color="#00000000"), children=[
        button("Pause", [60, -150, 90, 90], "top-left", "II", [hcall("Pause_Bus")], sprite="icon_pause"),
        button("Horn", [-60, 330, 120, 120], "bottom-right", "Horn", press=[hcall("hornon")],
               release=[hcall("hornoff")], children=lock(), sprite="icon_horn"),
        button("Horn1", [-200, 330, 120, 120], "bottom-right", "Horn 2", press=[hcall("hornon1")],
               release=[hcall("hornoff1")], sprite="icon_horn"),
        button("SoundOff", [180, -150, 90, 90], "top-left", "Mute", [hcall("soundoff")], sprite="icon_sound_off"),
        button("SoundOn", [290, -150, 90, 90], "top-left", "Sound", [hcall("soundon")], sprite="icon_sound_on"),
        button("Camera", [-60, -180, 100, 100], "top-right", "Cam", [hcall("camerachange")], children=lock(),
               sprite="icon_camera"),
        button("Door", [-60, 60, 220, 150], "bottom-right", "Door", [call(trig, "Door", "Bus")], active=False,
               color="#2e7d32ee", sprite="icon_door"),
        button("WatchAd", [-60, -300, 100, 100], "top-right", "Ad", [hcall("rewarded")], sprite="icon_video"),
        obj("arrows", children=[
            button("ArrowsButton", [40, 450, 120, 90], "bottom-left", "Buttons", [hcall("arrow")], children=lock(),
                   sprite="icon_arrows")]),
        obj("streeings", children=[
            button("SteeringButton", [180, 450, 120, 90], "bottom-left", "Wheel", [hcall("steering")],
                   children=lock(), sprite="icon_wheel")]),
        text("CheckpointCount", [0, -60, 300, 70], "top", "0", 44),
        text("Emoji", [0, -160, 200, 120], "top", "Great!", 48, False, "#ffd400"),
        text("Emoji1", [0, -160, 200, 120], "top", "Super!", 48, False, "#7fff7f"),
        text("Emoji2", [0, -160, 200, 120], "top", "Perfect!", 48, False, "#7fd4ff"),
        text("MudIndicator", [-60, -420, 260, 60], "top-right", "Mud: drive slowly", 28, False, "#c08040"),
        text("WaterIndicator", [-60, -490, 260, 60], "top-right", "Water: keep going", 28, False, "#40a0ff"),
    ])
    canvas = obj("Canvas", children=[
        hud,
        obj("Intro", children=[obj(f"Intro{k}", False, ui=ui("panel", [0, 0, 1920, 1080], "stretch", color="#00000060"),
                                   children=[text("Caption", [0, 400, 1400, 80], "center",
                                                  f"Level {k + 1}: your route today", 40),
                                             button("Skip", [-80, 80, 160, 80], "bottom-right", "Skip",
                                                    [hcall("Skip"), hcall("dely1")])])
                                for k in range(5)]),
        obj("Instructions", children=[panel(f"Instruction{k}",
                                            f"Level {k + 1}: walk to the bus door, pick the passengers up and "
                                            "drop them at the last stop",
                                            [button("Okay", [0, -350, 260, 100], "center", "OK", [hcall("okay")])])
                                      for k in range(5)]),
        obj("PickCutscenes", children=[panel(f"Pick{k}", "Passengers are boarding", [], color="#00000040")
                                       for k in range(5)]),
        obj("DropCutscenes", children=[panel(f"Drop{k}", "Passengers are getting off", [], color="#00000040")
                                       for k in range(5)]),
        panel("PausePanel", "Paused", [
            button("Resume", [0, 60, 360, 100], "center", "Resume", [hcall("resume_Bus")]),
            button("Restart", [0, -60, 360, 100], "center", "Restart", [hcall("restart_Bus")]),
            button("Home", [0, -180, 360, 100], "center", "Home", [hcall("Home_Bus")])]),
        panel("CompletePanel", "Level complete", [
            button("Next", [0, 60, 360, 100], "center", "Next level", [hcall("Next_Bus")]),
            button("Restart", [0, -60, 360, 100], "center", "Restart", [hcall("restart_Bus")]),
            button("Home", [0, -180, 360, 100], "center", "Home", [hcall("Home_Bus")])]),
        dict(panel("NoInternetPanel", "No internet connection: connect and try again", [
            button("Close", [0, -180, 360, 100], "center", "OK",
                   [call("AdPanelClose", "Close", "Canvas/NoInternetPanel")])]),
             components=[{"class": "AdPanelClose"}]),
        obj("BlackPanel", False, ui=ui("panel", [0, 0, 1920, 1080], "stretch", color="#000000ff")),
    ])
    sounds = [obj(n, sound={"clip": clip, "loop": loop, "playOnAwake": loop})
              for n, clip, loop in [("Horn", "horn", True), ("Horn1", "horn_high", True),
                                    ("Checkpoint", "checkpoint", False), ("Checkpoint1", "checkpoint_bell", False),
                                    ("Checkpoint2", "checkpoint_chime", False)]]
    # A horn sounds while its source is enabled (it plays on being enabled); the scene starts with both
    # silent.
    for s in sounds[:2]:
        s["active"] = True
        s["sound"]["enabled"] = False
    refs = lambda base, n: [f"{base}{i}" for i in range(n)]
    fields = {
        "bus": refs("Bus/Body", len(buses)),
        "busgate": [f"bus{i}_gate" for i in range(len(buses))],
        "busgatemesh": "BusGate",
        "thiredperson": "ThirdPerson",
        "thiredpersonobj": "ThirdPersonView",
        "playerRoof": refs("Bus/Roof", len(BUSES["roofs"])),
        "playerFront": refs("Bus/Front", len(BUSES["frontBumpers"])),
        "playerBack": refs("Bus/Back", len(BUSES["backBumpers"])),
        "player": "Bus",
        "canvas": "Canvas/HUD",
        "Vexocamera": "VehicleCamera",
        "blckpanel": "Canvas/BlackPanel",
        "internetpannel": "Canvas/NoInternetPanel",
        "Driver": "Bus/Driver",
        "pickposition": picks,
        "Dropposition": drops,
        "levels": refs("Levels/Level", 5),
        "instruction": refs("Canvas/Instructions/Instruction", 5),
        "startposition": starts,
        "Thiredpersonposition": feet,
        "cutscene": refs("Canvas/Intro/Intro", 5),
        "Pickcutscene": refs("Canvas/PickCutscenes/Pick", 5),
        "Dropcutscene": refs("Canvas/DropCutscenes/Drop", 5),
        "Pickpeople": [f"Levels/Level{k}/Passengers" for k in range(5)],
        "hornbtn": "Canvas/HUD/Horn",
        "arrowbtn": "Canvas/HUD/arrows/ArrowsButton",
        "streeingbtn": "Canvas/HUD/streeings/SteeringButton",
        "camerabtn": "Canvas/HUD/Camera",
        "pausepannel": "Canvas/PausePanel",
        "completepannel": "Canvas/CompletePanel",
        "arrows": "Canvas/HUD/arrows",
        "streeings": "Canvas/HUD/streeings",
        "nextbtn": "Canvas/CompletePanel/Next",
        "Mudp": "Canvas/HUD/MudIndicator",
        "waterp": "Canvas/HUD/WaterIndicator",
        "Doorbtn": "Canvas/HUD/Door",
        "Counter": 250,
        "N": 0,
        "check": "Canvas/HUD/CheckpointCount",
        "emoji": "Canvas/HUD/Emoji",
        "emoji1": "Canvas/HUD/Emoji1",
        "emoji2": "Canvas/HUD/Emoji2",
        "horn": "Sounds/Horn",
        "horn1": "Sounds/Horn1",
        "Checkpoint": "Sounds/Checkpoint",
        "Checkpoint1": "Sounds/Checkpoint1",
        "Checkpoint2": "Sounds/Checkpoint2",
    }
    if not city:
        fields["snowbus"] = "Bus/SnowPlough"
        fields["snowbus1"] = "Bus/SnowChains"
    objects = [
        obj(H, components=[{"class": holder, "fields": fields}]),
        obj("CallAds", components=[{"class": "CallAds"}]),
        obj("Levels", children=levels),
        bus,
        # The on-foot driver: a capsule that the physics walks (its place is the capsule's centre, so
        # it stands on the ground at half its height), and the view it walks relative to, which follows it.
        obj("ThirdPerson", tag="ThiredPerson", position=list(ON_FOOT_START),
            body={"shape": "capsule", "size": [0.6, 1.8, 0.6], "mass": 70, "freezeRotation": True},
            walker={"speed": 2.5, "turnSpeed": 540, "stepHeight": 0.3, "view": "ThirdPersonView"},
            # The capsule's middle is its origin: the person stands half its height below it.
            children=[art.person("Figure", [0, -0.9, 0], seed=5, shirt="#1f3a5f")]),
        obj("ThirdPersonView", position=[ON_FOOT_START[0], ON_FOOT_START[1] + 0.8, ON_FOOT_START[2] - 4],
            camera={"kind": "follow", "priority": 10, "target": "ThirdPerson",
                    "views": [{"offset": [0, 1.6, -4.5], "lookAt": [0, 0.3, 2.5]}]}),
        obj("VehicleCamera", False, position=[0, 6, -8], camera=VEHICLE_CAMERA),
        obj("Sounds", children=sounds),
        canvas,
    ]
    dress_cutscenes(canvas, starts, picks, drops, [lv_data for lv_data in level_data])
    name = "HolderBus" if city else "HolderBusSnow"
    # The flag keeps the picture chosen in the garage: the scene names the material, not its texture.
    return {"name": name, "objects": objects,
            "materials": [{"name": "BusGate", "mainTexture": "bus0_gate", "textures": {"_BumpMap": "bus_gate_normal"}},
                          {"name": "BusFlag"}]}


def dump(data):
    """JSON with one member a line, but a list of numbers (a position, a size) on one line."""
    text = json.dumps(data, indent=1)
    return re.sub(r"\[\s+(-?[0-9.e+-]+(?:,\s+-?[0-9.e+-]+)*)\s+\]",
                  lambda m: "[" + ", ".join(v.strip() for v in m.group(1).split(",")) + "]", text) + "\n"


if __name__ == "__main__":
    for mode, file in (("city", "HolderBus.json"), ("snow", "HolderBusSnow.json")):
        (ROOT / "scenes" / file).write_text(dump(scene(mode)))
