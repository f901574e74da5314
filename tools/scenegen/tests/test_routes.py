"""The level table: a row's road made a smooth centreline through its control points, and the rows
refused at generation with the file, the place and the reason."""
import copy
import json
import math
import unittest

from scenegen import tables
from scenegen.route import routes
from scenegen.route.centreline import Centreline, turn

BUSES = tables.load()
WHERE = "config/routes.json: city[0]"


def row(**change):
    """A small good row: a road some 400 m long bending gently right, a ford, no bridge."""
    r = {
        "points": [[0, 0, 0], [0, 80, 0], [10, 160, 1], [30, 240, 2], [30, 320, 2], [30, 400, 2]],
        "stretches": [{"from": 0, "width": 8, "surface": "asphalt"}, {"from": 120, "width": 7, "surface": "dirt"}],
        "markers": {"start": 12, "pick": 60, "checkpoints": [100, 200, 260], "mud": 150, "ford": 230, "drop": 370},
        "rivers": [{"crossing": "ford", "width": 12, "depth": 0.6}],
        "terrain": {"seed": 1, "relief": 10, "scale": 300, "look": "grass"},
        "scenery": {"theme": "forest", "seed": 3},
    }
    r.update(change)
    return r


def bridge_row(points=None):
    """A straight road with a 10-plank bridge at 200 m."""
    r = row(points=points or [[0, 0, 0], [0, 100, 0], [0, 200, 0], [0, 300, 0], [0, 400, 0]])
    r["markers"] = dict(r["markers"], checkpoints=[100, 140, 180], mud=120, ford=160, bridge=200)
    r["rivers"] = [{"crossing": "bridge", "width": 14, "depth": 7}, {"crossing": "ford", "width": 12, "depth": 0.6}]
    return r


def with_bus(drive):
    """The bus table with one more bus of its own drive block."""
    t = copy.deepcopy(BUSES)
    t["buses"].append(dict(t["buses"][0], name="Slow", drive=dict(t["drive"], **drive)))
    return t


def steep(rise, mud=200):
    """The good row climbing `rise` metres over the 80 m from its second point to its third, its mud
    past the climb unless said."""
    r = row()
    r["points"] = [[0, 0, 0], [0, 80, 0], [10, 160, rise], [30, 240, rise], [30, 320, rise], [30, 400, rise]]
    r["markers"] = dict(r["markers"], mud=mud, checkpoints=[100, 215 if mud > 150 else 200, 260])
    return r


class BadRowTest(unittest.TestCase):
    # (what is wrong, the row, the bus table, the level's bridge planks, the place, words of the reason)
    CASES = [
        ("crosses itself", row(points=[[0, 0, 0], [0, 150, 0], [60, 200, 0], [110, 150, 0], [60, 100, 0],
                                       [-40, 120, 0], [-60, 300, 0]]),
         BUSES, None, ".points", "crosses or runs into itself"),
        ("a marker past the end", row(markers=dict(row()["markers"], drop=430)), BUSES, None, ".markers.drop",
         "past the route's end"),
        ("the drop-off too near the end", row(markers=dict(row()["markers"], drop=401)), BUSES, None, ".markers.drop",
         "past the route's end"),
        ("too steep for the buses", steep(14), BUSES, None, ".points", "steeper than the weakest bus"),
        ("too steep for the weakest bus only", steep(5), with_bus({"acceleration": 0.9}), None, ".points",
         "steeper than the weakest bus"),
        ("a bend too tight", row(points=[[0, 0, 0], [0, 150, 0], [10, 160, 0], [20, 150, 0], [20, 0, 0]],
                                 markers=dict(row()["markers"], drop=300)),
         BUSES, None, ".points", "tighter than the widest turning circle"),
        ("a bend too tight for the widest bus only", row(), with_bus({"turningCircle": 300}), None, ".points",
         "tighter than the widest turning circle"),
        ("markers out of order", row(markers=dict(row()["markers"], checkpoints=[100, 140, 260])), BUSES, None,
         ".markers.checkpoints[1]", "must come after mud"),
        ("mud on a climb", steep(4.5, mud=150), BUSES, None, ".markers.mud", "climbs in mud"),
        ("a river that meets the road again",
         row(sideRoads=[{"points": [[150, 180, 2], [150, 300, 2]], "width": 7, "surface": "gravel"}]), BUSES, None,
         ".rivers[0]", "meets the road again, side road 0"),
        ("no river at the ford", row(rivers=[]), BUSES, None, ".rivers", "no river at the ford"),
        ("a bridge off the straight", bridge_row([[0, 0, 0], [0, 100, 0], [15, 200, 0], [0, 300, 0], [0, 400, 0]]),
         BUSES, 10, ".markers.bridge", "not on a straight stretch"),
        ("a bridge not level", bridge_row([[0, 0, 0], [0, 100, 0], [0, 190, 0], [0, 230, 2.5], [0, 400, 2.5]]),
         BUSES, 10, ".markers.bridge", "not level"),
        ("a bridge on a level without one", bridge_row(), BUSES, None, ".markers", "has a bridge on a level without one"),
        ("a river wider than the bridge", dict(bridge_row(), rivers=[{"crossing": "bridge", "width": 30, "depth": 7},
                                                                      {"crossing": "ford", "width": 12, "depth": 0.6}]),
         BUSES, 10, ".rivers[0].width", "narrower than the bridge's span"),
        ("an unknown key", dict(row(), colour="red"), BUSES, None, ".colour", "is not one of the keys"),
        ("an unknown surface", row(stretches=[{"from": 0, "width": 8, "surface": "lava"}]), BUSES, None,
         ".stretches[0].surface", "must be one of"),
        ("a stretch past the end", row(stretches=[{"from": 0, "width": 8, "surface": "dirt"},
                                                  {"from": 900, "width": 8, "surface": "gravel"}]),
         BUSES, None, ".stretches[1].from", "past the road's end"),
        ("a control point that is not one", row(points=[[0, 0, 0], [0, 80], [0, 160, 0]]), BUSES, None,
         ".points[1]", "must be [x, z, y]"),
        ("a width that is text", row(stretches=[{"from": 0, "width": "8", "surface": "dirt"}]), BUSES, None,
         ".stretches[0].width", "must be a number"),
        ("traffic too dense", dict(row(), traffic={"perKm": 31, "speed": 10}), BUSES, None, ".traffic.perKm",
         "outside 0..30"),
        ("traffic without its speed", dict(row(), traffic={"perKm": 5}), BUSES, None, ".traffic", "has no \"speed\""),
        ("a traffic seed that is not whole", dict(row(), traffic={"perKm": 5, "speed": 10, "seed": 1.5}), BUSES, None,
         ".traffic.seed", "a whole number"),
    ]

    def test_each_bad_row_is_refused_with_its_place_and_reason(self):
        for what, r, buses, planks, place, reason in self.CASES:
            with self.subTest(what):
                with self.assertRaises(routes.RouteError) as e:
                    routes.expand(r, WHERE, buses, planks)
                message = str(e.exception)
                self.assertTrue(message.startswith(f"{WHERE}{place}: "), message)
                self.assertIn(reason, message)

    def test_the_good_rows_pass(self):
        for what, r, planks in (("the small row", row(), None), ("the bridge row", bridge_row(), 10)):
            with self.subTest(what):
                lv = routes.expand(r, WHERE, BUSES, planks)
                self.assertAlmostEqual(lv.road.length, 410, delta=15)
        # The climb that the weakest bus is refused is let through with the table's own buses.
        routes.expand(steep(5), WHERE, BUSES)

    def test_the_file_is_named_in_a_refused_table(self):
        cases = [("{", "config/routes.json: line 1"), ('{"city": [], "snow": []}', "config/routes.json: city: must list 5"),
                 ('{"town": []}', "config/routes.json: town: is not a mode")]
        for text, want in cases:
            with self.subTest(text):
                with self.assertRaises(routes.RouteError) as e:
                    routes.load(BUSES, {"city": {}, "snow": {}}, text=text)
                self.assertTrue(str(e.exception).startswith(want), str(e.exception))


class LimitsTest(unittest.TestCase):
    def test_the_grade_and_bend_come_from_the_weakest_and_widest_bus(self):
        drive = BUSES["drive"]
        grade, radius = routes.limits(BUSES)
        # Stalls where g sin(a) = acceleration; half of that grade is given.
        self.assertAlmostEqual(grade, math.tan(math.asin(drive["acceleration"] / 9.81)) / 2, places=6)
        self.assertEqual(radius, drive["turningCircle"] / 2 + routes.BEND_MARGIN)
        weak, _ = routes.limits(with_bus({"acceleration": drive["acceleration"] / 2}))
        self.assertLess(weak, grade)
        _, wide = routes.limits(with_bus({"turningCircle": drive["turningCircle"] + 10}))
        self.assertEqual(wide, radius + 5)
        # So strong a bus would spin its wheels before it stalled: the grip limits it.
        strong, _ = routes.limits({"buses": [{"drive": dict(drive, acceleration=9)}]})
        self.assertAlmostEqual(strong, routes.GRIP * routes.DRIVEN_SHARE * routes.CLIMB_MARGIN, places=6)


class CentrelineTest(unittest.TestCase):
    def test_it_passes_through_the_control_points_sampled_a_few_metres_apart(self):
        control = [(0, 0, 0), (0, 60, 1), (40, 120, 3), (100, 130, 3), (160, 200, 3)]
        c = Centreline(control)
        for (x, z, _), d in zip(control, c.control):
            p = c.at(d)
            self.assertAlmostEqual(p[0], x, delta=0.05)
            self.assertAlmostEqual(p[2], z, delta=0.05)
        gaps = [math.dist((a[0], a[2]), (b[0], b[2])) for a, b in zip(c.points, c.points[1:])]
        self.assertLessEqual(max(gaps), 3.2)
        self.assertGreaterEqual(min(gaps), 2.8)

    def test_four_points_in_a_line_make_the_middle_span_straight_and_level(self):
        c = Centreline([(0, 0, 2), (0, 40, 2), (0, 80, 2), (0, 120, 2), (30, 160, 2)])
        for d in range(40, 62, 3):
            self.assertAlmostEqual(c.at(d)[0], 0, places=6)
            self.assertAlmostEqual(c.at(d)[1], 2, places=6)
            self.assertAlmostEqual(c.bank[c.index(d)], 0, places=6)

    def test_a_ring_of_points_is_a_circle_of_its_radius_turning_right_and_banked_into_it(self):
        radius = 30
        # From the origin heading +z round a centre on its right, (radius, 0).
        c = Centreline([(radius - radius * math.cos(math.radians(a)), radius * math.sin(math.radians(a)), 0)
                        for a in range(0, 360, 20)], loop=True)
        self.assertAlmostEqual(c.length, 2 * math.pi * radius, delta=0.5)
        self.assertAlmostEqual(c.total_turning(), 360, delta=8)
        self.assertGreater(sum(turn(a, b) for a, b in zip(c.yaw, c.yaw[1:])), 0)
        for k, b in zip(c.curvature, c.bank):
            self.assertAlmostEqual(k, 1 / radius, delta=0.002)
            self.assertGreater(b, 0)

    def test_heights_change_gently_but_keep_a_level_stretch_and_the_ends(self):
        c = Centreline([(0, 0, 0), (0, 50, 0), (0, 100, 5), (0, 200, 5), (0, 300, 5)])
        grades = [c.grade_at(d) for d in range(0, 299, 3)]
        self.assertLessEqual(max(grades), 5 / 50 + 1e-9)
        # Rounded off: the grade changes by a little from one sample to the next.
        self.assertLess(max(abs(a - b) for a, b in zip(grades, grades[1:])), 0.01)
        self.assertAlmostEqual(c.at(0)[1], 0, places=6)
        self.assertAlmostEqual(c.at(c.length)[1], 5, places=6)
        for d in range(130, 280, 10):
            self.assertAlmostEqual(c.at(d)[1], 5, places=6)


if __name__ == "__main__":
    unittest.main()
