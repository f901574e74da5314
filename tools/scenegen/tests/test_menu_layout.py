"""Where the menu's screens put their buttons and texts, against where the banners of each screen sit:
laid out as the window lays them (reference-canvas rectangles at anchors of their parents, the banners
at the screen's corners at the ad network's sizes), on a phone's, a 16:9 and a 4:3 screen."""
import json
import unittest

from scenegen import output, tables

FRACTIONS = {"top-left": (0, 0), "top": (0.5, 0), "top-right": (1, 0), "left": (0, 0.5), "center": (0.5, 0.5),
             "right": (1, 0.5), "bottom-left": (0, 1), "bottom": (0.5, 1), "bottom-right": (1, 1)}
# Screens as wide as they are high: the 844x390 phone, 1920x1080, 1024x768.
ASPECTS = {"phone": 844 / 390, "16:9": 16 / 9, "4:3": 4 / 3}


def screen(aspect):
    """The screen in canvas units: the canvas scaled by the smaller ratio, so one side is the canvas's."""
    return (0, 0, 1080 * aspect, 1080) if aspect >= 16 / 9 else (0, 0, 1920, 1920 / aspect)


def place(ui, parent):
    if ui["anchor"] == "stretch":
        return parent
    fx, fy = FRACTIONS[ui["anchor"]]
    x, y, w, h = ui["rect"]
    ax, ay = parent[0] + fx * parent[2] + x, parent[1] + fy * parent[3] - y
    return ax - fx * w, ay - fy * h, w, h


def laid_out(objects, parent, base=""):
    """(path, kind, rect) of every element, active or not, a parent before its children."""
    out = []
    for o in objects:
        here, path = parent, base + o["name"]
        if "ui" in o:
            here = place(o["ui"], parent)
            out.append((path, o["ui"]["kind"], here))
        out += laid_out(o.get("children", []), here, path + "/")
    return out


def banners(aspect):
    """The top corners' standard banners and the bottom-left rectangle, as the ad network's screen
    is laid on the canvas."""
    with open(tables.ROOT / "config" / "adnetwork.json") as f:
        ads = json.load(f)
    unit = min(1920 / ads["screenWidth"], 1080 / ads["screenHeight"])
    _, _, w, h = screen(aspect)
    return {"top-left": (0, 0, 320 * unit, 50 * unit), "top-right": (w - 320 * unit, 0, 320 * unit, 50 * unit),
            "rectangle": (0, h - 250 * unit, 300 * unit, 250 * unit)}


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


class MenuLayoutTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.files = output.generated(tables.load(), instances=False)

    def elements(self, scene, under, aspect):
        return [(p, kind, r) for p, kind, r in laid_out(self.files[scene]["objects"], screen(aspect))
                if p.startswith(under) and kind in ("button", "text", "image")]

    def test_no_button_or_text_of_a_screen_lies_under_a_banner_it_shows(self):
        # Screen, its elements (path prefix), the banners up with it.
        cases = [("Menu.json", "Canvas/PlayersPanel/", ("top-left", "top-right")),
                 ("Menu.json", "Canvas/PlayersPanel/NotEnoughMoney/", ("top-left", "top-right", "rectangle")),
                 ("Menu.json", "Canvas/SettingsPanel/", ("top-left", "top-right", "rectangle")),
                 ("Menu.json", "Canvas/ExitPanel/", ("top-left", "top-right", "rectangle")),
                 ("Menu.json", "Canvas/ModePanel/", ("top-left", "top-right")),
                 ("Menu.json", "Canvas/LevelsPanel/", ("top-left", "top-right")),
                 ("GamePlay.json", "Canvas/", ("top-left", "top-right"))]
        for scene, under, shown in cases:
            for name, aspect in ASPECTS.items():
                ads = banners(aspect)
                for path, _, rect in self.elements(scene, under, aspect):
                    for banner in shown:
                        with self.subTest(path=path, screen=name, banner=banner):
                            self.assertFalse(overlap(rect, ads[banner]), (rect, ads[banner]))

    def test_nothing_of_the_garage_lies_over_another_of_its_things(self):
        # What shows for an owned bus (the play button and its caption) and for one that is not (the
        # buttons to buy it, the lock and the price) take turns in one place.
        owned = ("PlayButton",)
        not_owned = ("BuyButton", "RewardButton", "Lock", "Price")

        def part(path):
            return path[len("Canvas/PlayersPanel/"):].split("/")[0]

        def related(a, b):
            return (a.startswith(b + "/") or b.startswith(a + "/")
                    or (part(a) in owned and part(b) in not_owned) or (part(b) in owned and part(a) in not_owned))

        for name, aspect in ASPECTS.items():
            placed = [(p, r) for p, _, r in self.elements("Menu.json", "Canvas/PlayersPanel/", aspect)
                      if part(p) not in ("NotEnoughMoney", "NoInternet")]
            for i, (a, ra) in enumerate(placed):
                for b, rb in placed[i + 1:]:
                    if related(a, b):
                        continue
                    with self.subTest(a=a, b=b, screen=name):
                        self.assertFalse(overlap(ra, rb), (ra, rb))

if __name__ == "__main__":
    unittest.main()
