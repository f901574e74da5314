"""The written text of a scene and the check of stale files."""
import json
import pathlib
import tempfile
import unittest

from scenegen import output, tables
from scenegen.nodes import prefab


def same(a, b):
    """Equal as parsed JSON, with 1 and 1.0 told apart (the loader reads them as different types)."""
    if type(a) is not type(b):
        return False
    if isinstance(a, dict):
        return list(a) == list(b) and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return a == b


class DumpTest(unittest.TestCase):
    def test_the_text_reads_back_as_the_same_data(self):
        long_name = "N" * 300
        cases = {
            "leaf objects": {"objects": [{"name": "A", "position": [0, 1.0, -2.5], "visual": {"size": [0.0, 1, 2]}}]},
            "children last": {"objects": [{"name": "P", "position": [1, 2, 3], "children": [
                {"name": f"C{i}", "visual": {"shape": "box", "size": [i, 0.5, 1e-7], "color": "#ffffff"},
                 "fields": {"list": list(range(40)), "flag": True, "none": None}} for i in range(5)]}]},
            "children not last": {"name": "Q", "children": [{"name": "X" * 200}], "active": False},
            "own members too long for the first line": {"name": long_name, "children": [{"name": "Y"}]},
            "only children": {"children": [{"name": "Z", "children": [{"name": "W" * 170}]}]},
            "empty lists and objects": {"name": "E", "children": [], "fields": {}, "x": [[], {}], "s": "é \"q\""},
        }
        for what, data in cases.items():
            with self.subTest(what):
                text = output.dump(data)
                self.assertTrue(same(json.loads(text), data), text)
                self.assertEqual(output.dump(data), text)

    def test_a_short_object_stays_on_one_line(self):
        trunk = {"name": "Trunk", "position": [0, 0.6, 0], "visual": {"shape": "cylinder", "size": [0.35, 1.2, 0.35]}}
        crown = {"name": "Crown", "position": [0, 3.1, 0], "visual": {"shape": "sphere", "size": [3.2, 2.9, 3.2]}}
        lines = output.dump({"objects": [{"name": "Tree", "position": [1, 0, 2], "children": [trunk, crown]}]})
        self.assertIn('  {"name": "Tree", "position": [1, 0, 2], "children": [\n', lines)
        self.assertIn('{"name": "Trunk", "position": [0, 0.6, 0], "visual": {"shape": "cylinder", '
                      '"size": [0.35, 1.2, 0.35]}},\n', lines)

    def test_a_placed_instance_is_one_tight_line(self):
        text = output.dump({"objects": [{"name": "Scenery", "children": [
            {"instance": "prefabs/Fir00.json", "name": "Tree0", "position": [-18, 0, 62]},
            {"instance": "prefabs/Lamp.json", "children": [{"name": "Sign", "position": [0, 1, 0]}]}]}]})
        self.assertIn('\n   {"instance":"prefabs/Fir00.json","name":"Tree0","position":[-18,0,62]},\n', text)
        self.assertIn('{"name": "Sign", "position": [0, 1, 0]}', text)


def same_loaded(a, b):
    """Equal as the loader reads them: key order aside, 1 and 1.0 told apart."""
    if type(a) is not type(b):
        return False
    if isinstance(a, dict):
        return set(a) == set(b) and all(same_loaded(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return len(a) == len(b) and all(same_loaded(x, y) for x, y in zip(a, b))
    return a == b


class InstanceTest(unittest.TestCase):
    @staticmethod
    def lamp(name, position, colour="#fff4c8", extra=()):
        return prefab({"name": name, "position": position, "children": [
            {"name": "Pole", "visual": {"shape": "cylinder", "size": [0.16, 6, 0.16]}},
            {"name": "Light", "visual": {"shape": "box", "color": colour}}, *extra]}, "Lamp", own=2)

    def test_instances_load_as_the_objects_they_stand_for(self):
        scene = {"name": "S", "objects": [{"name": "Road", "children": [
            self.lamp("Lamp0", [1, 0, 2]),
            dict(self.lamp("Lamp1", [1, 0, 52], extra=[{"name": "Sign", "visual": {"shape": "box"}}]), active=False),
            dict(self.lamp("Lamp", [0, 0, 0.0]), rotation=[0, 90, 0]),
        ]}]}
        prefabs = {}
        instanced = output.as_instance(scene["objects"][0], prefabs)
        self.assertEqual(list(prefabs), ["prefabs/Lamp.json"])
        self.assertEqual(instanced["children"][0], {"instance": "prefabs/Lamp.json", "position": [1, 0, 2]})
        self.assertEqual(instanced["children"][1]["children"], [{"name": "Sign", "visual": {"shape": "box"}}])
        loaded = output.expanded(instanced, {path: {"object": root} for path, root in prefabs.items()})
        self.assertTrue(same_loaded(loaded, output.written_out(scene["objects"][0])), loaded)

    def test_an_object_unlike_its_prefab_is_refused(self):
        with self.assertRaisesRegex(ValueError, "Lamp1 differs from the other instances of prefabs/Lamp.json"):
            output.as_instance({"name": "Road", "children": [
                self.lamp("Lamp0", [1, 0, 2]), self.lamp("Lamp1", [1, 0, 52], colour="#ff0000")]}, {})

    def test_every_generated_instance_loads_as_the_written_out_object(self):
        table = tables.load()
        full = output.generated(table, instances=False)
        files = output.generated(table, instances=True)
        prefabs = {name: data for name, data in files.items() if name.startswith("prefabs/")}
        self.assertTrue(prefabs)
        self.assertEqual(sorted(set(files) - set(prefabs)), sorted(full))
        for name, data in full.items():
            with self.subTest(name):
                self.assertTrue(same_loaded(output.expanded(files[name], prefabs), data))


class StaleTest(unittest.TestCase):
    def test_changed_missing_and_left_over_generated_files_are_listed(self):
        with tempfile.TemporaryDirectory() as fresh_dir, tempfile.TemporaryDirectory() as scenes_dir:
            fresh, scenes = pathlib.Path(fresh_dir), pathlib.Path(scenes_dir)
            files = {"Same.json": "{}\n", "Changed.json": "{\"a\": 1}\n", "Missing.json": "{}\n",
                     "prefabs/Kept.json": "{}\n"}
            for name, text in files.items():
                (fresh / name).parent.mkdir(parents=True, exist_ok=True)
                (fresh / name).write_text(text)
            mine = {"Same.json": "{}\n", "Changed.json": "{\"a\": 2}\n", "prefabs/Kept.json": "{}\n",
                    "prefabs/Old.json": "{}\n", "Boot.json": "{}\n"}
            for name, text in mine.items():
                (scenes / name).parent.mkdir(parents=True, exist_ok=True)
                (scenes / name).write_text(text)
            self.assertEqual(output.stale(fresh, scenes), [
                ("Changed.json", "differs"), ("Missing.json", "missing"),
                ("prefabs/Old.json", "no longer generated")])
            # Writing them afresh leaves nothing stale, and a hand-kept scene (Boot.json) where it was.
            output.write({"Same.json": {}, "Changed.json": {"a": 1}, "Missing.json": {}, "prefabs/Kept.json": {}},
                         scenes)
            self.assertEqual(output.stale(fresh, scenes), [])
            self.assertTrue((scenes / "Boot.json").is_file())
            self.assertFalse((scenes / "prefabs/Old.json").exists())


if __name__ == "__main__":
    unittest.main()
