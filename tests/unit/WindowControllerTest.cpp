// A game controller plays the game through the desktop's platform: SDL's virtual joystick stands in for
// one plugged in, so its buttons and axes go through SDL's game-controller mapping and events as a real
// one's do. It walks the driver, boards, drives and steers the bus of the first city level, pauses it,
// and moves through the pause panel; the on-screen controls give way to it until a finger comes back.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "tests/unit/TestWorld.h"
#include "window/GameWindow.h"

namespace window {
namespace {

// The bus being driven, or the driver on foot: the first active object with that part.
engine::SceneObject* findActive(engine::SceneObject& object, bool vehicle) {
  if (!object.activeInHierarchy() || object.destroyed()) return nullptr;
  if (vehicle
          ? object.vehicle && object.body && object.body->constraints != engine::BodyConstraints::FreezeAll
          : object.walker.has_value())
    return &object;
  for (const auto& child : object.children()) {
    if (engine::SceneObject* found = findActive(*child, vehicle)) return found;
  }
  return nullptr;
}

class WindowControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The offscreen window never has the keyboard's focus, where SDL holds back a controller's events.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    host::GameHostSettings settings = host::GameHostSettings::forGame();
    settings.assets = BUSGAME_SOURCE_DIR;
    settings.dataDir = folder_.data();
    settings.logToStderr = false;
    host_ = std::make_unique<host::GameHost>(std::move(settings), host::gameModules());
    host_->start();
    PlatformOptions options;
    options.offscreen = true;
    options.width = 844;
    options.height = 390;
    std::string problem;
    window_ = GameWindow::open(options, problem);
    ASSERT_TRUE(window_) << problem;

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test controller";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(index)) << "a virtual controller has SDL's standard mapping";
    stick_ = SDL_JoystickOpen(index);
    ASSERT_TRUE(stick_) << SDL_GetError();
    // The platform hears it plugged in and opens it.
    step(1);
  }

  void TearDown() override {
    if (stick_) {
      const int id = SDL_JoystickInstanceID(stick_);
      SDL_JoystickClose(stick_);
      for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
      }
    }
    window_.reset();
  }

  // What the player did reaches the game between frames, as in the game's loop.
  void step(int frames) {
    for (int i = 0; i < frames; ++i) {
      ASSERT_TRUE(window_->handleEvents(host_->engine()));
      host_->runFrame();
    }
  }
  void button(SDL_GameControllerButton b, bool down) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(stick_, b, down ? 1 : 0), 0) << SDL_GetError();
    step(1);
  }
  void press(SDL_GameControllerButton b) {
    button(b, true);
    button(b, false);
  }
  void axis(SDL_GameControllerAxis a, float value) {
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick_, a, static_cast<Sint16>(value * 32767)), 0) << SDL_GetError();
    step(1);
  }
  engine::SceneObject& object(const std::string& path) {
    engine::SceneObject* found = host_->engine().scenes().findObject(path);
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
  void run(const char* className, const char* operation) {
    const auto found = host_->engine().components(className);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(host_->engine().runOperation(*found.front(), operation));
    step(1);
  }

  testworld::TestFolder folder_;
  std::unique_ptr<host::GameHost> host_;
  std::unique_ptr<GameWindow> window_;
  SDL_Joystick* stick_ = nullptr;
};

TEST_F(WindowControllerTest, WalksBoardsDrivesPausesAndMovesThroughThePause) {
  engine::Engine& e = host_->engine();
  // Straight into the first city level, past its intro; the instruction's OK is the focus's, and A
  // presses it.
  e.scenes().load(2);
  step(2);
  ASSERT_EQ(e.scenes().activeSceneName(), "HolderBus");
  run("Holder", "dely1");
  ASSERT_TRUE(object("Canvas/Instructions/Instruction0").activeInHierarchy());
  press(SDL_CONTROLLER_BUTTON_A);
  step(1);
  ASSERT_FALSE(object("Canvas/Instructions/Instruction0").activeInHierarchy());

  // On foot the left stick walks, forward being up the stick; the joystick gives way.
  engine::SceneObject* driver = findActive(e.scenes().sceneRoot(), false);
  ASSERT_TRUE(driver);
  ASSERT_EQ(window_->controls().mode(), ControlsMode::OnFoot);
  const engine::Vec3 from = driver->worldPosition();
  axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
  EXPECT_FLOAT_EQ(e.input().axis("Vertical"), 1.0f);
  EXPECT_EQ(window_->controls().mode(), ControlsMode::Hidden) << "the on-screen joystick hides";
  step(60);
  const engine::Vec3 to = driver->worldPosition();
  EXPECT_GT(std::hypot(to.x - from.x, to.z - from.z), 1.0) << "a second of walking";
  axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
  EXPECT_EQ(e.input().axis("Vertical"), 0.0f);

  // By the bus, A is the Door.
  object("Canvas/HUD/Door").setActive(true);
  press(SDL_CONTROLLER_BUTTON_A);
  step(2);
  engine::SceneObject* bus = findActive(e.scenes().sceneRoot(), true);
  ASSERT_TRUE(bus) << "boarded";

  // The right trigger is the gas, the stick steers in proportion; the pedals stay hidden meanwhile.
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
  step(120);
  EXPECT_GT(bus->vehicle->speed, 1.0f);
  EXPECT_EQ(window_->controls().mode(), ControlsMode::Hidden);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0.6f);
  const float half = e.input().axis("Horizontal");
  EXPECT_GT(half, 0.4f);
  EXPECT_LT(half, 0.6f) << "past the dead zone, in proportion";
  step(30);
  EXPECT_GT(bus->vehicle->steerAngle, 0.05f) << "to the right";
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
  // The left trigger brakes.
  const float rolling = bus->vehicle->speed;
  axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0f);
  step(60);
  EXPECT_LT(bus->vehicle->speed, rolling - 0.5f);
  axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);

  // A touch brings the on-screen controls back.
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 3;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.05f;
  SDL_PushEvent(&finger);
  finger.type = SDL_FINGERUP;
  SDL_PushEvent(&finger);
  step(1);
  EXPECT_EQ(window_->controls().mode(), ControlsMode::Buttons);

  // B pauses (the screen's way back); the pause panel's focus starts at Resume, the d-pad moves it,
  // and A presses what it is on.
  press(SDL_CONTROLLER_BUTTON_B);
  step(1);
  ASSERT_TRUE(object("Canvas/PausePanel").activeInHierarchy());
  // The ad network's loading panel, then its ad, come over the pause first: B closes the ad as
  // Escape does.
  for (int frame = 0; frame < 900; ++frame) {
    const engine::OverlaySurface* ad = e.screenOverlay().fullScreen();
    const engine::SceneObject* loading = e.scenes().findObject("AdmobAdManager/loadingAdPanel");
    if (!ad && !(loading && loading->activeInHierarchy())) break;
    if (ad && ad->closable) {
      press(SDL_CONTROLLER_BUTTON_B);
    } else {
      step(1);
    }
  }
  step(1);
  ASSERT_TRUE(object("Canvas/PausePanel").activeInHierarchy());
  EXPECT_EQ(e.focus().current(), "Canvas/PausePanel/Resume");
  EXPECT_TRUE(e.focus().shown);
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(e.focus().current(), "Canvas/PausePanel/Restart");
  press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(e.focus().current(), "Canvas/PausePanel/Resume");
  press(SDL_CONTROLLER_BUTTON_A);
  step(1);
  EXPECT_FALSE(object("Canvas/PausePanel").activeInHierarchy());

  // Unplugged, what it held goes.
  axis(SDL_CONTROLLER_AXIS_LEFTX, -1.0f);
  EXPECT_LT(e.input().axis("Horizontal"), -0.9f);
  const int id = SDL_JoystickInstanceID(stick_);
  SDL_JoystickClose(stick_);
  stick_ = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  step(1);
  EXPECT_EQ(e.input().axis("Horizontal"), 0.0f);
}

}  // namespace
}  // namespace window
