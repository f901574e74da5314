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
