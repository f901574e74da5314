// Keys through the game window's event handling: a platform of the test's own hands over the key
// events.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ScriptedPlatform.h"
#include "tests/unit/EngineProbe.h"
#include "window/GameWindow.h"

namespace window {
namespace {

using engine::testing::ProbeWorld;
using Lines = std::vector<std::string>;

using testsupport::ScriptedPlatform;

PlatformEvent down(std::string name) {
  return testsupport::keyEvent(PlatformEvent::Kind::KeyDown, std::move(name));
}
PlatformEvent up(std::string name) {
  return testsupport::keyEvent(PlatformEvent::Kind::KeyUp, std::move(name));
}

// A level's HUD with its pause button (it runs Game's Ping), and a menu button that is not it.
const char* kLevel = R"({"objects": [
    {"name": "Game", "components": [{"class": "Probe", "fields": {"label": "Game"}}]},
    {"name": "Canvas", "ui": {"kind": "panel", "anchor": "stretch"}, "children": [
      {"name": "Hud", "ui": {"kind": "panel", "anchor": "stretch"}, "children": [
        {"name": "Pause", "ui": {"kind": "button", "onClick": {"object": "Game", "class": "Probe", "op": "Ping"}}}]},
      {"name": "Menu", "ui": {"kind": "button", "onClick": {"object": "Game", "class": "Probe", "op": "Pong"}}}]}]})";

// Runs a real GameWindow over a small offscreen surface, with the key events supplied by the test
// through the scripted platform.
class WindowKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.boot();
    PlatformOptions options;
    options.offscreen = true;
    options.width = 320;
    options.height = 180;
    std::string problem;
    std::unique_ptr<Platform> surface = openSdlPlatform(options, problem);
    ASSERT_TRUE(surface) << problem;
    auto scripted = std::make_unique<ScriptedPlatform>(std::move(surface));
    // Keep the plain pointer before the next line moves ownership into the window; send() needs it
    // to queue events.
    platform = scripted.get();
    window = GameWindow::open(std::move(scripted), false, problem);
    ASSERT_TRUE(window) << problem;
  }

  // The events reach the engine between frames, as in the game's loop; a frame runs after them.
  void send(std::vector<PlatformEvent> events) {
    platform->pending = std::move(events);
    // A failed ASSERT leaves send() alone, not the test that called it, so the caller's later
    // checks still run.
    ASSERT_TRUE(window->handleEvents(world.engine()));
    world.frames(1);
  }
  float axis(const char* name) { return world.engine().input().axis(name); }

  ProbeWorld world{{{"Level", kLevel}}};
  ScriptedPlatform* platform = nullptr;
  // Declared after the world, so it is destroyed first. It also owns what the platform pointer
  // refers to, which is therefore valid only while the window lives.
  std::unique_ptr<GameWindow> window;
};

TEST_F(WindowKeysTest, ArrowsAndLettersAreHeldAxesUntilLetGo) {
  struct Step {
    const char* what;
    std::vector<PlatformEvent> events;
    float horizontal, vertical;
  };
  // Keys stay down from step to step until an up event names them, so each row's axes come from
  // all the rows above it. Each direction counts once however many keys hold it: with W against
  // both S and the down arrow, vertical is 1 - 1 = 0, not 1 - 2 = -1.
  const std::vector<Step> steps = {
      {"nothing held", {}, 0, 0},
      {"the up arrow", {down("up")}, 0, 1},
      {"still held a frame later", {}, 0, 1},
      {"D as well: forward and right", {down("d")}, 1, 1},
      {"A too: left and right cancel", {down("a")}, 0, 1},
      {"D let go", {up("d")}, -1, 1},
      {"S with up: they cancel", {down("s")}, -1, 0},
      {"up let go", {up("up")}, -1, -1},
      {"W and the down arrow", {down("w"), down("down")}, -1, 0},
      {"other keys do not steer", {down("space"), down("q")}, -1, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    send(step.events);
    EXPECT_EQ(axis("Horizontal"), step.horizontal);
    EXPECT_EQ(axis("Vertical"), step.vertical);
  }
  // The window losing focus lets go of everything: the keys' release would never arrive.
  PlatformEvent lost;
  // A, S, W, the down arrow, space and Q are still down here, with no up event sent for them.
  // Horizontal was -1, so its return to 0 shows the release; vertical was already 0.
  lost.kind = PlatformEvent::Kind::FocusLost;
  send({lost});
  EXPECT_EQ(axis("Horizontal"), 0);
  EXPECT_EQ(axis("Vertical"), 0);
  EXPECT_FALSE(world.engine().input().keyHeld("space"));
}

struct EscapeCase {
  const char* name;
  std::function<void(ProbeWorld&)> before;
  Lines heard;
};

TEST_F(WindowKeysTest, EscapeTapsTheScenesPauseButtonWhenItShowsOne) {
  const std::vector<EscapeCase> cases = {
      {"the pause button shows", [](ProbeWorld&) {}, {"Game.Ping"}},
      {"its panel is hidden", [](ProbeWorld& w) { w.object("Canvas/Hud").setActive(false); }, {}},
      {"it cannot be pressed",
       [](ProbeWorld& w) { w.object("Canvas/Hud/Pause").ui->interactable = false; },
       {}},
      {"the object named Pause is no button",
       [](ProbeWorld& w) { w.object("Canvas/Hud/Pause").ui->kind = engine::UiKind::Panel; },
       {}},
  };
  engine::UiElement& pause = *world.object("Canvas/Hud/Pause").ui;
  // A copy, not a reference: the cases edit the live element in place, and this is what puts it
  // back.
  const engine::UiElement original = pause;
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Undo the previous case first, or a hidden panel or a disabled button would carry over and
    // silence the cases after it.
    world.object("Canvas/Hud").setActive(true);
    pause = original;
    c.before(world);
    // Cleared after the case's own setup, so that only what the key press causes is compared.
    world.journal().clear();
    send({down("escape"), up("escape")});
    // Pong is listed too, so a tap on the Menu button would show up as a wrong line.
    EXPECT_EQ(world.journal().lines({"Ping", "Pong"}), c.heard);
  }
  // Other keys tap nothing (Enter and Space press the focus: WindowFocusTest).
  world.object("Canvas/Hud").setActive(true);
  // The last case left Pause as a panel. Without restoring it, the check below would pass even if
  // these keys did tap the pause button.
  pause = original;
  world.journal().clear();
  send({down("p"), down("q"), down("backspace")});
  EXPECT_EQ(world.journal().lines({"Ping", "Pong"}), Lines{});
}

}  // namespace
}  // namespace window
