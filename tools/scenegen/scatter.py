"""Scenery along a level's roads: trees, rocks, houses or cabins, lamps, pavements or snow banks, and far
hills or mountains, drawn from one seeded generator so a seed gives the same scenery every run. Each
piece stands on the ground ("onGround"), clear of every road of the level (its whole centreline, the
side roads too), out of the rivers and off the places kept clear (the stops, the start, the ford)."""
import math
import random

from . import art
from .art import building, cabin, hill, lamp, mountain, random_tree, rock, snow_banks
from .nodes import part, prefab, vis
from .route.centreline import from_frame

CELL = 16.0  # metres of the grid the road's pieces are filed in


class Clearance:
    """How far a place is from the roads' edges, the rivers and the kept-clear spots of a level."""

    def __init__(self, roads, rivers=(), spots=()):
        """`roads` [(Centreline, width at a distance)], `rivers` [(x, z, across x, across z, half
        width)], `spots` [(x, z, radius)]."""
        self.grid = {}
        self.coarse = []
        for road, width_at in roads:
            pts, dist = road.points, road.distance
            for i in range(len(pts) - 1):
                a, b = (pts[i][0], pts[i][2]), (pts[i + 1][0], pts[i + 1][2])
                seg = (a, b, width_at(dist[i]) / 2)
                for cx in range(int(min(a[0], b[0]) // CELL), int(max(a[0], b[0]) // CELL) + 1):
                    for cz in range(int(min(a[1], b[1]) // CELL), int(max(a[1], b[1]) // CELL) + 1):
                        self.grid.setdefault((cx, cz), []).append(seg)
                if i % 4 == 0:
                    self.coarse.append(seg)
        self.rivers = list(rivers)
        self.spots = list(spots)

    @staticmethod
    def _segment(p, seg):
        (ax, az), (bx, bz), half = seg
        dx, dz = bx - ax, bz - az
        n = dx * dx + dz * dz
        t = 0.0 if n == 0 else max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - az) * dz) / n))
        return math.hypot(p[0] - ax - t * dx, p[1] - az - t * dz) - half

    def off_road(self, x, z, reach=40.0):
        """Metres from (x, z) to the nearest road edge (negative on a road), at most `reach`."""
        if reach > 3 * CELL:
            return min([reach] + [self._segment((x, z), s) for s in self.coarse])
        best = reach
        r = int(math.ceil(reach / CELL))
        cx, cz = int(x // CELL), int(z // CELL)
        for gx in range(cx - r, cx + r + 1):
            for gz in range(cz - r, cz + r + 1):
                for s in self.grid.get((gx, gz), ()):
                    best = min(best, self._segment((x, z), s))
        return best

    def in_river(self, x, z, margin):
        """Whether (x, z) is within `margin` of a river's water."""
        return any(abs((x - rx) * ax + (z - rz) * az) < half + margin for rx, rz, ax, az, half in self.rivers)

    def clear(self, x, z, margin, water=None):
        """Whether a piece `margin` metres across its middle fits at (x, z): that far off every road
        edge, `water` (default margin) off every river, and outside the kept-clear spots."""
        water = margin if water is None else water
        if self.off_road(x, z, max(margin, 1.0) + 1.0) < margin or self.in_river(x, z, water):
            return False
        return all(math.hypot(x - sx, z - sz) >= r + margin * 0.5 for sx, sz, r in self.spots)


def level_clearance(lv, spots):
    roads = [(lv.road, lv.width_at)] + [(c, lambda _, w=w: w) for c, w, _ in lv.side_roads]
    rivers = []
    for r in lv.rivers:
        x, _, z = lv.road.at(r["at"])
        a = math.radians(lv.road.yaw_at(r["at"]))
        rivers.append((x, z, math.sin(a), math.cos(a), r["width"] / 2))
    return Clearance(roads, rivers, spots)


def spot(p):
    """A place on the ground to the decimetre: scattered scenery needs no finer, and its lines stay short."""
    return [round(p[0], 1), 0, round(p[2], 1)]


def ground(o):
    o["onGround"] = True
    return o


def pavement(name, position, yaw):
    return prefab(part(name, position, rotation=[0, yaw, 0],
                       visual=vis("box", [2.2, 0.15, 6.2], "#b3b0a8", "concrete")), "Pavement", "Pavement")


# Per theme: rows of trees (nearest, farthest metres off the road's centre, the chance a place gets one,
# the quality level it needs), the metres between places along the road, rocks per 100 m, metres
# between houses (0 for none) and how far off the road they stand.
THEMES = {
    "town": {"trees": [(22, 40, 0.3, 1), (40, 80, 0.6, 2)], "every": 14, "rocks": 0.5, "houses": 16, "houseAt": 0},
    "country": {"trees": [(9, 16, 0.4, 0), (16, 34, 0.6, 1), (34, 75, 0.7, 2)], "every": 11, "rocks": 3,
                "houses": 110, "houseAt": 20},
    "forest": {"trees": [(8, 13, 0.6, 0), (13, 26, 0.65, 1), (26, 60, 0.55, 2)], "every": 11,
               "rocks": 5, "houses": 260, "houseAt": 22},
    "mountain": {"trees": [(9, 15, 0.5, 0), (15, 32, 0.65, 1), (32, 70, 0.75, 2)], "every": 11, "rocks": 5,
                 "houses": 180, "houseAt": 22},
}


def scenery(mode, lv, spots):
    """The scenery of the expanded level `lv`, `spots` [(x, z, radius)] kept clear. Each piece is one of
    its kind's few looks (the tables in art.py), an instance of that look's prefab, its look and place
    drawn from the level's seed."""
    snow = mode == "snow"
    theme = THEMES[lv.scenery["theme"]]
    town = lv.scenery["theme"] == "town"
    r = random.Random(lv.scenery["seed"])
    room = level_clearance(lv, spots)
    road = lv.road
    out = []
    count = {}

    def add(kind, make):
        n = count.get(kind, 0)
        count[kind] = n + 1
        out.append(ground(make(f"{kind}{n}")))

    def along(c, step):
        d = -40.0 if c is road else 0.0
        while d < c.length + (40 if c is road else 0):
            yield d
            d += step

    roads = [(road, lv.width_at)] + [(c, lambda _, w=w: w) for c, w, _ in lv.side_roads]

    # Houses, on town streets a row each side facing the road; elsewhere one now and then.
    make, looks = (cabin, art.CABINS) if snow else (building, art.HOUSES)
    if theme["houses"]:
        for c, width_at in (roads if town else roads[:1]):
            for d in along(c, theme["houses"]):
                for side in ((-1, 1) if town else (r.choice((-1, 1)),)):
                    look = r.randrange(len(looks))
                    depth = looks[look][1]
                    off = width_at(d) / 2 + 3.0 + depth / 2 + (theme["houseAt"] + r.uniform(0, 8) if not town else 0.5)
                    p = c.beside(d, side * off, 0, r.uniform(-2, 2) if not town else 0)
                    yaw = c.yaw_at(d) + (90 if side < 0 else -90)
                    w2, d2 = looks[look][0] / 2, depth / 2
                    corners = [from_frame(p, yaw, (sx * w2, 0, sz * d2)) for sx in (-1, 1) for sz in (-1, 1)]
                    if not room.clear(p[0], p[2], d2 + 2.0) or \
                            not all(room.clear(q[0], q[2], 2.0) for q in corners):
                        continue
                    room.spots.append((p[0], p[2], math.hypot(w2, d2)))
                    add("House", lambda n: make(n, spot(p), look, 1, round(yaw, 1)))
    # Trees in rows each side of the main road, and of the side roads in town.
    for c, width_at in roads:
        for d in along(c, theme["every"]):
            for side in (-1, 1):
                for near, far, chance, detail in theme["trees"]:
                    if r.random() > chance:
                        continue
                    p = c.beside(d, side * r.uniform(near, far), 0, r.uniform(-4, 4))
                    if room.clear(p[0], p[2], 3.5):
                        add("Tree", lambda n: random_tree(n, spot(p), r, snow, detail))
    # Rocks.
    for _ in range(int(road.length / 100 * theme["rocks"])):
        d, off = r.uniform(-20, road.length + 20), r.choice((-1, 1)) * r.uniform(7, 40)
        p = road.beside(d, off)
        size, grey, facing = r.randrange(len(art.ROCK_SIZES)), r.randrange(len(art.ROCK_GREYS)), round(r.uniform(0, 360))
        if room.clear(p[0], p[2], 1.5 + art.ROCK_SIZES[size] / 2):
            add("Rock", lambda n: rock(n, spot(p), facing, size, grey, snow, 0 if abs(off) < 15 else 1))
    if not snow:
        # Lamps on the left verge where there are houses near, pavements each side in town.
        lit = roads if town else roads[:1]
        for c, width_at in lit:
            for d in along(c, 40 if town else 60):
                if c is road and d > (road.length if town else min(road.length, 300)):
                    continue
                p = c.beside(d, -(width_at(d) / 2 + 1.2))
                if room.off_road(p[0], p[2]) > 0.6 and room.clear(p[0], p[2], 0.5):
                    add("Lamp", lambda n: dict(lamp(n, spot(p), -1, lv.time_of_day == "evening"),
                                               rotation=[0, round(c.yaw_at(d), 1), 0]))
        if town:
            for c, width_at in roads:
                for d in along(c, 6.0):
                    for side in (-1, 1):
                        p = c.beside(d, side * (width_at(d) / 2 + 1.1))
                        if 0.6 < room.off_road(p[0], p[2]) and room.clear(p[0], p[2], 0.8):
                            add("Pavement", lambda n: pavement(n, [round(p[0], 2), 0.07, round(p[2], 2)],
                                                               round(c.yaw_at(d), 1)))
    else:
        # Runs of ploughed snow along both verges, where the run's heaps all keep to the verge.
        run = art.SNOW_BANK_RUN * art.BANK_SPACING
        for d in along(road, run):
            for side in (-1, 1):
                look = r.randrange(len(art.SNOW_BANKS))
                off = side * (lv.width_at(d) / 2 + 1.6)
                origin, yaw = road.beside(d, off), road.yaw_at(d)
                heaps = [from_frame(origin, yaw, (0, 0, i * art.BANK_SPACING + shift))
                         for i, (shift, _) in enumerate(art.SNOW_BANKS[look])]
                if all(0.6 < room.off_road(h[0], h[2]) < 3.5 and room.clear(h[0], h[2], 0.6) for h in heaps):
                    add("Banks", lambda n: dict(snow_banks(n, spot(origin), look), rotation=[0, round(yaw, 1), 0]))
    # Hills, or snowy mountains, far off on both sides.
    for i, d in enumerate(along(road, 140)):
        for side in (-1, 1):
            if snow:
                h = r.randrange(len(art.MOUNTAIN_HEIGHTS))
                radius = art.MOUNTAIN_HEIGHTS[h] * 0.8
            else:
                h = r.randrange(len(art.HILLS))
                radius = art.HILLS[h][0] * 0.6
            p = road.beside(d, side * (radius + r.uniform(90, 160)))
            if room.off_road(p[0], p[2], radius + 100) >= radius + 60 and not room.in_river(p[0], p[2], radius):
                if snow:
                    add("Mountain", lambda n: mountain(n, spot(p), h))
                else:
                    add("Hill", lambda n: hill(n, spot(p), h))
    return out
