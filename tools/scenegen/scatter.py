"""Scenery along a road from z = 0 to its length on x = 0: trees, rocks, houses or cabins, lamps or
snow banks, and far hills or mountains, drawn from one seeded generator so a seed gives the same
scenery every run."""
import random

from .art import building, cabin, lamp, rock, tree
from .nodes import part, vis, with_detail


def kept_clear(z, x, keep_clear):
    """Whether the verge at z on the side of x is one of the `keep_clear` stretches (z0, z1, side):
    side -1 the left, 1 the right, 0 both."""
    side = 1 if x > 0 else -1
    return any(z0 <= z <= z1 and (s == 0 or s == side) for z0, z1, s in keep_clear)


def scenery(mode, length, keep_clear, seed, road_width=8.0):
    """Trees, rocks, buildings or cabins, lamps and far hills along a road from z = 0 to `length` on
    x = 0. `keep_clear` lists (z0, z1, side) stretches of the verge that stay free (side -1 left, 1
    right, 0 both): the stops, the river."""
    snow = mode == "snow"
    r = random.Random(seed)
    out = []

    def clear(z, x):
        return kept_clear(z, x, keep_clear)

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
