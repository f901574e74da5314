"""The layer check on small trees made for each case (python3 -m unittest discover -s tools)."""

import json
import os
import tempfile
import unittest

import check_layers

ROWS = {
    "base": {"may_include": []},
    "engine": {"may_include": ["base"]},
    "sdk": {"may_include": ["base"]},
    "sdk/local": {"may_include": ["sdk", "base"]},
    "game": {"may_include": ["engine", "sdk", "base"]},
}


def breaches_in(files, rows=ROWS):
    """What the check finds in a tree of files {path: text}, made for the call and removed after it."""
    table = check_layers.load_table(json.dumps({"rows": rows}))
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        return check_layers.breaches(root, table, sorted(files))


class BreachesTest(unittest.TestCase):
    def test_each_include_is_judged_by_the_row_of_the_folder_it_names(self):
        cases = [
            # (what, source, its text, the (line, refused folder) expected)
            ("down a listed pair", "game/A.cpp", '#include "engine/E.h"\n', []),
            ("within one folder", "engine/E.cpp", '#include "engine/E.h"\n', []),
            ("a library's header", "game/A.cpp", "#include <vector>\n#include <glm/glm.hpp>\n", []),
            ("up the layers", "engine/E.cpp", '\n#include "game/G.h"\n', [(2, "game")]),
            ("a pair left out", "sdk/I.h", '#include "engine/E.h"\n', [(1, "engine")]),
            ("interfaces to their implementation", "sdk/I.h", '#include "sdk/local/L.h"\n',
             [(1, "sdk/local")]),
            ("the implementation to its interface", "sdk/local/L.h", '#include "sdk/I.h"\n', []),
            ("game to an implementation", "game/A.cpp", '#  include "sdk/local/L.h"\n', [(1, "sdk/local")]),
            ("angle brackets naming a folder", "engine/E.cpp", "#include <game/G.h>\n", [(1, "game")]),
            ("beside the file, by its bare name", "game/A.cpp", '#include "G.h"\n', []),
            ("a path that no longer exists", "engine/E.cpp", '#include "game/Gone.h"\n', [(1, "game")]),
        ]
        for what, source, text, expected in cases:
            with self.subTest(what):
                files = {"engine/E.h": "", "game/G.h": "", "sdk/I.h": "", "sdk/local/L.h": "", source: text}
                found = breaches_in(files)
                self.assertEqual([(f, line) for f, line, _ in found], [(source, line) for line, _ in expected])
                for (_, _, message), (_, folder) in zip(found, expected):
                    self.assertIn(f"may not include {folder} ", message)

    def test_a_relative_path_out_of_the_folder_is_judged_where_it_lands(self):
        found = breaches_in({"engine/E.cpp": '#include "../game/G.h"\n', "game/G.h": ""})
        self.assertEqual([(f, line) for f, line, _ in found], [("engine/E.cpp", 1)])

    def test_a_folder_without_a_row_is_refused(self):
        found = breaches_in({"extra/X.cpp": '#include "base/B.h"\n', "base/B.h": ""})
        self.assertEqual(len(found), 1)
        self.assertIn("'extra' has no row", found[0][2])


class TableTest(unittest.TestCase):
    def test_a_malformed_table_is_refused_with_the_reason(self):
        cases = [
            ("not JSON", "{", "not JSON"),
            ("no rows", "{}", '"rows"'),
            ("an unknown key", '{"rows": {}, "row": {}}', "unknown key 'row'"),
            ("a row without its list", '{"rows": {"a": {}}}', "row 'a'"),
            ("a typo in a row", '{"rows": {"a": {"may_include": [], "wy": ""}}}', "unknown key 'wy'"),
            ("a folder with no row", '{"rows": {"a": {"may_include": ["b"]}}}', "'b' has no row"),
            ("a row listing itself", '{"rows": {"a": {"may_include": ["a"]}}}', "lists itself"),
        ]
        for what, text, reason in cases:
            with self.subTest(what):
                with self.assertRaises(check_layers.TableError) as raised:
                    check_layers.load_table(text)
                self.assertIn(reason, str(raised.exception))

    def test_the_repository_table_loads(self):
        here = os.path.dirname(os.path.abspath(__file__))
        with open(os.path.join(here, "layers.json"), encoding="utf-8") as f:
            rows = check_layers.load_table(f.read())
        self.assertNotIn("script", rows["host"])
        self.assertNotIn("sdk/local", rows["game"])
        self.assertNotIn("sdk/local", rows["sdk"])


if __name__ == "__main__":
    unittest.main()
