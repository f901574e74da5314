"""The look of the scenes, as scene data: people, trees, buildings, stops, the bus's parts and the
garage, each composed of the engine's shapes with a colour and a texture the window makes by name
(window/TextureBuilder). tools/route_scenes.py places these along the routes; Menu.json and
GamePlay.json were dressed with the same pieces.

Conventions: every piece stands on its own origin at ground level unless it says otherwise; x is to
the right, y up, z forward (along the road). `detail` is the lowest graphics quality level that draws a
piece (0 always; 1 and 2 only on the higher levels), so the far scenery thins out on cheap settings.
"""
import math
import random


def vis(shape, size, color, texture=None, **extra):
    v = {"shape": shape, "size": [round(s, 3) for s in size], "color": color}
    if texture:
        v["texture"] = texture
    v.update(extra)
    return v


def part(name, position, visual=None, rotation=None, active=True, children=None):
    o = {"name": name}
    if not active:
        o["active"] = False
    o["position"] = [round(p, 3) for p in position]
    if rotation:
        o["rotation"] = list(rotation)
    if visual:
        o["visual"] = visual
    if children:
        o["children"] = children
    return o


def with_detail(o, detail):
    """Sets the quality level a piece and all its parts need."""
    if detail:
        if "visual" in o:
            o["visual"]["detail"] = detail
        for c in o.get("children", []):
            with_detail(c, detail)
    return o


SHIRTS = ["#d9534f", "#3b7dd8", "#f0ad4e", "#5cb85c", "#8e44ad", "#e67e22", "#16a085", "#ecf0f1"]
SKINS = ["#f1c27d", "#e0ac69", "#c68642", "#8d5524", "#ffdbac"]
TROUSERS = ["#2c3e50", "#34495e", "#4b3b2a", "#1f2a44"]


def person(name, position, seed, facing=0, shirt=None, detail=0):
    """A low-poly person of about 1.75 m: legs, body, arms, head and hair."""
    r = random.Random(seed)
    shirt = shirt or r.choice(SHIRTS)
    skin, legs = r.choice(SKINS), r.choice(TROUSERS)
    hair = r.choice(["#2b1d0e", "#5a3825", "#e6c15a", "#1a1a1a", "#8a8a8a"])
    p = part(name, position, rotation=[0, facing, 0], children=[
        part("LegL", [-0.11, 0.42, 0], vis("box", [0.16, 0.84, 0.2], legs)),
        part("LegR", [0.11, 0.42, 0], vis("box", [0.16, 0.84, 0.2], legs)),
        part("Body", [0, 1.1, 0], vis("capsule", [0.46, 0.68, 0.28], shirt)),
        part("ArmL", [-0.3, 1.08, 0], vis("box", [0.11, 0.6, 0.12], shirt), rotation=[0, 0, 8]),
        part("ArmR", [0.3, 1.08, 0], vis("box", [0.11, 0.6, 0.12], shirt), rotation=[0, 0, -8]),
        part("Head", [0, 1.6, 0], vis("sphere", [0.26, 0.28, 0.26], skin)),
        part("Hair", [0, 1.68, -0.02], vis("sphere", [0.28, 0.16, 0.28], hair)),
    ])
    return with_detail(p, detail)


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
    return with_detail(part(name, position, rotation=[0, r.uniform(0, 360), 0], children=kids), detail)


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
    return part(name, position, children=[
        part("Pole", [0, 3, 0], vis("cylinder", [0.16, 6, 0.16], "#55595e")),
        part("Arm", [-side * 0.7, 5.9, 0], vis("box", [1.5, 0.1, 0.1], "#55595e")),
        part("Light", [-side * 1.35, 5.8, 0], vis("box", [0.5, 0.12, 0.25], "#fff4c8")),
    ])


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


# The bus, from the ground (y0 below its origin): its paint and windows are the body's texture.
BUS_LENGTH, BUS_WIDTH = 11.0, 2.5


def bus_body(name, colour, y0, active, material=None, texture="livery"):
    v = vis("box", [BUS_WIDTH, 2.75, BUS_LENGTH], colour, texture)
    if material:
        v["material"] = material
    return part(name, [0, y0 + 1.875, 0], v, active=active)


def bus_fittings(y0, flag_material):
    """What every bus has whatever its body: wheels that steer and roll, lights, mirrors, a sign and
    the flag on its pole at the back."""
    front, back = 3.6, -3.4
    wheels = [part(f"Wheel{n}", [x, y0 + 0.5, z], vis("cylinder", [1.0, 0.42, 1.0], "#ffffff", "tyre", wheel=role),
                   rotation=[0, 0, 90])
              for n, x, z, role in [("FL", -1.12, front, "front"), ("FR", 1.12, front, "front"),
                                    ("BL", -1.12, back, "back"), ("BR", 1.12, back, "back")]]
    half = BUS_LENGTH / 2 + 0.02
    flag = {"shape": "box", "size": [0.03, 0.6, 0.9], "color": "#ffffff", "texture": "flag_0", "material": flag_material}
    return wheels + [
        part("HeadlightL", [-0.85, y0 + 1.0, half], vis("box", [0.42, 0.26, 0.04], "#fff6d0")),
        part("HeadlightR", [0.85, y0 + 1.0, half], vis("box", [0.42, 0.26, 0.04], "#fff6d0")),
        part("Grille", [0, y0 + 1.0, half], vis("box", [0.9, 0.3, 0.03], "#2b2d31")),
        part("TailL", [-0.95, y0 + 1.1, -half], vis("box", [0.3, 0.4, 0.04], "#d0211c")),
        part("TailR", [0.95, y0 + 1.1, -half], vis("box", [0.3, 0.4, 0.04], "#d0211c")),
        part("Sign", [0, y0 + 2.98, half], vis("box", [1.7, 0.32, 0.04], "#ffb000")),
        part("MirrorL", [-1.45, y0 + 2.4, half - 0.3], vis("box", [0.1, 0.45, 0.22], "#2b2d31")),
        part("MirrorR", [1.45, y0 + 2.4, half - 0.3], vis("box", [0.1, 0.45, 0.22], "#2b2d31")),
        part("FlagPole", [-1.0, y0 + 3.85, -4.7], vis("cylinder", [0.06, 1.2, 0.06], "#d8d8d8")),
        part("Flag", [-1.0, y0 + 4.12, -5.17], flag),
    ]


RIMS = ["#c8ccd2", "#f4f7fa", "#26282c", "#d4af37"]  # steel, chrome, black, gold


def rims(j):
    """The rims of roof/rim variant j, 2.75 m below the roof: over the hubs of the four wheels, turning
    and rolling with them."""
    return [part(f"Rim{n}", [x, -2.75, z], vis("cylinder", [0.62, 0.44, 0.62], RIMS[j % len(RIMS)], "rim", wheel=role),
                 rotation=[0, 0, 90])
            for n, x, z, role in [("FL", -1.12, 3.6, "front"), ("FR", 1.12, 3.6, "front"),
                                  ("BL", -1.12, -3.4, "back"), ("BR", 1.12, -3.4, "back")]]


def roof_parts(j):
    """Roof/rim variant j on the roof (origin at the top of the body), with its rims."""
    return roof_only(j) + rims(j)


def roof_only(j):
    slab = part("Slab", [0, 0.07, 0], vis("box", [2.3, 0.14, 9.4], "#aab0b8"))
    if j == 1:
        return [slab] + [part(f"Rail{i}", [x, 0.3, 0], vis("box", [0.08, 0.08, 6], "#3a3d42")) for i, x in enumerate((-1.0, 1.0))] + \
               [part(f"Bar{i}", [0, 0.3, z], vis("box", [2.1, 0.08, 0.08], "#3a3d42")) for i, z in enumerate((-2.5, 0, 2.5))] + \
               [part("Case", [0, 0.5, -1.0], vis("box", [1.6, 0.35, 2.4], "#5b6770"))]
    if j == 2:
        return [slab, part("Scoop", [0, 0.4, 3.2], vis("ramp", [1.3, 0.55, 1.8], "#3a3d42"), rotation=[0, 180, 0]),
                part("Vent", [0, 0.3, -2.0], vis("box", [1.2, 0.3, 1.2], "#3a3d42"))]
    if j == 3:
        return [slab, part("LightBar", [0, 0.3, 4.4], vis("box", [2.0, 0.22, 0.35], "#ff9f1a")),
                part("Lamps", [0, 0.3, 4.6], vis("box", [1.6, 0.14, 0.04], "#fff6d0"))]
    return [slab]


def front_parts(j, z=5.6):
    """Front bumper variant j (origin at bumper height)."""
    base = part("Bumper", [0, 0, z], vis("box", [2.6, 0.42, 0.3], "#3a3d42"))
    if j == 1:
        return [base, part("Bar", [0, 0.55, z + 0.35], vis("box", [2.2, 0.1, 0.1], "#b8bcc2"))] + \
               [part(f"Upright{i}", [x, 0.3, z + 0.35], vis("cylinder", [0.1, 0.9, 0.1], "#b8bcc2"))
                for i, x in enumerate((-0.9, -0.3, 0.3, 0.9))]
    if j == 2:
        return [base, part("Lip", [0, -0.22, z + 0.1], vis("ramp", [2.5, 0.15, 0.5], "#c0392b"))]
    return [base]


def back_parts(j, z=-5.6):
    """Back bumper variant j (origin at bumper height)."""
    base = part("Bumper", [0, 0, z], vis("box", [2.6, 0.42, 0.3], "#3a3d42"))
    if j == 1:
        return [base, part("Hitch", [0, -0.1, z - 0.35], vis("box", [0.2, 0.12, 0.5], "#222222")),
                part("Ball", [0, 0.02, z - 0.6], vis("sphere", [0.16, 0.16, 0.16], "#b8bcc2"))]
    if j == 2:
        return [base] + [part(f"Rail{i}", [x, 1.5, z + 0.1], vis("box", [0.06, 2.4, 0.06], "#b8bcc2")) for i, x in enumerate((-0.8, -0.4))] + \
               [part(f"Rung{i}", [-0.6, 0.5 + i * 0.4, z + 0.1], vis("box", [0.4, 0.05, 0.05], "#b8bcc2")) for i in range(6)]
    return [base]


def scenery(mode, length, keep_clear, seed, road_width=8.0):
    """Trees, rocks, buildings or cabins, lamps and far hills along a road from z = 0 to `length` on
    x = 0. `keep_clear` lists (z0, z1, side) stretches of the verge that stay free (side -1 left, 1
    right, 0 both): the stops, the river."""
    snow = mode == "snow"
    r = random.Random(seed)
    out = []

    def clear(z, x):
        side = 1 if x > 0 else -1
        return any(z0 <= z <= z1 and (s == 0 or s == side) for z0, z1, s in keep_clear)

    n = 0
    z = -60.0
    while z < length + 80:
        for side in (-1, 1):
            for row, (near, far, chance, detail) in enumerate([(9, 15, 0.55, 0), (16, 32, 0.7, 1), (33, 70, 0.8, 2)]):
                if r.random() > chance:
                    continue
                x = side * r.uniform(near, far)
                tz = z + r.uniform(-5, 5)
                if abs(x) < 20 and clear(tz, x):
                    continue
                out.append(tree(f"Tree{n}", [x, 0, tz], r, snow, detail))
                n += 1
        z += 11
    rocks = 0
    for i in range(int(length / 25)):
        x = r.choice((-1, 1)) * r.uniform(7, 40)
        rz = r.uniform(-40, length + 40)
        if clear(rz, x):
            continue
        out.append(rock(f"Rock{rocks}", [x, 0, rz], r, snow, 0 if abs(x) < 15 else 1))
        rocks += 1
    houses = 0
    for hz in range(40, int(length), 90):
        side = r.choice((-1, 1))
        x = side * r.uniform(22, 34)
        if clear(hz, x):
            continue
        make = cabin if snow else building
        out.append(make(f"House{houses}", [x, 0, hz + r.uniform(-10, 10)], r, 1, 90 if side < 0 else -90))
        houses += 1
    if not snow:
        for i, lz in enumerate(range(20, int(length), 50)):
            out.append(lamp(f"Lamp{i}", [-(road_width / 2 + 1.2), 0, lz], -1))
    else:
        # Banks of ploughed snow along both verges.
        for i, bz in enumerate(range(0, int(length), 14)):
            for side in (-1, 1):
                out.append(part(f"Bank{i}{'LR'[side > 0]}", [side * (road_width / 2 + 1.6), 0, bz + r.uniform(-3, 3)],
                                vis("sphere", [3.2, 0.7, r.uniform(9, 14)], "#f7fafc", "snow")))
    # Hills, or snowy mountains, far off on both sides.
    for i, hz in enumerate(range(-100, int(length) + 200, 120)):
        for side in (-1, 1):
            x = side * r.uniform(180, 320)
            if snow:
                h = r.uniform(70, 140)
                out.append(with_detail(part(f"Mountain{i}{'LR'[side > 0]}", [x, h / 2, hz], children=[
                    part("Rock", [0, 0, 0], vis("cylinder", [h * 1.6, h, h * 1.6], "#8c96a3", "rock", taper=1)),
                    part("Cap", [0, h * 0.28, 0], vis("cylinder", [h * 0.75, h * 0.45, h * 0.75], "#f6f9fc", "snow", taper=1)),
                ]), 1))
            else:
                w = r.uniform(120, 220)
                out.append(with_detail(part(f"Hill{i}{'LR'[side > 0]}", [x, 0, hz],
                                            vis("sphere", [w, r.uniform(30, 60), w * 1.2], r.choice(["#5d8c46", "#6a9a4f", "#54803f"]), "grass")), 1))
    return out


def garage_room():
    """The menu's garage: a showroom floor with a turntable under the bus, walls with a roller door
    and shelves, tyres and tool chests, lamps on the walls."""
    r = random.Random(7)
    kids = [
        part("Floor", [0, 0, 0], vis("plane", [44, 0, 44], "#9aa3ab", "floor")),
        part("Turntable", [0, 0.03, 0], vis("cylinder", [14, 0.06, 14], "#3b4148", "concrete")),
        part("Ring", [0, 0.02, 0], vis("cylinder", [14.8, 0.04, 14.8], "#ffb000")),
    ]
    for name, pos, size, rot in [("WallN", [0, 4, 22], [44, 8, 0.4], None), ("WallS", [0, 4, -22], [44, 8, 0.4], None),
                                 ("WallE", [22, 4, 0], [0.4, 8, 44], None), ("WallW", [-22, 4, 0], [0.4, 8, 44], None)]:
        kids.append(part(name, pos, vis("box", size, "#d9dde2", "wall")))
    kids.append(part("Door", [0, 3, 21.75], vis("box", [10, 6, 0.1], "#c7cdd3", "wall")))
    kids.append(part("DoorStripe", [0, 0.3, 21.7], vis("box", [10, 0.6, 0.05], "#ffb000")))
    for i, x in enumerate((-14, 14)):
        kids.append(part(f"Shelf{i}", [x, 1.5, 21.2], vis("box", [6, 3, 1.2], "#5b6770"), children=[
            part(f"Box{j}", [-2 + j * 1.3, 1.7, 0], vis("box", [1.0, 0.6, 0.8], r.choice(["#c0392b", "#2f6fd1", "#f2b807"])))
            for j in range(4)]))
    for i in range(5):
        kids.append(part(f"Tyre{i}", [-18 + (i % 2) * 0.3, 0.25 + i * 0.45, -17], vis("cylinder", [1.1, 0.42, 1.1], "#ffffff", "tyre"),
                         rotation=[0, 0, 0]))
    for i, (x, z) in enumerate([(17, -17), (-17, 12), (17, 10)]):
        kids.append(part(f"Chest{i}", [x, 0.7, z], vis("box", [1.6, 1.4, 0.8], "#c0392b"), children=[
            part("Drawers", [0, 0, -0.41], vis("box", [1.4, 1.1, 0.02], "#8e2a20"))]))
    for i, (x, z) in enumerate([(-21.6, -8), (-21.6, 8), (21.6, -8), (21.6, 8), (-8, -21.6), (8, -21.6)]):
        kids.append(part(f"Lamp{i}", [x, 6.5, z], vis("box", [0.6 if abs(x) < 20 else 0.2, 0.3, 0.2 if abs(x) < 20 else 0.6], "#fff6d0")))
    return part("Room", [0, 0, 0], children=kids)
