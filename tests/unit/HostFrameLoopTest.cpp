// The frame every program runs (host/FrameLoop) and the window module that opens the one window: what
// a frame leaves the run with, and the real time a frame on the window is stepped by.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "host/FrameLoop.h"
#include "host/GameHost.h"
#include "host/WindowModule.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/unit/ScriptProbe.h"
#include "tests/unit/TestWorld.h"
#include "window/GameWindow.h"

namespace host {
namespace {

using Outcome = FrameLoop::Outcome;
using testworld::TestFolder;

class HostFrameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { restart(); }

  // A game of two small scenes, started afresh, its first frame run.
  void restart() {
    window_.reset();
    host_.reset();
    folder_.writeScene("Boot.json", script::testing::probeScene("Boot"));
    folder_.writeScene("Menu.json", script::testing::probeScene("Menu"));
    std::vector<std::unique_ptr<HostModule>> modules;
    modules.push_back(std::make_unique<WindowModule>());
    host_ = std::make_unique<GameHost>(script::testing::probeHostSettings(folder_), std::move(modules));
    host_->start();
    // The first frame after the start steps no time; the tests start after it.
    host_->runFrame();
  }

  // The menu's file spoiled after the start-up found it good, and its load asked for: the frame that
  // applies the load fails the engine.
  void spoilTheNextLoad() {
    TestFolder::write(folder_.assets() / "scenes" / "Menu.json", "{\"objects\": 3}");
    host_->engine().scenes().load(1);
  }

  // A window on a platform whose events the test hands over, drawn offscreen.
  testsupport::ScriptedPlatform* openScriptedWindow() {
    window::PlatformOptions options;
    options.offscreen = true;
    options.width = 160;
    options.height = 90;
    std::string problem;
    std::unique_ptr<window::Platform> surface = window::openPlatform(options, problem);
    EXPECT_TRUE(surface) << problem;
    if (!surface) return nullptr;
    auto scripted = std::make_unique<testsupport::ScriptedPlatform>(std::move(surface));
    testsupport::ScriptedPlatform* platform = scripted.get();
    window_ = window::GameWindow::open(std::move(scripted), false, problem);
    EXPECT_TRUE(window_) << problem;
    return window_ ? platform : nullptr;
  }

  double realTime() { return host_->engine().clock().realTime(); }

  TestFolder folder_;
  std::unique_ptr<GameHost> host_;
  std::unique_ptr<window::GameWindow> window_;
};

TEST_F(HostFrameLoopTest, AFailedEngineEndsTheRunEvenWhenTheGameAlsoQuit) {
  struct Case {
    const char* what;
    std::function<void()> before;
    Outcome expected;
  };
  const std::vector<Case> cases = {
      {"a frame like any other", [] {}, Outcome::Running},
      {"the game asked to quit", [this] { host_->engine().device().quit(); }, Outcome::Quit},
      {"a scene failed to load", [this] { spoilTheNextLoad(); }, Outcome::Failed},
      {"both in one frame",
       [this] {
         host_->engine().device().quit();
         spoilTheNextLoad();
       },
       Outcome::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    FrameLoop loop(*host_);
    c.before();
    const double before = realTime();
    EXPECT_EQ(loop.headlessFrame(), c.expected);
    EXPECT_EQ(loop.frames(), 1);
    EXPECT_NEAR(realTime() - before, engine::Clock::kHeadlessFrame, 1e-12);
  }
}

TEST_F(HostFrameLoopTest, AWindowFrameStepsTheRealTimeThatPassedUpToATenthOfASecond) {
  testsupport::ScriptedPlatform* platform = openScriptedWindow();
  ASSERT_TRUE(platform);
  const double start = realTime();
  FrameLoop loop(*host_, window_.get());
  // A short wait is stepped as it was (the first frame: since the loop was made); a long one (the
  // window dragged, the machine busy) as the longest frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(loop.windowFrame(), Outcome::Running);
  const double first = realTime() - start;
  EXPECT_GE(first, 0.02);
  EXPECT_LE(first, FrameLoop::kLongestFrame);
  const double afterFirst = realTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ASSERT_EQ(loop.windowFrame(), Outcome::Running);
  EXPECT_NEAR(realTime() - afterFirst, FrameLoop::kLongestFrame, 1e-12);

  // The player closes the window: the run ends before another engine frame.
  platform->pending.push_back(testsupport::windowEvent(window::PlatformEvent::Kind::Quit));
  const auto frames = host_->engine().clock().frameCount();
  EXPECT_EQ(loop.windowFrame(), Outcome::Closed);
  EXPECT_EQ(host_->engine().clock().frameCount(), frames);
  EXPECT_EQ(loop.frames(), 2);
}

// A phone held upright: the page asks the player to turn it, and the game waits. No frame runs and
// nothing is shown, and no background report goes out (so no app-open ad on the turn back); what the
// window lets go of meanwhile, WindowTouchInputTest shows. Turned back, the game goes on with a frame
// of the time since the last look, not of the whole wait.
TEST_F(HostFrameLoopTest, AWindowThatHoldsTheGameRunsNoFrame) {
  testsupport::ScriptedPlatform* platform = openScriptedWindow();
  ASSERT_TRUE(platform);
  FrameLoop loop(*host_, window_.get());
  engine::Engine& engine = host_->engine();
  ASSERT_EQ(loop.windowFrame(), Outcome::Running);
  const auto* probe = dynamic_cast<const script::testing::Probe*>(engine.components("Probe").front());
  ASSERT_TRUE(probe);
  const int probeFrames = probe->frames;
  const auto frames = engine.clock().frameCount();
  const double time = realTime();

  platform->held = true;
  EXPECT_EQ(loop.windowFrame(), Outcome::Held);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(loop.windowFrame(), Outcome::Held);
  EXPECT_EQ(engine.clock().frameCount(), frames);
  EXPECT_EQ(probe->frames, probeFrames);
  EXPECT_EQ(probe->pauses, 0) << "no trip to the background";

  platform->held = false;
  ASSERT_EQ(loop.windowFrame(), Outcome::Running);
  EXPECT_EQ(engine.clock().frameCount(), frames + 1);
  EXPECT_LT(realTime() - time, 0.05) << "the wait is not stepped";
  EXPECT_EQ(probe->pauses, 0);
}

TEST_F(HostFrameLoopTest, TheWindowModuleOpensOneWindowWithTheControlsLayoutOnIt) {
  WindowModule& windows = *host_->module<WindowModule>();
  EXPECT_EQ(windows.window(), nullptr);
  std::string problem;
  ASSERT_TRUE(windows.open(WindowModule::Kind::Offscreen, problem)) << problem;
  ASSERT_NE(windows.window(), nullptr);
  EXPECT_EQ(windows.window()->controls().layout().hud, windows.controlsLayout().hud);
  EXPECT_EQ(windows.window()->platform().width(), windows.width());

  EXPECT_FALSE(windows.open(WindowModule::Kind::Offscreen, problem));
  EXPECT_EQ(problem, "the window is open already");
  // A picture is drawn on the window that is open.
  window::GameWindow* open = windows.window();
  ASSERT_TRUE(windows.screenshot((folder_.root() / "shot.png").string(), problem)) << problem;
  EXPECT_EQ(windows.window(), open);
}

TEST(HostWindowModule, OpensNothingBeforeTheGameHasStarted) {
  WindowModule windows;
  std::string problem;
  EXPECT_FALSE(windows.open(WindowModule::Kind::Offscreen, problem));
  EXPECT_EQ(problem, "the game has not started");
  EXPECT_EQ(windows.window(), nullptr);
}

}  // namespace
}  // namespace host
