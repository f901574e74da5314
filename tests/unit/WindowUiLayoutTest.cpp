#include <gtest/gtest.h>

#include <string>

#include "window/ui/UiLayout.h"

namespace window {
namespace {

struct PlaceCase {
  std::string name;
  int width, height;
  engine::Anchor anchor;
  engine::Rect rect;
  ScreenRect expected;
};

// Rects as the scenes write them, on a 16:9 screen smaller than the canvas and on a wider phone.
TEST(WindowUiLayoutTest, AnchoredRectsLandWhereTheSceneDataPutsThem) {
  using engine::Anchor;
  const float k = 1280.0f / 1920.0f;
  const PlaceCase cases[] = {
      {"centre, above the middle",
       1280,
       720,
       Anchor::Center,
       {0, 80, 512, 512},
       {640 - 256 * k, 360 - 80 * k - 256 * k, 512 * k, 512 * k}},
      {"top-left corner in from the edges",
       1280,
       720,
       Anchor::TopLeft,
       {40, -40, 200, 80},
       {40 * k, 40 * k, 200 * k, 80 * k}},
      {"bottom-right corner in from the edges",
       1280,
       720,
       Anchor::BottomRight,
       {-40, 40, 300, 100},
       {1280 - 340 * k, 720 - 140 * k, 300 * k, 100 * k}},
      {"top edge, centred across",
       1280,
       720,
       Anchor::Top,
       {0, -60, 1200, 120},
       {640 - 600 * k, 60 * k, 1200 * k, 120 * k}},
      {"right edge, centred down",
       1280,
       720,
       Anchor::Right,
       {-40, 0, 120, 120},
       {1280 - 160 * k, 360 - 60 * k, 120 * k, 120 * k}},
      {"stretch fills the parent", 1280, 720, Anchor::Stretch, {0, 0, 100, 100}, {0, 0, 1280, 720}},
      // A wider screen keeps the canvas's height: corners follow the real edges, sizes stay.
      {"wide phone: bottom-right",
       2400,
       1080,
       Anchor::BottomRight,
       {-40, 40, 300, 100},
       {2060, 940, 300, 100}},
      {"wide phone: centre", 2400, 1080, Anchor::Center, {0, 0, 760, 420}, {820, 330, 760, 420}},
      // A taller screen keeps the canvas's width, so nothing leaves the screen at the sides.
      {"4:3 tablet: left edge",
       1024,
       768,
       Anchor::Left,
       {40, 0, 120, 120},
       {40 * 1024 / 1920.0f, 384 - 60 * 1024 / 1920.0f, 120 * 1024 / 1920.0f, 120 * 1024 / 1920.0f}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const UiLayout layout(c.width, c.height);
    engine::UiElement ui;
    ui.anchor = c.anchor;
    ui.rect = c.rect;
    const ScreenRect got = layout.place(ui, layout.screen());
    EXPECT_NEAR(got.x, c.expected.x, 0.01);
    EXPECT_NEAR(got.y, c.expected.y, 0.01);
    EXPECT_NEAR(got.width, c.expected.width, 0.01);
    EXPECT_NEAR(got.height, c.expected.height, 0.01);
  }
}

// A child is placed in its parent's rectangle, not the screen's.
TEST(WindowUiLayoutTest, ChildIsPlacedInItsParent) {
  const UiLayout layout(1920, 1080);
  engine::UiElement panel, button;
  panel.rect = {0, 0, 760, 420};
  button.rect = {0, -120, 260, 100};
  const ScreenRect parent = layout.place(panel, layout.screen());
  const ScreenRect got = layout.place(button, parent);
  EXPECT_FLOAT_EQ(got.x, 960 - 130);
  EXPECT_FLOAT_EQ(got.y, 540 + 120 - 50);
}

}  // namespace
}  // namespace window

namespace window {
namespace {

struct TargetCase {
  std::string name;
  int width, height;
  float pixelsPerCss;
  engine::UiKind kind;
  engine::Anchor anchor;
  engine::Rect rect;
  ScreenRect expected;
};

// On a phone 390 CSS px high a canvas unit is 390/1080 of a CSS px: a 90-unit button would be 32.5 CSS
// px. It grows to 44 about its anchor point, so an edge-anchored button keeps its edge; the same phone
// at a pixel ratio of 3 draws the same CSS sizes in three times the pixels.
TEST(WindowUiLayoutTest, ButtonsNeverGoUnderAThumbsSize) {
  using engine::Anchor;
  using engine::UiKind;
  const float k = 390.0f / 1080.0f;
  const TargetCase cases[] = {
      {"top-left keeps its corner",
       844,
       390,
       1,
       UiKind::Button,
       Anchor::TopLeft,
       {60, -150, 90, 90},
       {60 * k, 150 * k, 44, 44}},
      {"bottom-right keeps its corner",
       844,
       390,
       1,
       UiKind::Button,
       Anchor::BottomRight,
       {-60, 60, 90, 90},
       {844 - 60 * k - 44, 390 - 60 * k - 44, 44, 44}},
      {"centre grows both ways",
       844,
       390,
       1,
       UiKind::Button,
       Anchor::Center,
       {0, 0, 200, 64},
       {422 - 100 * k, 195 - 22, 200 * k, 44}},
      {"a pixel ratio of 3",
       2532,
       1170,
       3,
       UiKind::Button,
       Anchor::TopLeft,
       {60, -150, 90, 90},
       {180 * k, 450 * k, 132, 132}},
      {"large enough stays",
       844,
       390,
       1,
       UiKind::Button,
       Anchor::Center,
       {0, 0, 400, 200},
       {422 - 200 * k, 195 - 100 * k, 400 * k, 200 * k}},
      {"the reference screen draws the canvas as it is",
       1920,
       1080,
       1,
       UiKind::Button,
       Anchor::TopLeft,
       {60, -150, 90, 90},
       {60, 150, 90, 90}},
      {"a text is no target",
       844,
       390,
       1,
       UiKind::Text,
       Anchor::TopLeft,
       {60, -150, 90, 90},
       {60 * k, 150 * k, 90 * k, 90 * k}},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    const UiLayout layout(c.width, c.height, c.pixelsPerCss);
    engine::UiElement ui;
    ui.kind = c.kind;
    ui.anchor = c.anchor;
    ui.rect = c.rect;
    const ScreenRect got = layout.place(ui, layout.screen());
    EXPECT_NEAR(got.x, c.expected.x, 0.01);
    EXPECT_NEAR(got.y, c.expected.y, 0.01);
    EXPECT_NEAR(got.width, c.expected.width, 0.01);
    EXPECT_NEAR(got.height, c.expected.height, 0.01);
  }
}

TEST(WindowUiLayoutTest, TextsNeverGoUnderAReadableSize) {
  EXPECT_FLOAT_EQ(UiLayout(844, 390).textPixels(26), 12.0f);
  EXPECT_FLOAT_EQ(UiLayout(2532, 1170, 3).textPixels(26), 36.0f);
  EXPECT_FLOAT_EQ(UiLayout(1920, 1080).textPixels(26), 26.0f);
  // A screen that reports nothing sensible counts one pixel a CSS pixel.
  EXPECT_FLOAT_EQ(UiLayout(844, 390, 0).minTarget(), 44.0f);
}

}  // namespace
}  // namespace window
