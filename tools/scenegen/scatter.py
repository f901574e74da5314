"""Scenery along a road from z = 0 to its length on x = 0: trees, rocks, houses or cabins, lamps or
snow banks, and far hills or mountains, drawn from one seeded generator so a seed gives the same
scenery every run."""
import random

from . import art
from .art import building, cabin, hill, lamp, mountain, random_tree, rock, snow_banks


def spot(x, z):
    """A place on the ground to the metre: scattered scenery needs no finer, and its lines stay short."""
    return [round(x), 0, round(z)]


def kept_clear(z, x, keep_clear):
    """Whether the verge at z on the side of x is one of the `keep_clear` stretches (z0, z1, side):
    side -1 the left, 1 the right, 0 both."""
    side = 1 if x > 0 else -1
    return any(z0 <= z <= z1 and (s == 0 or s == side) for z0, z1, s in keep_clear)


def scenery(mode, length, keep_clear, seed, road_width=8.0):
    """Trees, rocks, buildings or cabins, lamps and far hills along a road from z = 0 to `length` on
    x = 0. `keep_clear` lists (z0, z1, side) stretches of the verge that stay free (side -1 left, 1
    right, 0 both): the stops, the river. Each piece is one of its kind's few looks (the tables in
    art.py), an instance of that look's prefab, its look and place drawn from the same generator."""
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
                place = spot(side * r.uniform(near, far), z + r.uniform(-5, 5))
                if abs(place[0]) < 20 and clear(place[2], place[0]):
                    continue
                out.append(random_tree(f"Tree{n}", place, r, snow, detail))
                n += 1
        z += 11
    rocks = 0
    for i in range(int(length / 25)):
        place = spot(r.choice((-1, 1)) * r.uniform(7, 40), r.uniform(-40, length + 40))
        if clear(place[2], place[0]):
            continue
        out.append(rock(f"Rock{rocks}", place, round(r.uniform(0, 360)), r.randrange(len(art.ROCK_SIZES)),
                        r.randrange(len(art.ROCK_GREYS)), snow, 0 if abs(place[0]) < 15 else 1))
        rocks += 1
    houses = 0
    for hz in range(40, int(length), 90):
        side = r.choice((-1, 1))
        x = side * r.uniform(22, 34)
        if clear(hz, x):
            continue
        make, looks = (cabin, art.CABINS) if snow else (building, art.HOUSES)
        out.append(make(f"House{houses}", spot(x, hz + r.uniform(-10, 10)), r.randrange(len(looks)), 1,
                        90 if side < 0 else -90))
        houses += 1
    if not snow:
        for i, lz in enumerate(range(20, int(length), 50)):
            out.append(lamp(f"Lamp{i}", [-(road_width / 2 + 1.2), 0, lz], -1))
    else:
        # Banks of ploughed snow along both verges, in runs.
        run = art.SNOW_BANK_RUN * art.BANK_SPACING
        for i, bz in enumerate(range(0, int(length), run)):
            for side in (-1, 1):
                out.append(snow_banks(f"Banks{i}{'LR'[side > 0]}", [side * (road_width / 2 + 1.6), 0, bz],
                                      r.randrange(len(art.SNOW_BANKS))))
    # Hills, or snowy mountains, far off on both sides.
    for i, hz in enumerate(range(-100, int(length) + 200, 120)):
        for side in (-1, 1):
            name, x = f"{i}{'LR'[side > 0]}", side * r.uniform(180, 320)
            if snow:
                out.append(mountain("Mountain" + name, spot(x, hz), r.randrange(len(art.MOUNTAIN_HEIGHTS))))
            else:
                out.append(hill("Hill" + name, spot(x, hz), r.randrange(len(art.HILLS))))
    return out
