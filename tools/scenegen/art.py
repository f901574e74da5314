"""The look of the scenes, as scene data: people, trees, buildings, rocks, lamps, stops and gates, each
composed of the engine's shapes with a colour and a texture the window makes by name.

Conventions: every piece stands on its own origin at ground level unless it says otherwise; x is to
the right, y up, z forward (along the road). `detail` is the lowest graphics quality level that draws a
piece (0 always; 1 and 2 only on the higher levels), so the far scenery thins out on cheap settings.
"""
import random

from .nodes import part, prefab, solid, vis, with_detail

SHIRTS = ["#d9534f", "#3b7dd8", "#f0ad4e", "#5cb85c", "#8e44ad", "#e67e22", "#16a085", "#ecf0f1"]
SKINS = ["#f1c27d", "#e0ac69", "#c68642", "#8d5524", "#ffdbac"]
TROUSERS = ["#2c3e50", "#34495e", "#4b3b2a", "#1f2a44"]
HAIR = ["#2b1d0e", "#5a3825", "#e6c15a", "#1a1a1a", "#8a8a8a"]


# A person's joints, from its feet: the hips the legs swing from and the shoulders the arms swing from.
HIP = 0.84
SHOULDER = 1.36


def person(name, position, seed, facing=0, shirt=None, detail=0, animated=True):
    """A low-poly person of about 1.75 m: legs, body, arms, head and hair, all on a "Stance" (which
    turns and leans it as it stands about), the legs hanging from their hips and the arms from their
    shoulders ("LegL", "ArmR"...), so that turning a joint swings its limb. An animated one walks and
    stands about by its FigureAnimation; one that is not (a driver at the wheel) stays as it is."""
    r = random.Random(seed)
    shirt = shirt or r.choice(SHIRTS)
    skin, legs = r.choice(SKINS), r.choice(TROUSERS)
    hair = r.choice(HAIR)

    def limb(joint, x, y, size, colour, tilt=0):
        return part(joint, [x, y, 0], rotation=[0, 0, tilt] if tilt else None,
                    children=[part(joint[:3], [0, -size[1] / 2, 0], vis("box", size, colour))])

    p = part(name, position, rotation=[0, facing, 0], children=[part("Stance", [0, 0, 0], children=[
        limb("LegL", -0.11, HIP, [0.16, HIP, 0.2], legs),
        limb("LegR", 0.11, HIP, [0.16, HIP, 0.2], legs),
        part("Body", [0, 1.1, 0], vis("capsule", [0.46, 0.68, 0.28], shirt)),
        limb("ArmL", -0.29, SHOULDER, [0.11, 0.6, 0.12], shirt, -6),
        limb("ArmR", 0.29, SHOULDER, [0.11, 0.6, 0.12], shirt, 6),
        part("Head", [0, 1.6, 0], vis("sphere", [0.26, 0.28, 0.26], skin)),
        part("Hair", [0, 1.68, -0.02], vis("sphere", [0.28, 0.16, 0.28], hair)),
    ])])
    if animated:
        kids = p.pop("children")
        p.update(components=[{"class": "FigureAnimation"}], children=kids)
    # People of one look are one prefab, named by the places of its colours in their lists (a shirt of
    # no list by its colour).
    look = "".join(str(table.index(c)) for table, c in ((SKINS, skin), (TROUSERS, legs), (HAIR, hair)))
    shirt_name = str(SHIRTS.index(shirt)) if shirt in SHIRTS else shirt[1:]
    return prefab(with_detail(p, detail), f"people/Person{shirt_name}-{look}" + (f"-{detail}" if detail else "") +
                  ("" if animated else "-still"), "Person")


# Scenery comes in a few looks per kind, each a prefab that every spot of that look places: the
# tables below give the looks, the placement (scatter.py) picks one per spot and turns it about y.
TRUNK = "#6b4a2f"
TREE_HEIGHTS = (5.5, 7.0, 8.5)
LEAF_GREENS = ("#4e8f3a", "#3f7f34", "#6aa84f")
FIR_GREENS = ("#2f6b3a", "#2a5e34", "#3a7a44")
ROCK_SIZES = (0.9, 1.5, 2.1, 2.6)
ROCK_GREYS = ("#8a8d91", "#7b7f84", "#9a9690")
# A town house: width, depth, height, walls, roof.
HOUSES = (
    (12.5, 9.0, 6, "#e8d8b0", "#7a3b2e"),
    (9.0, 11.0, 9, "#d9b38c", "#5a5a60"),
    (13.5, 10.5, 12, "#c9d6df", "#5a5a60"),
    (10.0, 8.5, 6, "#e6c3c3", "#6b4f3a"),
    (11.5, 11.5, 9, "#f0e6d2", "#7a3b2e"),
    (8.5, 9.5, 12, "#b8c7a4", "#6b4f3a"),
)
CABINS = ((6.2, 5.4), (7.0, 6.4), (7.8, 5.8), (6.6, 6.8))  # width, depth
# Runs of snow banks: each heap's shift along the road from its place in the run and its length,
# drawn once from a fixed seed.
BANK_SPACING = 14
SNOW_BANK_RUN = 2
_banks = random.Random(14)
SNOW_BANKS = tuple(tuple((round(_banks.uniform(-3, 3), 1), round(_banks.uniform(9, 14), 1)) for _ in range(SNOW_BANK_RUN))
                   for _ in range(6))
# A far hill: width (its depth a fifth more), height, grass.
HILLS = (
    (130, 35, "#5d8c46"), (160, 50, "#6a9a4f"), (190, 40, "#54803f"),
    (210, 58, "#5d8c46"), (145, 55, "#54803f"), (200, 32, "#6a9a4f"),
)
MOUNTAIN_HEIGHTS = (75, 90, 105, 120, 135)


def _look(kind, variant, detail):
    return f"{kind}{variant}" + (f"-{detail}" if detail else "")


# The quality level from which scenery is drawn only on the richest settings (the far rows of trees):
# what is not drawn at the start level is not solid either, or the bus would stop at nothing seen.
FAR_DETAIL = 2


def tree(name, position, fir=False, height=0, green=0, snow=False, detail=0):
    """A leafy tree or a fir of the given places in TREE_HEIGHTS and its greens; a fir in the snow
    wears a white top. A tree is round about its trunk, so turning it would change nothing: its
    instances give no rotation. One nearer than the far rows is solid."""
    h = TREE_HEIGHTS[height]
    solid_if_near = solid if detail < FAR_DETAIL else (lambda o, *_: o)
    if fir:
        # A fir's branches reach down to a metre off the ground: what stops the bus is the crown's dense
        # core, as wide as the cone a third of the way up, from the branches' lowest to its top.
        core = h * 0.42 * 2 / 3
        kids = [part("Trunk", [0, 0.6, 0], vis("cylinder", [0.35, 1.2, 0.35], TRUNK, "bark")),
                solid_if_near(part("Crown", [0, 1.0 + h * 0.4, 0],
                                   vis("cylinder", [h * 0.42, h * 0.8, h * 0.42], FIR_GREENS[green], "leaves", taper=1)),
                              "cylinder", [core, h * 0.8, core])]
        if snow:
            kids.append(part("Snow", [0, 1.0 + h * 0.62, 0],
                             vis("cylinder", [h * 0.24, h * 0.36, h * 0.24], "#f4f8fb", "snow", taper=1)))
    else:
        crown = h * 0.55
        # The trunk stops the bus; the crown above it is leaves.
        kids = [solid_if_near(part("Trunk", [0, h * 0.25, 0], vis("cylinder", [0.4, h * 0.5, 0.4], TRUNK, "bark")),
                              "cylinder", [0.4, h * 0.5, 0.4]),
                part("Crown", [0, h * 0.5 + crown * 0.35, 0],
                     vis("sphere", [crown, crown * 0.9, crown], LEAF_GREENS[green], "leaves"))]
    o = with_detail(part(name, position, children=kids), detail)
    kind = ("SnowFir" if snow else "Fir") if fir else "Tree"
    return prefab(o, _look(kind, f"{height}{green}", detail), "Tree")


def random_tree(name, position, r, snow=False, detail=0):
    """A tree of a look drawn from r (in the snow every tree is a fir)."""
    fir = snow or r.random() < 0.35
    return tree(name, position, fir, r.randrange(len(TREE_HEIGHTS)), r.randrange(len(FIR_GREENS if fir else LEAF_GREENS)),
                snow, detail)


def building(name, position, look=0, detail=1, facing=0):
    """A town house of HOUSES[look], its door on its -z side."""
    w, d, h, walls, roof = HOUSES[look]
    return prefab(with_detail(part(name, position, rotation=[0, facing, 0], children=[
        solid(part("Walls", [0, h / 2, 0], vis("box", [w, h, d], walls, "facade")), "box", [w, h, d]),
        part("Roof", [0, h + 0.3, 0], vis("box", [w + 0.6, 0.6, d + 0.6], roof, "concrete")),
        part("Door", [0, 1.1, -d / 2 - 0.03], vis("box", [1.4, 2.2, 0.06], "#5a3d28")),
    ]), detail), _look("House", look, detail), "House")


def cabin(name, position, look=0, detail=1, facing=0):
    """A log cabin of CABINS[look] under a snowy roof, its window on its -z side."""
    w, d = CABINS[look]
    return prefab(with_detail(part(name, position, rotation=[0, facing, 0], children=[
        solid(part("Walls", [0, 1.6, 0], vis("box", [w, 3.2, d], "#8a5a34", "planks")), "box", [w, 3.2, d]),
        part("RoofL", [-w / 4, 3.9, 0], vis("box", [w / 2 + 0.6, 0.3, d + 0.6], "#f4f8fb", "snow"), rotation=[0, 0, 25]),
        part("RoofR", [w / 4, 3.9, 0], vis("box", [w / 2 + 0.6, 0.3, d + 0.6], "#f4f8fb", "snow"), rotation=[0, 0, -25]),
        part("Window", [0, 1.8, -d / 2 - 0.03], vis("box", [1.4, 1.0, 0.06], "#ffd98a")),
    ]), detail), _look("Cabin", look, detail), "House")


def rock(name, position, facing=0, size=0, grey=0, snow=False, detail=1):
    """A boulder of ROCK_SIZES[size] and ROCK_GREYS[grey]; in the snow it wears a white cap."""
    s = ROCK_SIZES[size]
    # A box that stays inside the boulder's round sides at its middle and reaches from its buried foot to
    # near its top.
    kids = [solid(part("Stone", [0, s * 0.3, 0], vis("sphere", [s * 1.3, s * 0.8, s], ROCK_GREYS[grey], "rock")),
                  "box", [s * 1.3 * 0.7, s * 0.7, s * 0.7])]
    if snow:
        kids.append(part("Snow", [0, s * 0.62, 0], vis("sphere", [s * 1.0, s * 0.3, s * 0.8], "#f4f8fb", "snow")))
    o = with_detail(part(name, position, rotation=[0, facing, 0], children=kids), detail)
    return prefab(o, _look("SnowRock" if snow else "Rock", f"{size}{grey}", detail), "Rock")


def snow_banks(name, position, look=0):
    """A run of SNOW_BANK_RUN heaps of ploughed snow along the road, one every BANK_SPACING m from the
    run's origin (SNOW_BANKS[look]: each heap's shift along the road and its length)."""
    return prefab(part(name, position, children=[
        part(f"Bank{i}", [0, 0, i * BANK_SPACING + shift], vis("sphere", [3.2, 0.7, long], "#f7fafc", "snow"))
        for i, (shift, long) in enumerate(SNOW_BANKS[look])]), _look("SnowBanks", look, 0), "Banks")


def hill(name, position, look=0):
    """A far grassy hill of HILLS[look], drawn on the higher quality levels only."""
    w, h, grass = HILLS[look]
    return prefab(with_detail(part(name, position, vis("sphere", [w, h, w * 1.2], grass, "grass")), 1),
                  _look("Hill", look, 0), "Hill")


def mountain(name, position, height=0):
    """A far rocky mountain of MOUNTAIN_HEIGHTS[height] with a snowy cap, its origin half its height
    up; drawn on the higher quality levels only."""
    h = MOUNTAIN_HEIGHTS[height]
    return prefab(with_detail(part(name, [position[0], h / 2, position[2]], children=[
        part("Rock", [0, 0, 0], vis("cylinder", [h * 1.6, h, h * 1.6], "#8c96a3", "rock", taper=1)),
        part("Cap", [0, h * 0.28, 0], vis("cylinder", [h * 0.75, h * 0.45, h * 0.75], "#f6f9fc", "snow", taper=1)),
    ]), 1), _look("Mountain", height, 0), "Mountain")


def lamp(name, position, side, lit=False):
    """A street lamp on the verge, its arm over the road (side -1 on the left, 1 on the right); `lit`
    in the evening levels, its light glowing."""
    light = vis("box", [0.5, 0.12, 0.25], "#fff4c8")
    if lit:
        light["glow"] = 1
    return prefab(part(name, position, children=[
        solid(part("Pole", [0, 3, 0], vis("cylinder", [0.16, 6, 0.16], "#55595e")), "cylinder", [0.16, 6, 0.16]),
        part("Arm", [-side * 0.7, 5.9, 0], vis("box", [1.5, 0.1, 0.1], "#55595e")),
        part("Light", [-side * 1.35, 5.8, 0], light),
    ]), "StreetLamp" + ("Left" if side < 0 else "Right") + ("Lit" if lit else ""), "Lamp")


def shelter(colour):
    """The parts of a bus stop whose origin is on the ground at the kerb of a road on its left: a
    platform, a glass back, a roof in the stop's colour, a bench and the stop's sign. The walls, posts and
    the sign's pole are solid; the platform is a kerb the bus may roll onto."""
    def standing(name, position, visual):
        return solid(part(name, position, visual), visual["shape"], visual["size"])

    return [
        part("Platform", [0, 0.1, 0], vis("box", [4, 0.2, 6], "#b9b6ae", "concrete")),
        standing("Back", [1.7, 1.4, 0], vis("box", [0.06, 2.2, 4.2], "#bfe0f2b0", "glass")),
        standing("SideF", [0.9, 1.4, 2.1], vis("box", [1.6, 2.2, 0.06], "#bfe0f2b0", "glass")),
        standing("PostF", [1.7, 1.4, 2.1], vis("cylinder", [0.1, 2.4, 0.1], "#4a4d52")),
        standing("PostB", [1.7, 1.4, -2.1], vis("cylinder", [0.1, 2.4, 0.1], "#4a4d52")),
        part("Roof", [1.0, 2.6, 0], vis("box", [2.0, 0.14, 4.6], colour)),
        part("Bench", [1.3, 0.65, 0], vis("box", [0.5, 0.1, 2.6], "#8b5a2b", "planks")),
        standing("SignPole", [-1.6, 1.4, 2.8], vis("cylinder", [0.08, 2.8, 0.08], "#4a4d52")),
        part("Sign", [-1.6, 2.7, 2.8], vis("box", [0.06, 0.6, 0.6], colour)),
        part("SignMark", [-1.64, 2.7, 2.8], vis("box", [0.02, 0.3, 0.36], "#ffffff")),
    ]


# Metres from a checkpoint's middle to the middle of each of its solid posts: clear of the widest road
# (9 m) and its shoulders.
ARCH_HALF = 5.2


def arch(colour):
    """A checkpoint's gate over the road, around the marker's centre 2 m up."""
    post = vis("cylinder", [0.35, 4, 0.35], "#f4f4f4")
    return [
        solid(part("PostL", [-ARCH_HALF, 0, 0], post), "cylinder", post["size"]),
        solid(part("PostR", [ARCH_HALF, 0, 0], dict(post)), "cylinder", post["size"]),
        part("Banner", [0, 2.2, 0], vis("box", [2 * ARCH_HALF + 0.4, 0.9, 0.2], colour)),
        part("Stripe", [0, 2.2, -0.11], vis("box", [2 * ARCH_HALF - 1.2, 0.25, 0.02], "#ffffff")),
    ]
