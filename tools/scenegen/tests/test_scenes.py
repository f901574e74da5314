"""The generator as a whole: the same files every run, and every per-bus and per-variant list counted
from the bus table, in its order."""
import copy
import json
import tempfile
import unittest

from scenegen import output, tables

TABLE = tables.load()


def paths(objects, base=""):
    out = []
    for o in objects:
        out.append(base + o["name"])
        out += paths(o.get("children", []), base + o["name"] + "/")
    return out


def fields(objects, cls):
    for o in objects:
        for c in o.get("components", []):
            if c["class"] == cls:
                return c["fields"]
        found = fields(o.get("children", []), cls)
        if found:
            return found
    return None


def with_fifth_bus(table):
    bigger = copy.deepcopy(table)
    bigger["buses"].append({"name": "Night Owl", "ownershipKey": "Bus4Owned", "price": 40000,
                            "stats": [0.95, 0.95, 0.9, 0.9],
                            "livery": {"paint": "#6a3fd1", "stripe": "#e6e6e6", "pattern": "twin"}})
    return bigger


class GeneratorTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.files = output.generated(TABLE, instances=False)

    def test_the_same_tables_give_the_same_text(self):
        for instances in (False, True):
            first, again = output.generated(TABLE, instances), output.generated(copy.deepcopy(TABLE), instances)
            self.assertEqual(list(again), list(first))
            for name in first:
                with self.subTest(name, instances=instances):
                    self.assertEqual(output.dump(again[name]), output.dump(first[name]))

    def test_a_fifth_bus_grows_the_garage_the_yard_and_both_routes_and_nothing_else(self):
        bigger = output.generated(with_fifth_bus(TABLE), instances=False)
        grown = {  # file: the new objects, and (class, field) lists that gain the bus
            "Menu.json": ("Garage/Buses/Bus4", [("PlayerSelectionController", f)
                                               for f in ("players", "CarPrice", "CarPrefName", "_CarStats")]),
            "GamePlay.json": ("Bus/Bodies/Body4", [("TestDriveBus", "buses")]),
            "HolderBus.json": ("Bus/Body4", [("Holder", "bus"), ("Holder", "busgate")]),
            "HolderBusSnow.json": ("Bus/Body4", [("HolderSnow", "bus"), ("HolderSnow", "busgate")]),
        }
        for name, (new_root, lists) in grown.items():
            with self.subTest(name):
                before, after = self.files[name]["objects"], bigger[name]["objects"]
                new = set(paths(after)) - set(paths(before))
                self.assertTrue(new)
                self.assertTrue(all(p == new_root or p.startswith(new_root + "/") for p in new), sorted(new))
                self.assertEqual(set(paths(before)) - set(paths(after)), set())
                for cls, field in lists:
                    self.assertEqual(len(fields(before, cls)[field]), 4)
                    self.assertEqual(len(fields(after, cls)[field]), 5, (cls, field))
        selection = fields(bigger["Menu.json"]["objects"], "PlayerSelectionController")
        self.assertEqual(selection["CarPrefName"][4], "Bus4Owned")
        self.assertEqual(selection["_CarStats"][4]["CarName"], "Night Owl")

    def test_keys_the_generator_does_not_know_change_nothing(self):
        richer = copy.deepcopy(TABLE)
        for bus in richer["buses"]:
            bus["livery"]["pattern"] = "twin"
            bus["livery"]["somethingNew"] = True
        richer["somethingNew"] = [1, 2]
        for name, data in output.generated(richer, instances=False).items():
            with self.subTest(name):
                self.assertEqual(output.dump(data), output.dump(self.files[name]))


def find(objects, path):
    head, _, rest = path.partition("/")
    for o in objects:
        if o["name"] == head:
            return find(o.get("children", []), rest) if rest else o
    return None


class GaragePicturesTest(unittest.TestCase):
    def test_each_choice_pictures_what_its_button_puts_on(self):
        objects = output.generated(TABLE, instances=False)["Menu.json"]["objects"]
        menu = fields(objects, "MenuController")
        # What each of the menu controller's operations chooses from, and where a button shows it.
        chosen = {"changeRim": ("playerTruckTR", "centre"), "changeFrontBumper": ("playerFrontBumper", "centre"),
                  "changeBackBumper": ("playerBackBumper", "centre"), "changeFlag": ("FlagT", "texture"),
                  "changeavatar": ("avatar", "sprite")}
        rows = find(objects, "Canvas/PlayersPanel/Customize")["children"]
        seen = 0
        for row in rows:
            # A row's label comes before its buttons.
            for choice in [c for c in row["children"] if c["ui"]["kind"] == "button"]:
                with self.subTest(choice["name"]):
                    ui = choice["ui"]
                    call = [c for c in ui["onClick"] if c["class"] == "MenuController" and c["op"] in chosen][0]
                    field, key = chosen[call["op"]]
                    shown = ui["sprite"] if key == "sprite" else ui["thumbnail"][key]
                    self.assertEqual(shown, menu[field][call["arg"]])
                    if key == "centre":
                        # The picture holds the part and a bus to put it on.
                        self.assertEqual(ui["thumbnail"]["show"], ["Garage/Buses", shown])
                    seen += 1
        self.assertEqual(seen, sum(len(TABLE[k]) for k in ("roofs", "frontBumpers", "backBumpers", "flags", "avatars")))


class TableTest(unittest.TestCase):
    def test_a_table_without_what_the_scenes_need_is_refused_with_the_place(self):
        broken = copy.deepcopy(TABLE)
        del broken["buses"][2]["livery"]
        unpainted = copy.deepcopy(TABLE)
        del unpainted["buses"][1]["livery"]["paint"]
        cases = [(broken, r'buses\[2\] has no "livery"'), (unpainted, r'buses\[1\]/livery has no "paint"'),
                 ({**TABLE, "roofs": []}, '"roofs" must be a list')]
        for table, message in cases:
            with self.subTest(message), tempfile.NamedTemporaryFile("w", suffix=".json") as f:
                json.dump(table, f)
                f.flush()
                with self.assertRaisesRegex(ValueError, message):
                    tables.load(f.name)


if __name__ == "__main__":
    unittest.main()
