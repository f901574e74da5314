// The UI's pictures of the scene's own things (a garage choice drawn as its part, or as a texture) and
// a locked button's answer to a tap, through the game window on the offscreen surface.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/unit/EngineProbe.h"
#include "window/GameWindow.h"
#include "window/rendering/UiRenderer.h"

namespace window {
namespace {

using engine::testing::ProbeWorld;
using testsupport::pointerEvent;
using testsupport::ScriptedPlatform;
using Kind = PlatformEvent::Kind;
using Lines = std::vector<std::string>;

// Parts off to the side (the red one off, as a garage's unchosen variant is; the blue one shown),
// buttons picturing them or a flag's texture, a plain button, and level buttons: one locked, one open.
const char* kScene = R"({"objects": [
    {"name": "Game", "components": [{"class": "Probe", "fields": {"label": "Game"}}]},
    {"name": "Parts", "position": [40, 0, 0], "children": [
      {"name": "Red", "active": false, "visual": {"shape": "box", "size": [2, 1, 1], "color": "#e02020"}},
      {"name": "Blue", "position": [0, 0, 5], "visual": {"shape": "box", "size": [1, 1, 1], "color": "#2040e0"}}]},
    {"name": "Canvas", "ui": {"kind": "panel", "anchor": "stretch", "color": "#00000000"}, "children": [
      {"name": "RedChoice", "ui": {"kind": "button", "rect": [-600, 200, 300, 240], "color": "#404850",
                                   "thumbnail": {"show": ["Parts/Red"], "yaw": 0, "pitch": 10}}},
      {"name": "BothChoice", "ui": {"kind": "button", "rect": [-200, 200, 300, 240], "color": "#404850",
                                    "thumbnail": {"show": ["Parts/Red", "Parts/Blue"], "centre": "Parts/Blue",
                                                  "yaw": 180, "pitch": 0, "reach": 1}}},
      {"name": "FlagChoice", "ui": {"kind": "button", "rect": [200, 200, 300, 240], "color": "#404850",
                                    "thumbnail": {"texture": "flag_0"}}},
      {"name": "Plain", "ui": {"kind": "button", "rect": [600, 200, 300, 240], "color": "#404850"}},
      {"name": "Locked", "ui": {"kind": "button", "rect": [-300, -250, 300, 300], "color": "#2e6e9e",
                                "interactable": false, "lockedShake": true,
                                "onClick": {"object": "Game", "class": "Probe", "op": "Ping"}}},
      {"name": "Open", "ui": {"kind": "button", "rect": [100, -250, 300, 300], "color": "#2e6e9e",
                              "lockedShake": true,
                              "onClick": {"object": "Game", "class": "Probe", "op": "Ping"}}},
      {"name": "Off", "ui": {"kind": "button", "rect": [500, -250, 300, 300], "color": "#2e6e9e",
                             "interactable": false,
                             "onClick": {"object": "Game", "class": "Probe", "op": "Ping"}}}]}]})";

bool reddish(const Image::Pixel& p) {
  return p.r > 150 && p.g < 90 && p.b < 90;
}
bool bluish(const Image::Pixel& p) {
  return p.b > 150 && p.r < 90 && p.g < 120;
}
// The padlock's yellow.
bool yellow(const Image::Pixel& p) {
  return p.r > 200 && p.g > 170 && p.b < 80;
}

class WindowPicturesTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 640, kHeight = 360;

  void SetUp() override {
    world.boot();
    PlatformOptions options;
    options.offscreen = true;
    options.width = kWidth;
    options.height = kHeight;
    std::string problem;
    std::unique_ptr<Platform> surface = openSdlPlatform(options, problem);
    ASSERT_TRUE(surface) << problem;
    auto scripted = std::make_unique<ScriptedPlatform>(std::move(surface));
    platform = scripted.get();
    window = GameWindow::open(std::move(scripted), false, problem);
    ASSERT_TRUE(window) << problem;
  }

  ScreenRect rectOf(const char* path) {
    for (const PlacedUi& p : UiLayout(kWidth, kHeight).layout(world.engine().scenes())) {
      if (p.object->path() == path) return p.rect;
    }
    ADD_FAILURE() << path << " is not on screen";
    return {};
  }
  // The share of a rectangle's pixels (its middle `part` of each side) that pass `test`.
  template <class Test>
  static double share(const Image& image, const ScreenRect& r, Test test, float part = 1.0f) {
    const float x0 = r.x + r.width * (1 - part) / 2, y0 = r.y + r.height * (1 - part) / 2;
    int hits = 0, all = 0;
    for (int y = static_cast<int>(y0); y < static_cast<int>(y0 + r.height * part); ++y) {
      for (int x = static_cast<int>(x0); x < static_cast<int>(x0 + r.width * part); ++x) {
        ++all;
        hits += test(image.at(x, y)) ? 1 : 0;
      }
    }
    return all ? static_cast<double>(hits) / all : 0.0;
  }
  Image capture() { return window->capture(world.engine(), kWidth, kHeight); }
  void tap(const char* path) {
    const ScreenRect r = rectOf(path);
    const float x = r.x + r.width / 2, y = r.y + r.height / 2;
    platform->pending = {pointerEvent(Kind::PointerDown, 1, x, y), pointerEvent(Kind::PointerUp, 1, x, y)};
    ASSERT_TRUE(window->handleEvents(world.engine()));
    world.frames(1);
  }
  Lines heard() { return world.journal().lines({"Ping"}); }

  ProbeWorld world{{{"Pictures", kScene}}};
  ScriptedPlatform* platform = nullptr;
  std::unique_ptr<GameWindow> window;
};

// A button shows the part it names though the part is off, with what else it names beside it, framed
// round its centre; a texture is shown flat; a plain button has no picture.
TEST_F(WindowPicturesTest, AButtonShowsThePartsItNamesAndATextureFlat) {
  const Image image = capture();
  EXPECT_GT(share(image, rectOf("Canvas/RedChoice"), reddish, 0.5f), 0.3) << "the part that is off";
  EXPECT_EQ(share(image, rectOf("Canvas/RedChoice"), bluish), 0.0) << "a part it does not name";
  // Framed round the blue one at a metre's reach, seen from the red one's side: blue fills the middle,
  // the red one, 5 m nearer, is behind the eye.
  EXPECT_GT(share(image, rectOf("Canvas/BothChoice"), bluish, 0.3f), 0.8);
  EXPECT_GT(share(image, rectOf("Canvas/FlagChoice"), reddish, 0.5f), 0.2) << "the flag's red";
  EXPECT_EQ(share(image, rectOf("Canvas/BothChoice"), reddish), 0.0);
  EXPECT_EQ(share(image, rectOf("Canvas/Plain"), reddish), 0.0);
}

// A picture is drawn once and kept while what it shows stays the same; a change to one of its parts
// draws it again, and shows.
TEST_F(WindowPicturesTest, APictureIsDrawnAgainOnlyWhenItsPartsChange) {
  capture();
  const int first = window->pictureDraws();
  EXPECT_EQ(first, 2) << "the two pictures of parts";
  capture();
  capture();
  EXPECT_EQ(window->pictureDraws(), first);
  world.object("Parts/Red").visual->color = {0.1f, 0.8f, 0.1f, 1};
  const Image image = capture();
  EXPECT_EQ(window->pictureDraws(), first + 2) << "both pictures show the part";
  EXPECT_EQ(share(image, rectOf("Canvas/RedChoice"), reddish), 0.0);
  EXPECT_GT(share(
                image, rectOf("Canvas/RedChoice"),
                [](const Image::Pixel& p) { return p.g > 120 && p.r < 80 && p.b < 80; }, 0.5f),
            0.3);
}

// A locked button answers a tap with a shake and the padlock for a second, and runs nothing; once
// open, the same button runs its calls and shakes no more; a button that is merely off keeps still.
TEST_F(WindowPicturesTest, ALockedButtonAnswersATapOnScreenAndRunsNothing) {
  const ScreenRect locked = rectOf("Canvas/Locked");
  const Image before = capture();
  world.journal().clear();
  tap("Canvas/Locked");
  EXPECT_EQ(heard(), Lines{});
  ASSERT_EQ(window->refusals().count("Canvas/Locked"), 1u);
  const Image answered = capture();
  EXPECT_LT(share(before, locked, yellow, 0.6f), 0.01);
  EXPECT_GT(share(answered, locked, yellow, 0.6f), 0.05) << "the padlock";
  EXPECT_FALSE(world.object("Canvas/Locked").ui->interactable);
  tap("Canvas/Off");
  tap("Canvas/Open");
  EXPECT_EQ(heard(), Lines{"Game.Ping"});
  EXPECT_EQ(window->refusals().size(), 1u);
  // Gone a second later.
  world.frames(static_cast<int>(UiRenderer::kRefusalSeconds * 60) + 1);
  capture();
  EXPECT_TRUE(window->refusals().empty());
}

// The shake swings to both sides and dies away within its half second; the padlock shows at once and
// fades out by the end.
TEST(WindowRefusalTest, TheShakeDiesAwayAndThePadlockFades) {
  float left = 0, right = 0;
  for (double t = 0; t < 0.5; t += 1.0 / 60) {
    left = std::min(left, UiRenderer::refusalShake(t));
    right = std::max(right, UiRenderer::refusalShake(t));
  }
  EXPECT_LT(left, -5);
  EXPECT_GT(right, 5);
  EXPECT_EQ(UiRenderer::refusalShake(0.5), 0);
  EXPECT_EQ(UiRenderer::refusalLock(0), 1);
  EXPECT_GT(UiRenderer::refusalLock(0.8), 0);
  EXPECT_LT(UiRenderer::refusalLock(0.8), 1);
  EXPECT_EQ(UiRenderer::refusalLock(UiRenderer::kRefusalSeconds), 0);
}

}  // namespace
}  // namespace window
