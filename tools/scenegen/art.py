"""The look of the scenes, as scene data: people, trees, buildings, rocks, lamps, stops and gates, each
composed of the engine's shapes with a colour and a texture the window makes by name.

Conventions: every piece stands on its own origin at ground level unless it says otherwise; x is to
the right, y up, z forward (along the road). `detail` is the lowest graphics quality level that draws a
piece (0 always; 1 and 2 only on the higher levels), so the far scenery thins out on cheap settings.
"""
import random

from .nodes import part, prefab, vis, with_detail

SHIRTS = ["#d9534f", "#3b7dd8", "#f0ad4e", "#5cb85c", "#8e44ad", "#e67e22", "#16a085", "#ecf0f1"]
SKINS = ["#f1c27d", "#e0ac69", "#c68642", "#8d5524", "#ffdbac"]
TROUSERS = ["#2c3e50", "#34495e", "#4b3b2a", "#1f2a44"]
HAIR = ["#2b1d0e", "#5a3825", "#e6c15a", "#1a1a1a", "#8a8a8a"]


def person(name, position, seed, facing=0, shirt=None, detail=0):
    """A low-poly person of about 1.75 m: legs, body, arms, head and hair."""
    r = random.Random(seed)
    shirt = shirt or r.choice(SHIRTS)
    skin, legs = r.choice(SKINS), r.choice(TROUSERS)
    hair = r.choice(HAIR)
    p = part(name, position, rotation=[0, facing, 0], children=[
        part("LegL", [-0.11, 0.42, 0], vis("box", [0.16, 0.84, 0.2], legs)),
        part("LegR", [0.11, 0.42, 0], vis("box", [0.16, 0.84, 0.2], legs)),
        part("Body", [0, 1.1, 0], vis("capsule", [0.46, 0.68, 0.28], shirt)),
        part("ArmL", [-0.3, 1.08, 0], vis("box", [0.11, 0.6, 0.12], shirt), rotation=[0, 0, 8]),
        part("ArmR", [0.3, 1.08, 0], vis("box", [0.11, 0.6, 0.12], shirt), rotation=[0, 0, -8]),
        part("Head", [0, 1.6, 0], vis("sphere", [0.26, 0.28, 0.26], skin)),
        part("Hair", [0, 1.68, -0.02], vis("sphere", [0.28, 0.16, 0.28], hair)),
    ])
    # People of one look are one prefab, named by the places of its colours in their lists (a shirt of
    # no list by its colour).
    look = "".join(str(table.index(c)) for table, c in ((SKINS, skin), (TROUSERS, legs), (HAIR, hair)))
    shirt_name = str(SHIRTS.index(shirt)) if shirt in SHIRTS else shirt[1:]
    return prefab(with_detail(p, detail), f"people/Person{shirt_name}-{look}" + (f"-{detail}" if detail else ""),
                  "Person")


def tree(name, position, r, snow=False, detail=0):
    """A leafy tree or a fir, of a height drawn from r; a fir in the snow wears a white top."""
    fir = snow or r.random() < 0.35
    height = r.uniform(5, 9)
    trunk = "#6b4a2f"
    if fir:
        green = r.choice(["#2f6b3a", "#2a5e34", "#3a7a44"])
        kids = [part("Trunk", [0, 0.6, 0], vis("cylinder", [0.35, 1.2, 0.35], trunk, "bark")),
                part("Crown", [0, 1.0 + height * 0.4, 0],
                     vis("cylinder", [height * 0.42, height * 0.8, height * 0.42], green, "leaves", taper=1))]
        if snow:
            kids.append(part("Snow", [0, 1.0 + height * 0.62, 0],
                             vis("cylinder", [height * 0.24, height * 0.36, height * 0.24], "#f4f8fb", "snow", taper=1)))
    else:
        green = r.choice(["#4e8f3a", "#5c9e3f", "#3f7f34", "#6aa84f"])
        crown = height * 0.55
        kids = [part("Trunk", [0, height * 0.25, 0], vis("cylinder", [0.4, height * 0.5, 0.4], trunk, "bark")),
                part("Crown", [0, height * 0.5 + crown * 0.35, 0], vis("sphere", [crown, crown * 0.9, crown], green, "leaves"))]
    o = with_detail(part(name, position, rotation=[0, r.uniform(0, 360), 0], children=kids), detail)
    # Every fir's trunk is the same: the fir's prefab holds it, its crown (and snow) follow it.
    return prefab(o, "FirTree" + (f"Detail{detail}" if detail else ""), "Tree", own=1) if fir else o


def building(name, position, r, detail=1, facing=0):
    w, d = r.uniform(8, 14), r.uniform(8, 12)
    h = r.choice([6, 9, 12])
    colour = r.choice(["#e8d8b0", "#d9b38c", "#c9d6df", "#e6c3c3", "#f0e6d2", "#b8c7a4"])
    roof = r.choice(["#7a3b2e", "#5a5a60", "#6b4f3a"])
    return with_detail(part(name, position, rotation=[0, facing, 0], children=[
        part("Walls", [0, h / 2, 0], vis("box", [w, h, d], colour, "facade")),
        part("Roof", [0, h + 0.3, 0], vis("box", [w + 0.6, 0.6, d + 0.6], roof, "concrete")),
        part("Door", [0, 1.1, -d / 2 - 0.03], vis("box", [1.4, 2.2, 0.06], "#5a3d28")),
    ]), detail)


def cabin(name, position, r, detail=1, facing=0):
    w, d = r.uniform(6, 8), r.uniform(5, 7)
    return with_detail(part(name, position, rotation=[0, facing, 0], children=[
        part("Walls", [0, 1.6, 0], vis("box", [w, 3.2, d], "#8a5a34", "planks")),
        part("RoofL", [-w / 4, 3.9, 0], vis("box", [w / 2 + 0.6, 0.3, d + 0.6], "#f4f8fb", "snow"), rotation=[0, 0, 25]),
        part("RoofR", [w / 4, 3.9, 0], vis("box", [w / 2 + 0.6, 0.3, d + 0.6], "#f4f8fb", "snow"), rotation=[0, 0, -25]),
        part("Window", [0, 1.8, -d / 2 - 0.03], vis("box", [1.4, 1.0, 0.06], "#ffd98a")),
    ]), detail)


def rock(name, position, r, snow=False, detail=1):
    s = r.uniform(0.8, 2.6)
    colour = r.choice(["#8a8d91", "#7b7f84", "#9a9690"])
    kids = [part("Stone", [0, s * 0.3, 0], vis("sphere", [s * 1.3, s * 0.8, s], colour, "rock"))]
    if snow:
        kids.append(part("Snow", [0, s * 0.62, 0], vis("sphere", [s * 1.0, s * 0.3, s * 0.8], "#f4f8fb", "snow")))
    return with_detail(part(name, position, rotation=[0, r.uniform(0, 360), 0], children=kids), detail)


def lamp(name, position, side):
    """A street lamp on the verge, its arm over the road (side -1 on the left, 1 on the right)."""
    return prefab(part(name, position, children=[
        part("Pole", [0, 3, 0], vis("cylinder", [0.16, 6, 0.16], "#55595e")),
        part("Arm", [-side * 0.7, 5.9, 0], vis("box", [1.5, 0.1, 0.1], "#55595e")),
        part("Light", [-side * 1.35, 5.8, 0], vis("box", [0.5, 0.12, 0.25], "#fff4c8")),
    ]), "StreetLamp" + ("Left" if side < 0 else "Right"), "Lamp")


def shelter(colour):
    """The parts of a bus stop whose origin is on the ground at the kerb of a road on its left: a
    platform, a glass back, a roof in the stop's colour, a bench and the stop's sign."""
    return [
        part("Platform", [0, 0.1, 0], vis("box", [4, 0.2, 6], "#b9b6ae", "concrete")),
        part("Back", [1.7, 1.4, 0], vis("box", [0.06, 2.2, 4.2], "#bfe0f2b0", "glass")),
        part("SideF", [0.9, 1.4, 2.1], vis("box", [1.6, 2.2, 0.06], "#bfe0f2b0", "glass")),
        part("PostF", [1.7, 1.4, 2.1], vis("cylinder", [0.1, 2.4, 0.1], "#4a4d52")),
        part("PostB", [1.7, 1.4, -2.1], vis("cylinder", [0.1, 2.4, 0.1], "#4a4d52")),
        part("Roof", [1.0, 2.6, 0], vis("box", [2.0, 0.14, 4.6], colour)),
        part("Bench", [1.3, 0.65, 0], vis("box", [0.5, 0.1, 2.6], "#8b5a2b", "planks")),
        part("SignPole", [-1.6, 1.4, 2.8], vis("cylinder", [0.08, 2.8, 0.08], "#4a4d52")),
        part("Sign", [-1.6, 2.7, 2.8], vis("box", [0.06, 0.6, 0.6], colour)),
        part("SignMark", [-1.64, 2.7, 2.8], vis("box", [0.02, 0.3, 0.36], "#ffffff")),
    ]


def arch(colour):
    """A checkpoint's gate over an 8 m road, around the marker's centre 2 m up."""
    return [
        part("PostL", [-4.6, 0, 0], vis("cylinder", [0.35, 4, 0.35], "#f4f4f4")),
        part("PostR", [4.6, 0, 0], vis("cylinder", [0.35, 4, 0.35], "#f4f4f4")),
        part("Banner", [0, 2.2, 0], vis("box", [9.6, 0.9, 0.2], colour)),
        part("Stripe", [0, 2.2, -0.11], vis("box", [8.0, 0.25, 0.02], "#ffffff")),
    ]
