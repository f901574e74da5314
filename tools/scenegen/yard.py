"""scenes/GamePlay.json, the test-drive yard: a lot with cones and a barrier in a ring of trees, the bus
dressed as the garage left it (every body and variant of the bus table, the chosen ones shown), its
follow camera and the way back to the menu."""
import random

from . import bus_art, tables
from .art import random_tree
from .nodes import obj, part, prefab, refs
from .ui import FULL_SCREEN, call, ui

# The bus's body is 3 m high, its origin at its middle: the ground is 1.5 m below it.
GROUND = -1.5
CONES = [(-6, 10), (6, 10), (-6, 25), (6, 25), (0, 40)]
TREES = 60  # in a ring round the lot: half beside it (x), half before and behind it (z)
TREE_SEED = 3
# The follow camera: chase, high chase, cab and top, as on the routes, for the yard bus's lower body.
VIEWS = [{"offset": [0, 3.5, -13], "lookAt": [0, 0.6, 6]}, {"offset": [0, 9.1, -19], "lookAt": [0, 0, 8]},
         {"offset": [-0.6, 1.0, 5.8], "lookAt": [-0.6, 0.4, 30]}, {"offset": [0, 30.1, -3], "lookAt": [0, 0, 3]}]


def body(size, mass, static):
    return {"size": size, "mass": mass, "constraints": "freeze-all" if static else "none", "freezeRotation": static,
            "drag": 0, "angularDrag": 0.05}


def tree_ring(r):
    """Where the ring's trees stand, all drawn before the trees themselves: beyond the lot's sides, then
    beyond its ends."""
    places = []
    for i in range(TREES):
        if i < TREES // 2:
            side = r.choice((-1, 1))
            x = side * r.uniform(64, 90)
            z = r.uniform(-80, 80)
        else:
            x = r.uniform(-80, 80)
            side = r.choice((-1, 1))
            z = side * r.uniform(64, 90)
        places.append([x, 0, z])
    return places


def lot():
    r = random.Random(TREE_SEED)
    places = tree_ring(r)
    return obj("Yard", children=[
        obj("Lot", position=[0, 0, 0], body=body([120, 0.2, 120], 0, True),
            visual={"shape": "box", "size": [120, 0.2, 120], "color": "#8d949c", "texture": "concrete"}),
        *[prefab(obj(f"Cone{i}", position=[x, 0.5, z], body=body([0.6, 1, 0.6], 2, False),
                     visual={"shape": "cylinder", "size": [0.6, 1, 0.6], "color": "#ff7a1a", "taper": 0.85}),
                 "Cone", "Cone")
          for i, (x, z) in enumerate(CONES)],
        obj("Barrier", position=[0, 0.6, 55], body=body([20, 1.2, 1], 0, True),
            visual={"shape": "box", "size": [20, 1.2, 1], "color": "#d13b2f", "texture": "facade"}),
        obj("Grass", position=[0, -0.12, 0], visual={"shape": "plane", "size": [800, 0, 800], "color": "#5f8c44",
                                                     "texture": "grass"}),
        obj("Lines", position=[0, 0.105, 0], children=[
            obj(f"Line{i}", position=[x, 0, 20], visual={"shape": "road", "size": [0.2, 0, 60], "color": "#ffffff"})
            for i, x in enumerate((-9, 9))]),
        part("Trees", [0, 0, 0], children=[random_tree(f"Tree{i}", p, r) for i, p in enumerate(places)]),
    ])


def shown_first(objects):
    """Variant objects with the first shown and the others hidden, each saying so."""
    for j, o in enumerate(objects):
        o["active"] = j == 0
    return objects


def variant_group(name, entry, parts, y):
    return obj(name, children=shown_first([prefab(part(f"{entry}{j}", [0, y, 0], children=p), f"bus/{entry}{j}")
                                           for j, p in enumerate(parts)]))


def yard_bus(table):
    buses = table["buses"]
    drive = tables.drive(table)
    fields = {
        "buses": refs("Bus/Bodies/Body", len(buses)),
        "roofs": refs("Bus/Roofs/Roof", len(table["roofs"])),
        "frontBumpers": refs("Bus/FrontBumpers/FrontBumper", len(table["frontBumpers"])),
        "backBumpers": refs("Bus/BackBumpers/BackBumper", len(table["backBumpers"])),
        "FlagM": "BusFlag",
        "FlagT": refs("flag_", len(table["flags"])),
    }
    return obj("Bus", tag="Player", position=[0, 1.95, 0],
               body={"size": [2.5, 3, 11], "mass": 9000, "constraints": "none", "freezeRotation": False, "drag": 0.05,
                     "angularDrag": 0.5},
               components=[{"class": "TestDriveBus", "fields": fields}],
               vehicle=dict({"cameraViews": 1, "cameraView": 0, "maxEngineSoundVolume": 0.5}, **drive),
               children=[
                   obj("Bodies", children=shown_first([bus_art.bus_body(f"Body{i}", tables.paint(b), GROUND, True,
                                                                        texture=f"bus{i}_gate")
                                                       for i, b in enumerate(buses)])),
                   variant_group("Roofs", "Roof", [bus_art.roof_parts(j) for j in range(len(table["roofs"]))],
                                 GROUND + 3.25),
                   variant_group("FrontBumpers", "FrontBumper",
                                 [bus_art.front_parts(j) for j in range(len(table["frontBumpers"]))], GROUND + 0.6),
                   variant_group("BackBumpers", "BackBumper",
                                 [bus_art.back_parts(j) for j in range(len(table["backBumpers"]))], GROUND + 0.6),
                   part("Fittings", [0, 0, 0], children=bus_art.bus_fittings(GROUND, "BusFlag")),
               ])


def scene(table):
    return {"name": "GamePlay", "materials": [{"name": "BusFlag", "mainTexture": "flag_0"}], "objects": [
        lot(),
        yard_bus(table),
        obj("YardCamera", camera={"kind": "follow", "priority": 20, "target": "Bus", "views": VIEWS}),
        obj("Canvas", ui=ui("panel", FULL_SCREEN, "stretch", color="#00000000"), children=[
            # Below the top corners' banners; the way back is named as the screens' ways back are, so
            # Escape takes it too.
            obj("Title", ui=ui("text", [0, -140, 640, 110], "top", color="#ffffff", text="Test drive", fontSize=60)),
            obj("Back", ui=ui("button", [40, -140, 340, 122], "top-left", color="#35607f", text="Back to menu",
                              fontSize=36, onClick=[call("TestDriveBus", "BackToMenu", "Bus")])),
        ]),
    ]}
