"""Solid scenery: what stands beside the roads stops the bus, what the bus drives through does not, and
nothing solid stands on a road, in a stop's bay or on the driver's walk from the start to the door."""
import math
import re
import unittest

from scenegen import art
from scenegen.nodes import PREFAB
from scenegen.route.centreline import from_frame
from scenegen.scatter import Clearance, level_clearance
from scenegen.tests.test_level import child, levels

# Metres every solid thing keeps clear of a road's carriageway (a stop's sign stands on the shoulder).
ROAD_MARGIN = 0.25
# Metres the walk keeps clear of what is solid: the driver's capsule's radius and a little more.
WALK_MARGIN = 0.5
# The bridges' bank blocks carry the road at its ends: the road lies on them.
UNDER_THE_ROAD = ("Ground", "GroundFar")
# A stop's shelter stands on its bay, the paved strip beside the road (the level's last two side roads).
ON_THE_BAY = ("PickStop", "DropStop")
# Where the door is in the bus's frame (the boarding zone's place).
DOOR = (-2.5, 0, 3.5)


def solids(o, origin=(0, 0, 0), yaw=0.0, top=None):
    """(name of its top object under the level, object, world centre, yaw) of every static collider
    below `o`, in level coordinates."""
    for c in o.get("children", []):
        at = from_frame(origin, yaw, c.get("position", [0, 0, 0]))
        turn = yaw + c.get("rotation", [0, 0, 0])[1]
        name = top or c["name"]
        body = c.get("body")
        if body and body.get("mass", 1) == 0 and body.get("shape", "box") not in ("plane", "road"):
            yield name, c, at, turn
        yield from solids(c, at, turn, name)


def outline(centre, yaw, body, step=0.5):
    """Points round the footprint of a collider, and its radius beyond them (a cylinder's circle is
    its centre and radius; a box's edge is sampled every `step` metres)."""
    sx, _, sz = body["size"]
    if body.get("shape", "box") != "box":
        return [centre], max(sx, sz) / 2
    points = []
    for (ax, az), (bx, bz) in zip([(-1, -1), (1, -1), (1, 1), (-1, 1)], [(1, -1), (1, 1), (-1, 1), (-1, -1)]):
        n = max(1, math.ceil(math.hypot((bx - ax) * sx, (bz - az) * sz) / 2 / step))
        for i in range(n):
            t = i / n
            local = ((ax + (bx - ax) * t) * sx / 2, 0, (az + (bz - az) * t) * sz / 2)
            points.append(from_frame(centre, yaw, local))
    return points, 0.0


def segment_distance(p, a, b):
    dx, dz = b[0] - a[0], b[2] - a[2]
    t = max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[2] - a[2]) * dz) / (dx * dx + dz * dz)))
    return math.hypot(p[0] - a[0] - t * dx, p[2] - a[2] - t * dz)


class SolidSceneryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.levels = list(levels())

    def test_what_a_bus_could_hit_is_solid_and_what_it_drives_through_is_not(self):
        # Kind of a level's piece: whether it holds a static collider.
        kinds = {"Tree": True, "Fir": True, "SnowFir": True, "House": True, "Cabin": True, "Rock": True,
                 "SnowRock": True, "StreetLampLeft": True, "PickStop": True, "DropStop": True, "Checkpoint": True,
                 "Island": True, "Pavement": False, "SnowBanks": False, "Hill": False, "Mountain": False,
                 "PickMarker": False, "DropMarker": False, "MudZone": False, "WaterZone": False, "BusStart": False,
                 "Mud": False, "BridgeBefore": False, "BridgeAfter": False}
        seen = set()
        for mode, k, _, level, _ in self.levels:
            pieces = [c for c in level["children"] if c["name"] != "Scenery"] + child(level, "Scenery")["children"]
            with self.subTest(mode=mode, level=k):
                for piece in pieces:
                    look = piece[PREFAB][0] if PREFAB in piece else piece["name"]
                    kind = re.match(r"[A-Za-z]+?(?=\d|$|-)", look).group()
                    if kind not in kinds:
                        continue
                    seen.add(kind)
                    solid = any(True for _ in solids({"children": [piece]}))
                    # The far rows of trees, drawn only on the richest settings, are not solid.
                    far = kind in ("Tree", "Fir", "SnowFir") and look.endswith(f"-{art.FAR_DETAIL}")
                    self.assertEqual(solid, kinds[kind] and not far, piece["name"])
                    # Nothing the bus is heard by is solid: a trigger's volume has no body.
                    self.assertFalse("trigger" in piece and "body" in piece, piece["name"])
        self.assertEqual(seen, set(kinds))

    def test_nothing_solid_stands_on_a_road_or_in_the_drivers_walk_to_the_door(self):
        for mode, k, row, level, objects in self.levels:
            room = level_clearance(row, [])
            roads = Clearance([(row.road, row.width_at)] + [(c, lambda _, w=w: w) for c, w, _ in row.side_roads[:-2]])
            fields = objects["LevelController"]["components"][0]["fields"]
            start = fields["startposition"][k]
            door = from_frame(start["position"], start["rotation"][1], DOOR)
            foot = fields["Thiredpersonposition"][k]["position"]
            pieces = [c for c in level["children"] if c["name"] not in UNDER_THE_ROAD]
            found = 0
            with self.subTest(mode=mode, level=k):
                for name, o, centre, yaw in solids({"children": pieces}):
                    found += 1
                    points, radius = outline(centre, yaw, o["body"])
                    for p in points:
                        self.assertGreater((roads if name in ON_THE_BAY else room).off_road(p[0], p[2]),
                                           radius + ROAD_MARGIN,
                                           f"{name}/{o['name']} at {[round(v, 1) for v in p]}")
                        self.assertGreater(segment_distance(p, foot, door), radius + WALK_MARGIN,
                                           f"{name}/{o['name']} at {[round(v, 1) for v in p]}")
                self.assertGreater(found, 100)


if __name__ == "__main__":
    unittest.main()
