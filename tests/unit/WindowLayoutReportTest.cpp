/*
 * Checks a layout report built by hand, with no window or real page behind it. Small helpers make
 * elements, phone() puts them on a fixed 844 x 390 screen with two ads, and the tests read the
 * result either as the list of problem sentences or as JSON. Element order matters, because a
 * later opaque panel hides what comes before it from the overlap check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/ui/LayoutReport.h"

namespace window {
namespace {

using Element = LayoutReport::Element;

Element target(const std::string& name, ScreenRect rect) {
  Element e;
  e.name = name;
  e.kind = "button";
  e.rect = rect;
  e.interactable = true;
  return e;
}

// The text's extent equals its box, so a spill can't show in the geometry: only the fits flag
// makes the report complain, which is why Roof's message gives 40.0x20.0 in 40.0x20.0.
Element words(const std::string& name, ScreenRect rect, float px, bool fits = true) {
  Element e;
  e.name = name;
  e.kind = "text";
  e.rect = rect;
  e.text = "Go";
  e.textPx = px;
  e.textExtent = rect;
  e.textFits = fits;
  return e;
}

// Neither interactable nor given a text here, so the kind alone marks it for the minimap's own
// overlap checks.
Element map(ScreenRect rect) {
  Element e;
  e.name = "Map";
  e.kind = LayoutReport::kMinimap;
  e.rect = rect;
  return e;
}

// A phone's screen with the medium rectangle at its bottom left and a standard banner at the top.
LayoutReport phone(std::vector<Element> elements) {
  LayoutReport r;
  r.width = 844;
  r.height = 390;
  // The rectangle ends at 168 + 222 = 390, flush with the screen's bottom, and reaches x = 266:
  // Quality0, starting at x = 200, is under it.
  r.ads = {{"320 x 50", {0, 0, 284, 44}}, {LayoutReport::kRectangleAd, {0, 168, 266, 222}}};
  r.elements = std::move(elements);
  return r;
}

struct ProblemCase {
  std::string name;
  std::vector<Element> elements;
  std::vector<std::string> expected;
};

TEST(WindowLayoutReportTest, NamesWhatBreaksAPhonesRules) {
  Element shade;
  shade.name = "Shade";
  shade.kind = "panel";
  shade.rect = {0, 0, 844, 390};
  // Garage (y 100 to 144) and Start (140 to 184) overlap by 4 px, just as Garage and Settings do
  // in an earlier case. Listed between them, this full-screen opaque panel is what keeps the pair
  // from being reported.
  shade.opaque = true;
  const ProblemCase cases[] = {
      {"a screen fit for a phone",
       {target("Play", {400, 100, 120, 44}), words("Title", {300, 50, 200, 20}, 12),
        // Under a standard banner is the banner's matter, not this check's.
        target("Back", {10, 20, 60, 44})},
       {}},
      {"a target too small either way",
       {target("Pause", {20, 60, 32.5f, 32.5f}), target("Skip", {700, 300, 58, 29})},
       {"Pause is 32.5x32.5 CSS px, under 44x44", "Skip is 58.0x29.0 CSS px, under 44x44"}},
      {"a text too small, one that spills",
       {words("Mud", {500, 60, 100, 20}, 10), words("Roof", {500, 100, 40, 20}, 12, false)},
       {"Mud's text \"Go\" is 10.0 CSS px, under 12",
        "Roof's text \"Go\" does not fit its box at 12.0 CSS px: 40.0x20.0 at (500.0, 100.0) in 40.0x20.0 at "
        "(500.0, 100.0)"}},
      {"off the screen",
       {target("Next", {820, 100, 44, 44}), words("Coins", {800, 380, 40, 20}, 12)},
       {"Next lies off the screen: 44.0x44.0 at (820.0, 100.0)",
        "Coins's text \"Go\" lies off the screen: 40.0x20.0 at (800.0, 380.0)"}},
      {"under the rectangle",
       {target("Quality0", {200, 250, 72, 44}), words("Label", {100, 200, 80, 20}, 12)},
       {"Quality0 lies under the 300 x 250 ad: 72.0x44.0 at (200.0, 250.0)",
        "Label's text \"Go\" lies under the 300 x 250 ad"}},
      {"two targets over each other",
       {target("Garage", {400, 100, 150, 44}), target("Settings", {400, 140, 150, 44})},
       {"Settings and Garage lie on top of each other"}},
      {"a minimap clear of what a thumb or an eye needs",
       {target("Horn", {700, 230, 47, 47}), map({560, 110, 97, 97})},
       {}},
      {"a minimap over a button, a text, a driving control and the banner",
       {target("Horn", {600, 140, 47, 47}), words("Mud", {470, 60, 150, 20}, 12),
        [] {
          Element gas = target("gas", {700, 60, 61, 90});
          // Still interactable, only of another kind. The map reaches x = 270 + 460 = 730 and this
          // starts at 700, so they overlap.
          gas.kind = "control";
          return gas;
        }(),
        map({270, 30, 460, 130})},
       {"Map lies over Horn: 460.0x130.0 at (270.0, 30.0) and 47.0x47.0 at (600.0, 140.0)",
        "Map lies over Mud's text \"Go\"",
        "Map lies over gas: 460.0x130.0 at (270.0, 30.0) and 61.0x90.0 at (700.0, 60.0)",
        "Map lies under the 320 x 50 ad"}},
      {"a card's button over the screen under its shade",
       {target("Garage", {400, 100, 150, 44}), shade, target("Start", {400, 140, 150, 44})},
       {}},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares the whole list, so wording, order and any extra problem count; an empty list means
    // the layout passes.
    EXPECT_EQ(phone(c.elements).problems(), c.expected);
  }
}

TEST(WindowLayoutReportTest, JsonHoldsWhatTheBrowserTestReads) {
  Element card;
  card.name = "Card";
  card.kind = "panel";
  card.rect = {200, 40, 400, 300};
  card.opaque = true;
  LayoutReport r =
      phone({target("Play", {400, 100, 120, 44}), words("Title", {300, 50, 200, 20}, 12.5f), card});
  // Rectangles stay in CSS px whatever this ratio is: the width below is still 844.
  r.pixelsPerCss = 3;
  const nlohmann::json j = r.toJson();
  EXPECT_EQ(j["width"], 844);
  EXPECT_EQ(j["pixelsPerCss"], 3);
  EXPECT_EQ(j["minTarget"], 44);
  EXPECT_EQ(j["minText"], 12);
  EXPECT_EQ(j["rectangleAd"], "300 x 250");
  // Stops the test on a wrong count, since indexing a const json array past its end is undefined.
  ASSERT_EQ(j["elements"].size(), 3u);
  EXPECT_EQ(j["elements"][0]["rect"], nlohmann::json({400, 100, 120, 44}));
  EXPECT_TRUE(j["elements"][0]["interactable"]);
  EXPECT_FALSE(j["elements"][0].contains("text"));
  // 12.5 is exact in binary, so the float survives the comparison with a double.
  EXPECT_EQ(j["elements"][1]["textPx"], 12.5);
  EXPECT_TRUE(j["elements"][1]["textFits"]);
  // The key is left out, not written as false, when an element isn't opaque.
  EXPECT_FALSE(j["elements"][1].contains("opaque"));
  EXPECT_TRUE(j["elements"][2]["opaque"]);
  EXPECT_EQ(j["ads"][1]["rect"], nlohmann::json({0, 168, 266, 222}));
}

}  // namespace
}  // namespace window
