#!/usr/bin/env python3
"""Writes scenes/HolderBus.json and scenes/HolderBusSnow.json: five route levels per mode, laid out in
metres on a ground plane (y up, the road along +z), with the bus, the on-foot driver, the HUD and the
panels. The buses and their variant lists come from config/buses.json, in its order.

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


def obj(name, active=True, **parts):
    o = {"name": name}
    if not active:
        o["active"] = False
    o.update(parts)
    return o


def box(size, color, shape="box"):
    return {"shape": shape, "size": size, "color": color}


def marker(name, tag, position, size, active=True):
    return obj(name, active, tag=tag, position=position, trigger={"shape": "box", "size": size},
               visual=box([size[0], 0.05, size[2]], "#ffffff40"))


def ui(kind, rect, anchor="center", **rest):
    u = {"kind": kind, "rect": rect, "anchor": anchor}
    u.update(rest)
    return u


def button(name, rect, anchor, label, calls=None, press=None, release=None, active=True, children=None,
           color="#1e3a5fdd"):
    u = ui("button", rect, anchor, color=color, text=label, fontSize=26)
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
    children = [
        obj("Ground", visual=dict(box([200, 0, length + 100], ground_colour, "plane"), texture=ground_texture),
            body={"shape": "plane", "size": [200, 0, length + 100], "mass": 0, "constraints": "freeze-all"},
            position=[x0, 0, length / 2]),
        # On past both ends of the level, so that no view looks off the end of the road.
        obj("Road", visual=dict(box([8, 0.02, length + 200], road_colour, "road"), texture="asphalt"),
            position=[x0, 0.01, length / 2]),
        # Far fields round the level, below its ground: the land goes on to the haze.
        obj("Fields", visual=dict(box([1400, 0, length + 1000], ground_colour, "plane"),
                                  texture=ground_texture), position=[x0, -0.15, length / 2]),
        obj("Verges", position=[x0, 0.005, length / 2], children=[
            obj(f"Verge{n}", position=[side * 4.7, 0, 0],
                visual=dict(box([1.4, 0.01, length + 200], "#d5dbe2" if snow else "#9c927f", "road"), texture="rock"))
            for n, side in (("L", -1), ("R", 1))]),
        obj("BusStart", visual=box([3.4, 0.02, 12.5], "#ffffff50", "road"), position=[x0, 0.02, 10]),
        obj("PickStop", position=[x0 + 6, 0, pick_z],
            children=[obj("Shelter", children=art.shelter("#2f6fd1"))]),
        stop_marker("PickMarker", "Pick", [x0, 1.5, pick_z], [8, 3, 4]),
        obj("Passengers", position=[x0 + 6, 0, pick_z + 0.5], children=[
            art.person(f"Passenger{i}", [-1.0 + 0.5 * (i % 2), 0, -1.8 + 1.0 * i], seed=100 * k + i, facing=-90)
            for i in range(3 + k % 3)]),
        checkpoint("Checkpoint0", "Check", [x0, 2, pick_z + 50], "#ffd400"),
        marker("MudZone", "Mud", [x0, 0.5, mud_z], [8, 1, 30]),
        obj("Mud", visual=dict(box([8, 0.03, 30], "#6b4a2a", "road"), texture="mud"), position=[x0, 0.02, mud_z],
            children=[obj(f"Splash{i}", position=[side * 5.2, 0, dz],
                          visual=dict(box([3.2, 0.02, 6], "#5e4024", "road"), texture="mud"))
                      for i, (side, dz) in enumerate(((-1, -8), (1, 4), (-1, 10), (1, -12)))]),
        checkpoint("Checkpoint1", "Check1", [x0, 2, mud_z + 35], "#4cd964"),
        marker("WaterZone", "Waterp", [x0, 0.3, water_z], [8, 0.6, 20]),
        obj("Water", visual=dict(box([8, 0.05, 20], "#2f86c9b0", "plane"), texture="water"), position=[x0, 0.05, water_z],
            # The stream the road fords, running off across the fields on both sides.
            children=[obj("Stream", position=[0, -0.01, 0],
                          visual=dict(box([120, 0, 16], "#2a78b8", "plane"), texture="water"))]),
        checkpoint("Checkpoint2", "Check2", [x0, 2, water_z + 40], "#34aadc"),
        obj("DropStop", position=[x0 + 6, 0, drop_z], children=[obj("Shelter", children=art.shelter("#d13b2f"))]),
        stop_marker("DropMarker", "Drop", [x0, 1.5, drop_z], [8, 3, 4]),
    ]
    keep_clear = [(pick_z - 12, pick_z + 12, 1), (drop_z - 12, drop_z + 12, 1), (water_z - 14, water_z + 14, 0),
                  (-20, 20, -1)]
    if bridge:
        keep_clear.append((bridge[3] - 10, bridge[3] + bridge[0] * 2 + 10, 0))
    children.append(obj("Scenery", children=art.scenery(mode, length, keep_clear, seed=1000 * (mode == "snow") + k)))
    if bridge:
        count, before, after, start = bridge
        seg = 2.0
        children.append(marker("BridgeBefore", before, [x0, 1.5, start - 6], [8, 3, 2]))
        # A chain of planks hinged across the road, each to the one before it and the end ones to the
        # ground of the banks, so that it sags and swings under the bus.
        bank = f"Levels/Level{k}/Ground"

        def hinge(to, z):
            return {"to": to, "anchor": [0, 0, z], "axis": [1, 0, 0]}

        def joints(i):
            out = [hinge(bank if i == 0 else f"Levels/Level{k}/Bridge/Segment{i - 1}", -seg / 2)]
            if i == count - 1:
                out.append(hinge(bank, seg / 2))
            return out

        children.append(obj("Bridge", position=[x0, 0.4, start], children=[
            obj(f"Segment{i}", position=[0, 0, i * seg + seg / 2], visual=dict(box([8, 0.3, seg - 0.05], "#9b6a3a"), texture="planks"),
                body={"shape": "box", "size": [8, 0.3, seg - 0.05], "mass": 150, "drag": 0, "angularDrag": 0.05,
                      "joints": joints(i)})
            for i in range(count)]))
        children.append(marker("BridgeAfter", after, [x0, 1.5, start + count * seg + 6], [8, 3, 2]))
        dress_bridge(children[-2], count, seg)
        children.append(obj("River", position=[x0, 0.035, start + count * seg / 2],
                            visual=dict(box([160, 0, count * seg - 4], "#2a78b8", "plane"), texture="water")))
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
        starts.append(pose((0, 1.6, 10)))
        feet.append(pose((-6, 0, 2), (0, 90, 0)))
        picks.append(pose((0, 1.6, pick_z - 6)))
        drops.append(pose((0, 1.6, drop_z - 6)))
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
        obj("BridgeSensor", components=[{"class": "BridgeElasticity",
                                         "fields": {"bridgeSegments": segments["BridgeElasticity"]}}]),
        obj("BridgeSensor1", components=[{"class": "BridgeElasticity1",
                                          "fields": {"bridgeSegments": segments["BridgeElasticity1"]}}]),
    ]
    if not city:
        bus_children += [obj("SnowPlough", False, position=[0, -1.0, 6.2], visual=box([3.2, 0.9, 0.6], "#ff8c00", "ramp")),
                         obj("SnowChains", False, position=[0, -1.4, 0], visual=box([2.7, 0.2, 8], "#b0b0b0"))]
    bus = obj("Bus", tag="Player", position=[0, 1.6, 10],
              body={"shape": "box", "size": [2.5, 3.2, 11], "mass": 8000},
              vehicle={"cameraViews": 4, "cameraView": 0, "maxEngineSoundVolume": 1},
              components=[{"class": trig}], children=bus_children)

    H = "LevelController"
    def hcall(op):
        return call(holder, op, H)

    lock = lambda: [obj("Lock", ui=ui("image", [30, 30, 40, 40], "top-right", color="#ffd400", sprite="lock"))]
    hud = obj("HUD", ui=ui("panel", [0, 0, 1920, 1080], "stretch", color="#00000000"), children=[
        button("Pause", [60, -60, 90, 90], "top-left", "II", [hcall("Pause_Bus")]),
        button("Horn", [-120, 200, 130, 130], "bottom-right", "Horn", press=[hcall("hornon")],
               release=[hcall("hornoff")], children=lock()),
        button("Horn1", [-270, 200, 110, 110], "bottom-right", "Horn 2", press=[hcall("hornon1")],
               release=[hcall("hornoff1")]),
        button("SoundOff", [180, -60, 90, 90], "top-left", "Mute", [hcall("soundoff")]),
        button("SoundOn", [290, -60, 90, 90], "top-left", "Sound", [hcall("soundon")]),
        button("Camera", [-60, -180, 100, 100], "top-right", "Cam", [hcall("camerachange")], children=lock()),
        button("Door", [-300, 360, 160, 100], "bottom-right", "Door", [call(trig, "Door", "Bus")], active=False),
        button("WatchAd", [-60, -300, 100, 100], "top-right", "Ad", [hcall("rewarded")]),
        obj("arrows", children=[
            button("ArrowsButton", [60, 300, 120, 90], "bottom-left", "Buttons", [hcall("arrow")], children=lock())]),
        obj("streeings", children=[
            button("SteeringButton", [200, 300, 120, 90], "bottom-left", "Wheel", [hcall("steering")],
                   children=lock())]),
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
                                             button("Skip", [-80, -80, 160, 80], "bottom-right", "Skip",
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
        obj("ThirdPerson", tag="ThiredPerson", position=[-6, 0, 2],
            body={"shape": "capsule", "size": [0.6, 1.8, 0.6], "mass": 70, "freezeRotation": True},
            # The capsule's middle is its origin: the person stands 0.9 m below it.
            children=[art.person("Figure", [0, -0.9, 0], seed=5, shirt="#1f3a5f")]),
        obj("ThirdPersonView", position=[-6, 1.7, -2],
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
