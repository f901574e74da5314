// Fingers, the mouse and the app's comings and goings through the game window's event handling: a
// platform of the test's own hands over the events.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScriptedPlatform.h"
#include "tests/unit/EngineProbe.h"
#include "window/GameWindow.h"
#include "window/rendering/FormOverlayRenderer.h"

namespace window {
namespace {

using engine::testing::ProbeWorld;
using testsupport::pointerEvent;
using testsupport::ScriptedPlatform;
using testsupport::windowEvent;
using Kind = PlatformEvent::Kind;
using Lines = std::vector<std::string>;

// A HUD with the pause button and a held horn in the middle, a free bus, and a panel with a way back.
const char* kLevel = R"({"objects": [
    {"name": "Game", "components": [{"class": "Probe", "fields": {"label": "Game"}}]},
    {"name": "Canvas", "ui": {"kind": "panel", "anchor": "stretch", "color": "#00000000"}, "children": [
      {"name": "HUD", "ui": {"kind": "panel", "anchor": "stretch", "color": "#00000000"}, "children": [
        {"name": "Pause", "ui": {"kind": "button", "rect": [60, -60, 120, 120], "anchor": "top-left",
                                 "onClick": {"object": "Game", "class": "Probe", "op": "Ping"}}},
        {"name": "Horn", "ui": {"kind": "button", "rect": [0, 0, 300, 300], "anchor": "center",
                                "onPress": {"object": "Game", "class": "Probe", "op": "Beep"},
                                "onRelease": {"object": "Game", "class": "Probe", "op": "Pong"}}}]},
      {"name": "Panel", "active": false, "ui": {"kind": "panel", "rect": [0, 0, 800, 600], "color": "#202020ff"},
       "children": [
        {"name": "Back", "ui": {"kind": "button", "rect": [0, 0, 300, 120],
                                "onClick": {"object": "Game", "class": "Probe", "op": "Take", "arg": 7}}}]}]},
    {"name": "Bus", "body": {"shape": "box", "size": [2.5, 3, 11], "mass": 8000}, "vehicle": {}}]})";

class WindowTouchInputTest : public ::testing::Test {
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
    send({});
  }

  void send(std::vector<PlatformEvent> events) {
    platform->pending = std::move(events);
    ASSERT_TRUE(window->handleEvents(world.engine()));
    world.frames(1);
  }
  // The centre of a control or a UI element on the window's screen.
  PlatformEvent on(Kind kind, long long finger, Control control) {
    for (const ControlLook& look :
         window->controls().place(window->controls().mode(), UiLayout(kWidth, kHeight))) {
      if (look.control == control) {
        return pointerEvent(kind, finger, look.rect.x + look.rect.width / 2,
                            look.rect.y + look.rect.height / 2);
      }
    }
    ADD_FAILURE() << "the control is not shown";
    return {};
  }
  PlatformEvent on(Kind kind, long long finger, const char* path) {
    const UiLayout layout(kWidth, kHeight);
    for (const PlacedUi& p : layout.layout(world.engine().scenes())) {
      if (p.object->path() == path) {
        return pointerEvent(kind, finger, p.rect.x + p.rect.width / 2, p.rect.y + p.rect.height / 2);
      }
    }
    ADD_FAILURE() << path << " is not on screen";
    return {};
  }
  Lines heard() { return world.journal().lines({"Ping", "Beep", "Pong", "Take:7", "background", "return"}); }
  const engine::DrivingControls& driving() { return world.engine().input().driving(); }

  ProbeWorld world{{{"Level", kLevel}}};
  ScriptedPlatform* platform = nullptr;
  std::unique_ptr<GameWindow> window;
};

TEST_F(WindowTouchInputTest, MouseAndFingersWorkTheButtonsAndTheControlsAlike) {
  ASSERT_EQ(window->controls().mode(), ControlsMode::Buttons);
  world.journal().clear();
  // The mouse is finger 0: a click taps, as a finger's tap does.
  send({on(Kind::PointerDown, 0, "Canvas/HUD/Pause"), on(Kind::PointerUp, 0, "Canvas/HUD/Pause")});
  send({on(Kind::PointerDown, 7, "Canvas/HUD/Pause"), on(Kind::PointerUp, 7, "Canvas/HUD/Pause")});
  EXPECT_EQ(heard(), (Lines{"Game.Ping", "Game.Ping"}));
  // The mouse on the gas pedal holds it; a finger on the horn at the same time holds that.
  world.journal().clear();
  send({on(Kind::PointerDown, 0, Control::Gas), on(Kind::PointerDown, 3, "Canvas/HUD/Horn")});
  EXPECT_TRUE(driving().gas);
  EXPECT_EQ(heard(), Lines{"Game.Beep"});
  // A finger that went down on a control never taps the button it lifts over.
  send({on(Kind::PointerDown, 4, Control::Left), on(Kind::PointerMove, 4, "Canvas/HUD/Pause")});
  EXPECT_FALSE(driving().left);
  send({on(Kind::PointerUp, 4, "Canvas/HUD/Pause"), on(Kind::PointerUp, 3, "Canvas/HUD/Horn")});
  EXPECT_EQ(heard(), (Lines{"Game.Beep", "Game.Pong"}));
  EXPECT_TRUE(driving().gas);
  send({on(Kind::PointerUp, 0, Control::Gas)});
  EXPECT_FALSE(driving().gas);
  // The bus frozen: the controls go, and the engine's driving controls are at rest.
  send({on(Kind::PointerDown, 5, Control::Right)});
  EXPECT_TRUE(driving().right);
  world.object("Bus").body->constraints = engine::BodyConstraints::FreezeAll;
  send({});
  EXPECT_EQ(window->controls().mode(), ControlsMode::Hidden);
  EXPECT_FALSE(driving().right);
}

// The first finger down on no driving control is the engine's pointer: held, and its moves are the
// "Mouse X" and "Mouse Y" axes (a tenth a pixel of the 1920x1080 canvas, up positive), as the garage
// camera's drag reads them. A second finger, or one on a control, moves nothing.
TEST_F(WindowTouchInputTest, TheFirstFreeFingerIsThePointerAndItsMovesAreTheMouseAxes) {
  const engine::Input& input = world.engine().input();
  const auto handle = [&](std::vector<PlatformEvent> events) {
    platform->pending = std::move(events);
    ASSERT_TRUE(window->handleEvents(world.engine()));
  };
  // 640x360 is a third of the canvas: a pixel here is three of it.
  handle({pointerEvent(Kind::PointerDown, 2, 320, 60), on(Kind::PointerDown, 3, Control::Gas),
          pointerEvent(Kind::PointerDown, 4, 100, 60)});
  EXPECT_TRUE(input.pointerDown());
  EXPECT_TRUE(input.pointerHeld());
  world.frames(1);
  handle({pointerEvent(Kind::PointerMove, 2, 330, 50), pointerEvent(Kind::PointerMove, 4, 0, 0),
          on(Kind::PointerMove, 3, Control::Brake)});
  EXPECT_NEAR(input.axis("Mouse X"), 3.0f, 1e-4f);
  EXPECT_NEAR(input.axis("Mouse Y"), 3.0f, 1e-4f);
  world.frames(1);
  // Another finger lifting lets go of nothing; the pointer's own lift does.
  handle({pointerEvent(Kind::PointerUp, 4, 0, 0)});
  EXPECT_TRUE(input.pointerHeld());
  handle({pointerEvent(Kind::PointerUp, 2, 330, 50)});
  EXPECT_TRUE(input.pointerUp());
  EXPECT_FALSE(input.pointerHeld());
  world.frames(1);
  // Going away lets go of the pointer too.
  handle({pointerEvent(Kind::PointerDown, 5, 320, 60), windowEvent(Kind::FocusLost)});
  EXPECT_FALSE(input.pointerHeld());
}

TEST_F(WindowTouchInputTest, GoingToTheBackgroundLetsGoOfEverythingAndIsToldOnce) {
  send({on(Kind::PointerDown, 1, Control::Gas), on(Kind::PointerDown, 2, "Canvas/HUD/Horn"),
        testsupport::keyEvent(Kind::KeyDown, "up")});
  ASSERT_TRUE(driving().gas);
  ASSERT_EQ(world.engine().input().axis("Vertical"), 1);
  world.journal().clear();
  // Focus goes, and the window is minimised too: one trip to the background.
  send({windowEvent(Kind::FocusLost), windowEvent(Kind::FocusLost)});
  EXPECT_TRUE(window->inBackground());
  EXPECT_FALSE(driving().gas);
  EXPECT_EQ(world.engine().input().axis("Vertical"), 0);
  // The horn's finger is let go (its release heard, no tap), then the app is away.
  EXPECT_EQ(heard(), (Lines{"Game.Pong", "Game.background"}));
  // Lifts that arrive after it act on nothing.
  world.journal().clear();
  send({on(Kind::PointerUp, 1, Control::Gas), on(Kind::PointerUp, 2, "Canvas/HUD/Horn")});
  EXPECT_EQ(heard(), Lines{});
  EXPECT_FALSE(driving().gas);
  send({windowEvent(Kind::FocusGained), windowEvent(Kind::FocusGained)});
  EXPECT_FALSE(window->inBackground());
  EXPECT_EQ(heard(), Lines{"Game.return"});
  // Back in the game the controls work again.
  send({on(Kind::PointerDown, 1, Control::Brake)});
  EXPECT_TRUE(driving().brake);
}

TEST_F(WindowTouchInputTest, EscapeTapsTheFirstWayBackThatShows) {
  world.journal().clear();
  send({testsupport::keyEvent(Kind::KeyDown, "escape"), testsupport::keyEvent(Kind::KeyUp, "escape")});
  EXPECT_EQ(heard(), Lines{"Game.Ping"});
  // Paused: the HUD goes, a panel with its way back shows.
  world.object("Canvas/HUD").setActive(false);
  world.object("Canvas/Panel").setActive(true);
  world.journal().clear();
  send({testsupport::keyEvent(Kind::KeyDown, "escape")});
  EXPECT_EQ(heard(), Lines{"Game.Take:7"});
  // With both, the pause button comes first in the layout's list.
  world.object("Canvas/HUD").setActive(true);
  world.journal().clear();
  send({testsupport::keyEvent(Kind::KeyUp, "escape"), testsupport::keyEvent(Kind::KeyDown, "escape")});
  EXPECT_EQ(heard(), Lines{"Game.Ping"});
}

// An SDK's form (the consent form) over the level: it takes every finger, the first tap on one of its
// controls is what it hears, nothing under it hears any, the driving controls go, and Escape is the
// form's own way back.
TEST_F(WindowTouchInputTest, AFormOverEverythingTakesEveryFingerAndEscape) {
  engine::ScreenOverlay& overlay = world.engine().screenOverlay();
  overlay.form = engine::OverlayForm{"Your privacy", "A text", {{}, {}}};
  overlay.form->controls[0].text = "Yes";
  overlay.form->controls[1].text = "No";
  send({});
  EXPECT_EQ(window->controls().mode(), ControlsMode::Hidden);
  world.journal().clear();
  send({on(Kind::PointerDown, 1, "Canvas/HUD/Pause"), on(Kind::PointerUp, 1, "Canvas/HUD/Pause"),
        testsupport::keyEvent(Kind::KeyDown, "escape")});
  EXPECT_EQ(heard(), Lines{});
  EXPECT_FALSE(overlay.formTapped) << "a finger off its controls taps none";
  EXPECT_TRUE(overlay.formBack);
  const FormOverlayRenderer::Placed placed =
      FormOverlayRenderer::place(*overlay.form, UiLayout(kWidth, kHeight));
  const auto centre = [&](long long finger, std::size_t i) {
    const ScreenRect& r = placed.controls[i];
    return pointerEvent(Kind::PointerDown, finger, r.x + r.width / 2, r.y + r.height / 2);
  };
  send({centre(2, 1), centre(3, 0)});
  EXPECT_EQ(overlay.formTapped, std::optional<std::size_t>(1));
  EXPECT_FALSE(driving().gas);
  overlay.form.reset();
  send({});
  EXPECT_EQ(window->controls().mode(), ControlsMode::Buttons);
}

// The keys alone answer the form: its first control has the focus, the arrows and Tab move it over the
// form's controls only, Enter presses the one it is on.
TEST_F(WindowTouchInputTest, AFormIsAnsweredWithTheKeysAlone) {
  engine::ScreenOverlay& overlay = world.engine().screenOverlay();
  overlay.form = engine::OverlayForm{"Your privacy", "A text", {{}, {}, {}}};
  overlay.form->controls[0].text = "Yes";
  overlay.form->controls[1].text = "No";
  overlay.form->controls[2].text = "Options";
  send({});
  world.journal().clear();
  const auto key = [&](const char* name) {
    send({testsupport::keyEvent(Kind::KeyDown, name), testsupport::keyEvent(Kind::KeyUp, name)});
  };
  key("tab");  // shows it, on the first control
  EXPECT_EQ(world.engine().focus().current(), "form:0");
  key("right");
  key("tab");
  EXPECT_EQ(world.engine().focus().current(), "form:2");
  key("left");
  key("return");
  EXPECT_EQ(overlay.formTapped, std::optional<std::size_t>(1));
  EXPECT_EQ(heard(), Lines{}) << "nothing under the form hears the keys";
  overlay.form.reset();
  send({});
  EXPECT_NE(world.engine().focus().current().substr(0, 5), "form:") << "the scene's buttons have it again";
}

// Held upright, the phone asks to be turned and the game waits: every finger, key and control lets go
// (a held button's release is heard, no tap), nothing the player does meanwhile reaches the game, and
// the app does not go to the background. Turned back, the controls work again.
TEST_F(WindowTouchInputTest, HeldUprightEverythingLetsGoWithoutATripToTheBackground) {
  send({on(Kind::PointerDown, 1, Control::Gas), on(Kind::PointerDown, 2, "Canvas/HUD/Horn"),
        testsupport::keyEvent(Kind::KeyDown, "up")});
  ASSERT_TRUE(driving().gas);
  world.journal().clear();
  platform->held = true;
  send({on(Kind::PointerDown, 3, "Canvas/HUD/Pause"), on(Kind::PointerUp, 3, "Canvas/HUD/Pause"),
        testsupport::keyEvent(Kind::KeyDown, "w")});
  EXPECT_TRUE(window->onHold());
  EXPECT_FALSE(window->inBackground());
  EXPECT_FALSE(driving().gas);
  EXPECT_EQ(world.engine().input().axis("Vertical"), 0);
  EXPECT_EQ(heard(), Lines{"Game.Pong"});
  platform->held = false;
  send({on(Kind::PointerUp, 1, Control::Gas), on(Kind::PointerDown, 4, Control::Brake)});
  EXPECT_FALSE(window->onHold());
  EXPECT_TRUE(driving().brake);
  EXPECT_FALSE(driving().gas);
  EXPECT_EQ(heard(), Lines{"Game.Pong"}) << "no trip to the background, no return";
}

}  // namespace
}  // namespace window
