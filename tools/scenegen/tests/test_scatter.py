"""Scenery placement: clear of every road's whole centreline and of the rivers, on the ground, and the
same for the same seed."""
import random
import re
import unittest

from scenegen import art
from scenegen.nodes import PREFAB
from scenegen.route.centreline import Centreline
from scenegen.route.level import keep_clear, Placer
from scenegen.scatter import Clearance, level_clearance, scenery
from scenegen.tests.test_level import TABLE, child, levels
from scenegen.route.scene import level_table


class ClearanceTest(unittest.TestCase):
    def test_distances_are_to_the_whole_roads_and_rivers_not_their_samples(self):
        main = Centreline([(0, 0, 0), (0, 100, 0), (0, 200, 0)], step=6)
        # A side road with samples 40 m apart: the middle of a span is as much road as its ends.
        side = Centreline([(0, 100, 0), (80, 100, 0), (160, 100, 0)], step=40, smoothing=0)
        room = Clearance([(main, lambda _: 8), (side, lambda _: 6)], rivers=[(0, 150, 0, 1, 5)], spots=[(-30, 30, 5)])
        cases = [  # x, z, margin, clear
            (0, 50, 1, False),        # on the road
            (4.5, 50, 1, False),      # on the verge beside it
            (6, 50, 1, True),
            (60, 103.5, 1, False),    # beside the side road between its samples
            (60, 105, 1, True),
            (20, 148, 1, False),      # in the river, away from the road
            (20, 160, 3, True),
            (-30, 33, 1, False),      # in a spot kept clear
            (-30, 40, 1, True),
        ]
        for x, z, margin, want in cases:
            with self.subTest(x=x, z=z):
                self.assertEqual(room.clear(x, z, margin), want)


# What each kind keeps to: metres from its middle to the nearest road's edge.
EDGE = {"Lamp": 0.5, "Banks": 0.5, "Pavement": 0.5, "House": 4.0, "Tree": 3.4, "Rock": 1.4, "Hill": 60, "Mountain": 60}


class SceneryPlacementTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.levels = list(levels())

    def test_nothing_stands_on_a_road_or_in_a_river_and_all_of_it_on_the_ground(self):
        for mode, k, row, level, _ in self.levels:
            room = level_clearance(row, [])
            pieces = child(level, "Scenery")["children"]
            with self.subTest(mode=mode, level=k):
                self.assertGreater(len(pieces), 200)
                for p in pieces:
                    kind = re.match(r"[A-Za-z]+", p["name"]).group()
                    x, _, z = p["position"]
                    self.assertTrue(p["onGround"], p["name"])
                    self.assertGreater(room.off_road(x, z, 200), EDGE[kind], f"{p['name']} at {p['position']}")
                    self.assertFalse(room.in_river(x, z, 0), f"{p['name']} at {p['position']}")

    def test_the_stops_start_and_ford_stay_clear(self):
        for mode, k, row, level, _ in self.levels:
            spots = keep_clear(row, Placer(row))
            with self.subTest(mode=mode, level=k):
                for p in child(level, "Scenery")["children"]:
                    x, _, z = p["position"]
                    for sx, sz, r in spots:
                        self.assertGreater((x - sx) ** 2 + (z - sz) ** 2, r * r, f"{p['name']} at {p['position']}")

    def test_the_town_has_its_houses_pavements_and_streets(self):
        _, _, row, level, _ = self.levels[0]
        names = [re.match(r"[A-Za-z]+", p["name"]).group() for p in child(level, "Scenery")["children"]]
        self.assertEqual(row.scenery["theme"], "town")
        self.assertGreater(names.count("House"), 40)
        self.assertGreater(names.count("Pavement"), 100)
        self.assertGreaterEqual(len(child(level, "Route")["route"]["sideRoads"]), 3)

    def test_each_piece_is_one_of_a_few_looks_and_every_look_is_used(self):
        # kind: how many looks its tables give (the detail levels aside)
        looks = {"Tree": len(art.TREE_HEIGHTS) * len(art.LEAF_GREENS), "Fir": len(art.TREE_HEIGHTS) * len(art.FIR_GREENS),
                 "SnowFir": len(art.TREE_HEIGHTS) * len(art.FIR_GREENS),
                 "Rock": len(art.ROCK_SIZES) * len(art.ROCK_GREYS), "SnowRock": len(art.ROCK_SIZES) * len(art.ROCK_GREYS),
                 "House": len(art.HOUSES), "Cabin": len(art.CABINS), "SnowBanks": len(art.SNOW_BANKS),
                 "Hill": len(art.HILLS), "Mountain": len(art.MOUNTAIN_HEIGHTS), "StreetLampLeft": 1, "StreetLampLeftLit": 1, "Pavement": 1}
        used = {}
        for mode, k, _, level, _ in self.levels:
            for p in child(level, "Scenery")["children"]:
                self.assertIn(PREFAB, p, p["name"])
                kind, look = re.fullmatch(r"([A-Za-z]+)(\d*)(?:-\d)?", p[PREFAB][0]).groups()
                used.setdefault(kind, set()).add(look)
        self.assertEqual(set(used), set(looks))
        for kind, n in looks.items():
            with self.subTest(kind):
                self.assertEqual(len(used[kind]), n, sorted(used[kind]))

    def test_the_lamps_glow_in_the_evening_levels_only(self):
        lit_levels = set()
        for mode, k, row, level, _ in self.levels:
            lamps = [p for p in child(level, "Scenery")["children"] if p[PREFAB][0].startswith("StreetLamp")]
            with self.subTest(mode=mode, level=k):
                lit = {p[PREFAB][0].endswith("Lit") for p in lamps}
                self.assertLessEqual(lit, {row.time_of_day == "evening"})
                if True in lit:
                    lit_levels.add((mode, k))
                    light = next(c for c in lamps[0]["children"] if c["name"] == "Light")
                    self.assertEqual(light["visual"].get("glow"), 1)
        self.assertTrue(lit_levels, "no evening level has lamps")

    def test_a_seed_gives_the_same_scenery_whatever_the_shared_generator_did(self):
        row = level_table(TABLE)["city"][2]
        spots = keep_clear(row, Placer(row))
        random.seed(1)
        first = scenery("city", row, spots)
        random.seed(2)
        random.random()
        self.assertEqual(scenery("city", row, spots), first)
        row.scenery = dict(row.scenery, seed=row.scenery["seed"] + 1)
        try:
            self.assertNotEqual(scenery("city", row, spots), first)
        finally:
            row.scenery = dict(row.scenery, seed=row.scenery["seed"] - 1)


if __name__ == "__main__":
    unittest.main()
