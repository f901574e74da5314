"""Where the route HUD puts its minimap and the distance to the next stop, against everything else a
player needs on that screen: the HUD's buttons and texts, the banners in the top corners and the
driving controls the window draws (config/controls.json), on a phone's, a 16:9 and a 4:3 screen."""
import json
import unittest

from scenegen import output, tables
from scenegen.tests.test_menu_layout import ASPECTS, banners, laid_out, overlap, place, screen

GUIDANCE = ("Canvas/HUD/Minimap", "Canvas/HUD/NextStop")


def driving_controls(aspect):
    with open(tables.ROOT / "config" / "controls.json") as f:
        controls = json.load(f)
    return {name: place(c, screen(aspect)) for name, c in controls.items()
            if isinstance(c, dict) and "rect" in c}


class HudLayoutTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.files = output.generated(tables.load(), instances=False)

    def test_the_guidance_covers_nothing_the_player_uses_or_reads(self):
        for scene in ("HolderBus.json", "HolderBusSnow.json"):
            for name, aspect in ASPECTS.items():
                placed = {p: (kind, r) for p, kind, r in laid_out(self.files[scene]["objects"], screen(aspect))
                          if p.startswith("Canvas/HUD/")}
                self.assertEqual(placed["Canvas/HUD/Minimap"][0], "minimap")
                others = {p: r for p, (kind, r) in placed.items()
                          if kind in ("button", "text", "image") and p not in GUIDANCE}
                others.update({f"banner {k}": r for k, r in banners(aspect).items() if k != "rectangle"})
                others.update({f"control {k}": r for k, r in driving_controls(aspect).items()})
                for mine in GUIDANCE:
                    _, rect = placed[mine]
                    _, w, h = screen(aspect)[1:]
                    with self.subTest(scene=scene, screen=name, element=mine):
                        self.assertTrue(0 <= rect[0] and rect[0] + rect[2] <= w and 0 <= rect[1]
                                        and rect[1] + rect[3] <= h, rect)
                    for other, r in others.items():
                        with self.subTest(scene=scene, screen=name, element=mine, other=other):
                            self.assertFalse(overlap(rect, r), (rect, r))
                with self.subTest(scene=scene, screen=name, element="each other"):
                    self.assertFalse(overlap(placed[GUIDANCE[0]][1], placed[GUIDANCE[1]][1]))


if __name__ == "__main__":
    unittest.main()
