"""The route level's geometry: the hanging bridge's chain, the banks and hinges that hold it across its
river, and every marker, stop and pose of the ten levels on their roads, turned along them."""
import math
import unittest

from scenegen import tables
from scenegen.route import level as lv
from scenegen.route.centreline import from_frame, to_frame, turn
from scenegen.route.modes import Mode
from scenegen.route.scene import level_table, scene

TABLE = tables.load()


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


def child(o, name):
    return next(c for c in o["children"] if c["name"] == name)


_LEVELS = []


def levels():
    """(mode, k, the expanded row, the level object, the scene's objects by name) of every level, made
    once for all the tests (read them, do not change them)."""
    if not _LEVELS:
        table = level_table(TABLE)
        for mode in ("city", "snow"):
            objects = {o["name"]: o for o in scene(mode, TABLE)["objects"]}
            _LEVELS.extend((mode, k, row, objects["Levels"]["children"][k], objects)
                           for k, row in enumerate(table[mode]))
    return list(_LEVELS)


def plank_world_ends(bridge, plank):
    """The near and far ends of a plank's top middle line in level coordinates."""
    origin, yaw = bridge["position"], bridge["rotation"][1]
    y, z = plank["position"][1], plank["position"][2]
    pitch = math.radians(plank["rotation"][0])
    dy, dz = -math.sin(pitch) * lv.SEGMENT / 2, math.cos(pitch) * lv.SEGMENT / 2
    return [from_frame(origin, yaw, (0, y + sy * dy + lv.PLANK[1] / 2, z + sy * dz)) for sy in (-1, 1)]


class BridgeLevelTest(unittest.TestCase):
    def test_the_planks_span_the_gap_along_the_road_hinged_to_the_bank_blocks(self):
        seen = 0
        for mode, k, row, level, _ in levels():
            planks = Mode(mode).bridges.get(k)
            names = [c["name"] for c in level["children"]]
            if not planks:
                for name in ("Ground", "GroundFar", "Bridge", "BridgeBefore", "BridgeAfter"):
                    self.assertNotIn(name, names, f"{mode}[{k}]")
                continue
            seen += 1
            with self.subTest(mode=mode, level=k):
                river = next(r for r in child(level, "Route")["route"]["rivers"] if r.get("bridge"))
                a, b = river["gap"]
                bridge = child(level, "Bridge")
                segments = bridge["children"]
                self.assertEqual(len(segments), planks[0])
                near, far = plank_world_ends(bridge, segments[0])[0], plank_world_ends(bridge, segments[-1])[1]
                for end, d in ((near, a), (far, b)):
                    want = row.road.at(d)
                    for got, w in zip(end, want):
                        self.assertAlmostEqual(got, w, delta=0.02)
                self.assertAlmostEqual(turn(bridge["rotation"][1], row.road.yaw_at((a + b) / 2)), 0, delta=0.3)
                # The bank blocks end at the gap, their tops level with the road.
                for name, d, side in (("Ground", a, 1), ("GroundFar", b, -1)):
                    block = child(level, name)
                    size = block["body"]["size"]
                    self.assertEqual(block["body"]["mass"], 0)
                    face = from_frame(block["position"], block["rotation"][1], (0, size[1] / 2, side * size[2] / 2))
                    for got, w in zip(face, row.road.at(d)):
                        self.assertAlmostEqual(got, w, delta=0.02)
                base = f"Levels/Level{k}/"
                self.assertEqual([j["to"] for j in segments[0]["body"]["joints"]], [base + "Ground"])
                self.assertEqual([j["to"] for j in segments[1]["body"]["joints"]], [base + "Bridge/Segment0"])
                self.assertEqual([j["to"] for j in segments[-1]["body"]["joints"]],
                                 [base + f"Bridge/Segment{planks[0] - 2}", base + "GroundFar"])
                before, after = child(level, "BridgeBefore"), child(level, "BridgeAfter")
                self.assertEqual((before["tag"], after["tag"]), planks[1:])
        self.assertEqual(seen, 4)


# The markers on the road: (object, distance along the road from its marker, metres above the road).
ON_ROAD = [("BusStart", "start", 0.02), ("PickMarker", "pick", 1.5), ("DropMarker", "drop", 1.5),
           ("Checkpoint0", "checkpoint0", 2), ("Checkpoint1", "checkpoint1", 2), ("Checkpoint2", "checkpoint2", 2),
           ("MudZone", "mud", 0.5), ("WaterZone", "ford", 0.3)]


class PlacesTest(unittest.TestCase):
    def test_markers_stand_on_the_road_at_their_distance_facing_along_it(self):
        for mode, k, row, level, _ in levels():
            for name, mark, up in ON_ROAD:
                with self.subTest(mode=mode, level=k, marker=name):
                    o = child(level, name)
                    d = row.markers[mark]
                    x, y, z = row.road.at(d)
                    self.assertLess(math.hypot(o["position"][0] - x, o["position"][2] - z), 0.02)
                    self.assertAlmostEqual(o["position"][1], y + up, delta=0.02)
                    self.assertAlmostEqual(turn(o["rotation"][1], row.road.yaw_at(d)), 0, delta=0.02)
                    if "trigger" in o:
                        self.assertIn("tag", o)

    def test_each_level_sounds_of_its_land_wind_over_snow_birds_elsewhere(self):
        seen = set()
        for mode, k, row, level, _ in levels():
            with self.subTest(mode=mode, level=k):
                sound = child(level, "Ambient")["sound"]
                want = "ambient_wind" if row.terrain["look"] == "snow" else "ambient_birds"
                self.assertEqual(sound["clip"], want)
                self.assertTrue(sound["loop"] and sound["playOnAwake"])
                seen.add(want)
        self.assertEqual(seen, {"ambient_wind", "ambient_birds"})

    def test_stops_stand_beside_the_road_on_its_right_with_their_passengers(self):
        for mode, k, row, level, _ in levels():
            for name, mark in (("PickStop", "pick"), ("DropStop", "drop"), ("Passengers", "pick")):
                with self.subTest(mode=mode, level=k, stop=name):
                    o = child(level, name)
                    self.assertTrue(o["onGround"])
                    d = row.markers[mark]
                    local = to_frame(row.road.at(d), row.road.yaw_at(d), o["position"])
                    self.assertAlmostEqual(local[0], row.width_at(d) / 2 + lv.STOP_SIDE, delta=0.05)
                    self.assertLess(abs(local[2]), 1)
                    self.assertAlmostEqual(turn(o["rotation"][1], row.road.yaw_at(d)), 0, delta=0.02)

    def test_the_bus_and_the_driver_start_and_stop_on_the_road_facing_along_it(self):
        for mode, k, row, _, objects in levels():
            fields = objects["LevelController"]["components"][0]["fields"]
            for pose_list, mark, back in (("startposition", "start", 0), ("pickposition", "pick", 6),
                                          ("Dropposition", "drop", 6)):
                with self.subTest(mode=mode, level=k, pose=pose_list):
                    p = fields[pose_list][k]
                    d = row.markers[mark] - back
                    local = to_frame(row.road.at(d), row.road.yaw_at(d), p["position"])
                    self.assertLess(math.hypot(local[0], local[2]), 0.02)
                    self.assertGreater(local[1], 1.5)
                    self.assertAlmostEqual(turn(p["rotation"][1], row.road.yaw_at(d)), 0, delta=0.02)
            with self.subTest(mode=mode, level=k, pose="on foot"):
                p = fields["Thiredpersonposition"][k]
                d = row.markers["start"]
                local = to_frame(row.road.at(d), row.road.yaw_at(d), p["position"])
                # Left of the bus, off the road, turned to face it.
                self.assertLess(local[0], -row.width_at(d) / 2)
                self.assertAlmostEqual(turn(p["rotation"][1], row.road.yaw_at(d) + 90), 0, delta=0.02)


def canvas_part(objects, *names):
    o = objects["Canvas"]
    for name in names:
        o = child(o, name)
    return o


class CutsceneTest(unittest.TestCase):
    def world_keys(self, level, camera):
        """The camera's keys (position, look) in level coordinates, relative ones through their object."""
        out = []
        anchor = None
        if "relativeTo" in camera:
            name = camera["relativeTo"].split("/")[-1]
            anchor = next(c for c in level["children"] if c.get("name", c.get("instance", "").split("/")[-1][:-5]) == name)
        for key in camera["path"]:
            pts = [key["position"], key["lookAt"]]
            if anchor:
                # Relative to the object's place and yaw; heights from its place on the ground (the road's).
                pts = [from_frame(anchor["position"], anchor["rotation"][1], p) for p in pts]
            out.append(pts)
        return out

    def test_the_cameras_and_people_of_each_cut_scene_are_at_its_stop(self):
        for mode, k, row, level, objects in levels():
            fields = objects["LevelController"]["components"][0]["fields"]
            for panel, name, pose_list, mark, people in (("PickCutscenes", f"Pick{k}", "pickposition", "pick", "Boarding"),
                                                         ("DropCutscenes", f"Drop{k}", "Dropposition", "drop", "Arriving"),
                                                         ("Intro", f"Intro{k}", "startposition", "start", None)):
                with self.subTest(mode=mode, level=k, cut=name):
                    cut = canvas_part(objects, panel, name)
                    pose = fields[pose_list][k]
                    yaw = pose["rotation"][1]
                    bus = pose["position"]
                    for position, look in self.world_keys(level, cut["camera"]):
                        here = to_frame(bus, yaw, position)
                        # Within 50 m of the bus where it stands, a few metres over the road.
                        self.assertLess(math.hypot(here[0], here[2]), 50)
                        self.assertLess(abs(to_frame(bus, yaw, look)[0]), 8)
                    if people:
                        group = child(cut, people)
                        self.assertLess(math.hypot(group["position"][0] - bus[0], group["position"][2] - bus[2]), 0.05)
                        self.assertAlmostEqual(turn(group["rotation"][1], yaw), 0, delta=0.05)


class DifficultyTest(unittest.TestCase):
    def test_the_levels_grow_longer_and_harder_within_the_bounds(self):
        table = level_table(TABLE)
        for mode, rows in table.items():
            with self.subTest(mode):
                lengths = [r.road.length for r in rows]
                turning = [r.road.total_turning() for r in rows]
                elevation = [max(r.road.heights()) - min(r.road.heights()) for r in rows]
                self.assertEqual(lengths, sorted(lengths))
                self.assertGreaterEqual(lengths[0], 600)
                self.assertLessEqual(lengths[-1], 2500)
                self.assertEqual(elevation, sorted(elevation))
                self.assertGreaterEqual(turning[0], 180)
                self.assertGreaterEqual(turning[-1], 720)
                self.assertGreaterEqual(elevation[0], 5)
                self.assertGreaterEqual(elevation[-1], 40)

    def test_the_route_block_samples_lie_a_few_metres_apart(self):
        for mode, k, row, level, _ in levels():
            block = child(level, "Route")["route"]
            for road in [block["road"]] + block.get("sideRoads", []):
                with self.subTest(mode=mode, level=k):
                    gaps = [math.dist((a[0], a[1], a[2]), (b[0], b[1], b[2])) for a, b in zip(road, road[1:])]
                    self.assertGreaterEqual(min(gaps), 1)
                    self.assertLessEqual(max(gaps), 6)
                    self.assertTrue(all(p[5] in ("asphalt", "gravel", "dirt", "snow") for p in road))


if __name__ == "__main__":
    unittest.main()
