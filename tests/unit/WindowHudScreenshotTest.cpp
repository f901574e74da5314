// Pictures of a route level's HUD with the driving controls of each mode, kept as
// screenshots/hud-*.png for a person to look at, with tolerant checks of what must show.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "tests/unit/TestWorld.h"
#include "window/GameWindow.h"

namespace window {
namespace {

bool near(const Image::Pixel& p, int r, int g, int b, int tolerance) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

// The share of the rectangle's pixels near (r, g, b).
double share(const Image& image, const ScreenRect& rect, int r, int g, int b, int tolerance = 40) {
  int hits = 0, total = 0;
  for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.height) && y < image.height;
       ++y) {
    for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.width) && x < image.width;
         ++x) {
      if (x < 0 || y < 0) continue;
      ++total;
      hits += near(image.at(x, y), r, g, b, tolerance) ? 1 : 0;
    }
  }
  return total ? static_cast<double>(hits) / total : 0.0;
}

// The share of the rectangle's pixels that are light (every channel above 170): white ink over the world.
double light(const Image& image, const ScreenRect& rect) {
  int hits = 0, total = 0;
  for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.height) && y < image.height;
       ++y) {
    for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.width) && x < image.width;
         ++x) {
      if (x < 0 || y < 0) continue;
      const Image::Pixel p = image.at(x, y);
      ++total;
      hits += p.r > 170 && p.g > 170 && p.b > 170 ? 1 : 0;
    }
  }
  return total ? static_cast<double>(hits) / total : 0.0;
}

class WindowHudScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::GameHostSettings settings = host::GameHostSettings::forGame();
    settings.assets = BUSGAME_SOURCE_DIR;
    settings.dataDir = folder_.data();
    settings.logToStderr = false;
    host_ = std::make_unique<host::GameHost>(std::move(settings), host::gameModules());
    host_->start();
    PlatformOptions options;
    options.offscreen = true;
    std::string problem;
    window_ = GameWindow::open(options, problem);
    ASSERT_TRUE(window_) << problem;
    engine::Engine& e = host_->engine();
    // Straight into the first city level, past its intro and instruction, the driver on foot.
    e.scenes().load(2);
    host_->runFrame();
    host_->runFrame();
    ASSERT_EQ(e.scenes().activeSceneName(), "HolderBus");
    run("Holder", "dely1");
    engine::SceneObject* okay = e.scenes().findObject("Canvas/Instructions/Instruction0/Okay");
    ASSERT_TRUE(okay && e.tap(*okay));
    host_->runFrame();
  }

  void run(const char* className, const char* operation) {
    const auto found = host_->engine().components(className);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(host_->engine().runOperation(*found.front(), operation));
    host_->runFrame();
  }

  Image shoot(const std::string& name, int width, int height) {
    Image image = window_->capture(host_->engine(), width, height);
    std::filesystem::create_directories("screenshots");
    std::string problem;
    EXPECT_TRUE(image.writePng("screenshots/hud-" + name + ".png", problem)) << problem;
    return image;
  }

  ScreenRect where(Control control, ControlsMode mode, int width, int height) {
    for (const ControlLook& look : window_->controls().place(mode, UiLayout(width, height))) {
      if (look.control == control) return look.rect;
    }
    ADD_FAILURE() << "not in this mode";
    return {};
  }

  testworld::TestFolder folder_;
  std::unique_ptr<host::GameHost> host_;
  std::unique_ptr<GameWindow> window_;
};

TEST_F(WindowHudScreenshotTest, EachControlModeShowsItsControls) {
  engine::Engine& e = host_->engine();
  {
    const Image onFoot = shoot("on-foot-1280x720", 1280, 720);
    // The joystick's knob, white, in the middle of its base.
    const ScreenRect base = where(Control::Joystick, ControlsMode::OnFoot, 1280, 720);
    const ScreenRect knob{base.x + base.width * 0.4f, base.y + base.height * 0.4f, base.width * 0.2f,
                          base.height * 0.2f};
    EXPECT_GT(light(onFoot, knob), 0.8);
  }
  run("PlayerTrigger", "Door");
  struct Size {
    int width, height;
  };
  for (Size s : {Size{1280, 720}, Size{2400, 1080}, Size{1024, 768}}) {
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    SCOPED_TRACE(size);
    e.run().mobileControlMode = 0;
    const Image buttons = shoot("buttons-" + size, s.width, s.height);
    // The pedals' coloured strips, and the white arrow on the arrow buttons.
    const ScreenRect gas = where(Control::Gas, ControlsMode::Buttons, s.width, s.height);
    const ScreenRect brake = where(Control::Brake, ControlsMode::Buttons, s.width, s.height);
    EXPECT_GT(share(buttons, gas, 51, 204, 89), 0.02) << "no green strip on the gas pedal";
    EXPECT_GT(share(buttons, brake, 230, 56, 51), 0.02) << "no red strip on the brake";
    const ScreenRect left = where(Control::Left, ControlsMode::Buttons, s.width, s.height);
    EXPECT_GT(light(buttons, left), 0.04);

    e.run().mobileControlMode = 2;
    const Image wheel = shoot("wheel-" + size, s.width, s.height);
    const ScreenRect rim = where(Control::Wheel, ControlsMode::Wheel, s.width, s.height);
    EXPECT_GT(light(wheel, rim), 0.15) << "no wheel";
    // The arrows are gone: where the right arrow was is no white arrow.
    const ScreenRect right = where(Control::Right, ControlsMode::Buttons, s.width, s.height);
    EXPECT_LT(share(wheel, {right.x + right.width * 0.55f, right.y, right.width * 0.45f, right.height}, 255,
                    255, 255, 8),
              0.05);
  }
  // Held: the gas pedal goes down, the wheel turns.
  e.input().driving().gas = true;
  e.input().driving().wheel = 0.5f;
  shoot("wheel-held-1280x720", 1280, 720);
  e.input().driving() = {};
  // Paused: the HUD goes, and the controls with it.
  engine::SceneObject* pause = e.scenes().findObject("Canvas/HUD/Pause");
  ASSERT_TRUE(pause && e.tap(*pause));
  host_->runFrame();
  const Image paused = shoot("paused-1280x720", 1280, 720);
  EXPECT_LT(share(paused, where(Control::Gas, ControlsMode::Wheel, 1280, 720), 51, 204, 89), 0.005);
}

}  // namespace
}  // namespace window
