"""The route level's geometry: the hanging bridge's chain, the stretches a river cuts, and the banks and
hinges that hold the bridge."""
import math
import unittest

from scenegen.route import level as lv


def plank_ends(planks, seg):
    """Each plank's near and far end (y, z) from its centre and pitch."""
    ends = []
    for y, z, pitch in planks:
        dy, dz = -math.sin(math.radians(pitch)) * seg / 2, math.cos(math.radians(pitch)) * seg / 2
        ends.append(((y - dy, z - dz), (y + dy, z + dz)))
    return ends


class HangingChainTest(unittest.TestCase):
    CASES = [(10, 2.0, 0.4), (30, 2.0, 0.4), (4, 1.0, 0.1), (7, 1.5, 0.3), (2, 3.0, 0.5)]

    def test_planks_join_end_to_end_from_bank_to_bank(self):
        for count, seg, sag in self.CASES:
            with self.subTest(count=count, seg=seg, sag=sag):
                planks, span = lv.hanging_chain(count, seg, sag)
                self.assertEqual(len(planks), count)
                ends = plank_ends(planks, seg)
                for (y, z), want in ((ends[0][0], (0, 0)), (ends[-1][1], (0, span))):
                    self.assertAlmostEqual(y, want[0], places=6)
                    self.assertAlmostEqual(z, want[1], places=6)
                for (_, far), (near, _) in zip(ends, ends[1:]):
                    self.assertAlmostEqual(far[0], near[0], places=6)
                    self.assertAlmostEqual(far[1], near[1], places=6)

    def test_it_hangs_slack_by_its_sag_and_symmetric(self):
        for count, seg, sag in self.CASES:
            with self.subTest(count=count, seg=seg, sag=sag):
                planks, span = lv.hanging_chain(count, seg, sag)
                # Slack: the planks are longer than the gap they cross, but not by more than the sag allows.
                self.assertLess(span, count * seg)
                self.assertGreater(span, count * seg - 4 * sag)
                joints = [near for near, _ in plank_ends(planks, seg)] + [plank_ends(planks, seg)[-1][1]]
                lowest = min(y for y, _ in joints)
                self.assertGreaterEqual(lowest, -sag - 1e-9)
                if count % 2 == 0:  # a joint at the middle of the arc, at its lowest
                    self.assertAlmostEqual(joints[count // 2][0], -sag, places=6)
                for i in range(count):
                    a, b = planks[i], planks[count - 1 - i]
                    self.assertAlmostEqual(a[0], b[0], places=6)
                    self.assertAlmostEqual(a[1] + b[1], span, places=6)
                    self.assertAlmostEqual(a[2], -b[2], places=6)
                self.assertGreater(planks[0][2], 0)  # the near end dips down into the river


class StretchesTest(unittest.TestCase):
    def test_a_river_cuts_the_strip_in_two_around_its_gap(self):
        cases = [
            (None, [("", -100, 700)]),
            ((400, 421.5), [("", -100, 400), ("Far", 421.5, 700)]),
        ]
        for gap, want in cases:
            with self.subTest(gap=gap):
                self.assertEqual(lv.stretches(-100, 700, gap), want)

    def test_the_gap_is_the_span_of_the_bridge_over_it(self):
        self.assertIsNone(lv.river_gap(None))
        for bridge in [(10, "a", "b", 400), (30, "a", "b", 420)]:
            with self.subTest(bridge=bridge):
                _, span = lv.hanging_chain(bridge[0], lv.SEGMENT, lv.BRIDGE_SAG)
                near, far = lv.river_gap(bridge)
                self.assertEqual(near, bridge[3])
                self.assertAlmostEqual(far - near, span, places=3)


def child(o, name):
    return next(c for c in o["children"] if c["name"] == name)


class BridgeLevelTest(unittest.TestCase):
    def test_the_banks_end_where_the_bridge_is_hinged_and_the_road_stops_at_the_river(self):
        bridge = (10, "in", "out", 400)
        level = lv.level("city", 1, bridge)
        near, far = lv.river_gap(bridge)
        ground, ground_far = child(level, "Ground"), child(level, "GroundFar")
        for o, z0, z1 in ((ground, -50, near), (ground_far, far, lv.level_length(1) + 50)):
            self.assertAlmostEqual(o["position"][2] - o["body"]["size"][2] / 2, z0, places=6)
            self.assertAlmostEqual(o["position"][2] + o["body"]["size"][2] / 2, z1, places=6)
        road, road_far = child(level, "Road"), child(level, "RoadFar")
        self.assertAlmostEqual(road["position"][2] + road["visual"]["size"][2] / 2, near, places=6)
        self.assertAlmostEqual(road_far["position"][2] - road_far["visual"]["size"][2] / 2, far, places=6)
        segments = child(level, "Bridge")["children"]
        self.assertEqual(len(segments), 10)
        self.assertEqual([j["to"] for j in segments[0]["body"]["joints"]], ["Levels/Level1/Ground"])
        self.assertEqual([j["to"] for j in segments[5]["body"]["joints"]], ["Levels/Level1/Bridge/Segment4"])
        self.assertEqual([j["to"] for j in segments[-1]["body"]["joints"]],
                         ["Levels/Level1/Bridge/Segment8", "Levels/Level1/GroundFar"])

    def test_a_level_without_a_river_has_one_bank_and_no_bridge(self):
        names = [c["name"] for c in lv.level("snow", 2, None)["children"]]
        self.assertIn("Road", names)
        for name in ("GroundFar", "RoadFar", "Bridge", "BridgeBefore", "River"):
            self.assertNotIn(name, names)


if __name__ == "__main__":
    unittest.main()
