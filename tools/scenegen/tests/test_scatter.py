"""Scenery placement: off the road, off the stretches kept clear, and the same for the same seed."""
import random
import re
import unittest

from scenegen import art
from scenegen.nodes import PREFAB
from scenegen.route import level as lv
from scenegen.route.modes import Mode
from scenegen.scatter import kept_clear, scenery

ROAD_HALF = 4.0   # half the 8 m road
VERGE = 1.4       # the verge beside it


class KeptClearTest(unittest.TestCase):
    def test_a_stretch_keeps_its_side_or_both(self):
        keep = [(100, 120, 1), (200, 230, 0), (-20, 20, -1)]
        cases = [
            (110, 9, True), (110, -9, False),   # the stop's side only
            (100, 9, True), (120.0, 9, True), (99.9, 9, False), (120.1, 9, False),  # its ends belong to it
            (215, 9, True), (215, -9, True),    # both sides
            (0, -9, True), (0, 9, False),
            (500, 9, False),
        ]
        for z, x, want in cases:
            with self.subTest(z=z, x=x):
                self.assertEqual(kept_clear(z, x, keep), want)


class SceneryPlacementTest(unittest.TestCase):
    def levels(self):
        for mode in ("city", "snow"):
            bridges = Mode(mode).bridges
            for k in range(lv.LEVELS):
                keep = lv.keep_clear_of(k, bridges.get(k))
                yield mode, k, keep, scenery(mode, lv.level_length(k), keep, seed=1000 * (mode == "snow") + k)

    def test_nothing_stands_on_the_road_and_only_lamps_and_snow_banks_on_the_verge(self):
        for mode, k, _, pieces in self.levels():
            with self.subTest(mode=mode, level=k):
                self.assertGreater(len(pieces), 100)
                for p in pieces:
                    x = abs(p["position"][0])
                    if p["name"].startswith(("Lamp", "Bank")):
                        self.assertGreater(x, ROAD_HALF, p["name"])
                    else:
                        self.assertGreater(x, ROAD_HALF + VERGE, p["name"])

    def test_the_stops_ford_start_and_river_stay_clear_near_the_road(self):
        for mode, k, keep, pieces in self.levels():
            with self.subTest(mode=mode, level=k):
                for p in pieces:
                    x, _, z = p["position"]
                    near = p["name"].startswith("Rock") or (p["name"].startswith("Tree") and abs(x) < 20)
                    if near:
                        self.assertFalse(kept_clear(z, x, keep), f"{p['name']} at {p['position']}")

    def test_each_piece_is_one_of_a_few_looks_and_every_look_is_used(self):
        # kind: how many looks its tables give (the detail levels aside)
        looks = {"Tree": len(art.TREE_HEIGHTS) * len(art.LEAF_GREENS), "Fir": len(art.TREE_HEIGHTS) * len(art.FIR_GREENS),
                 "SnowFir": len(art.TREE_HEIGHTS) * len(art.FIR_GREENS),
                 "Rock": len(art.ROCK_SIZES) * len(art.ROCK_GREYS), "SnowRock": len(art.ROCK_SIZES) * len(art.ROCK_GREYS),
                 "House": len(art.HOUSES), "Cabin": len(art.CABINS), "SnowBanks": len(art.SNOW_BANKS),
                 "Hill": len(art.HILLS), "Mountain": len(art.MOUNTAIN_HEIGHTS), "StreetLampLeft": 1}
        used = {}
        for mode, k, _, pieces in self.levels():
            for p in pieces:
                self.assertIn(PREFAB, p, p["name"])
                kind, look = re.fullmatch(r"([A-Za-z]+)(\d*)(?:-\d)?", p[PREFAB][0]).groups()
                used.setdefault(kind, set()).add(look)
        self.assertEqual(set(used), set(looks))
        for kind, n in looks.items():
            with self.subTest(kind):
                self.assertEqual(len(used[kind]), n, sorted(used[kind]))

    def test_a_seed_gives_the_same_scenery_whatever_the_shared_generator_did(self):
        keep = lv.keep_clear_of(2, None)
        random.seed(1)
        first = scenery("city", 840, keep, seed=7)
        random.seed(2)
        random.random()
        self.assertEqual(scenery("city", 840, keep, seed=7), first)
        self.assertNotEqual(scenery("city", 840, keep, seed=8), first)


if __name__ == "__main__":
    unittest.main()
