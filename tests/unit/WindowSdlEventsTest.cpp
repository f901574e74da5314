// SDL's events as the desktop platform hands them on: touches as fingers of their own (never also
// as the mouse), the mouse as finger 0, and every way the app is sent away or comes back. The events
// are pushed into SDL's own queue, so the platform reads them as it reads a player's.

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "window/platform/Platform.h"

namespace window {
namespace {

using Kind = PlatformEvent::Kind;

class WindowSdlEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformOptions options;
    options.offscreen = true;
    options.width = 400;
    options.height = 200;
    std::string problem;
    platform = openSdlPlatform(options, problem);
    ASSERT_TRUE(platform) << problem;
    platform->poll();  // whatever the window's opening queued
  }

  std::vector<PlatformEvent> after(std::vector<SDL_Event> events) {
    for (SDL_Event& e : events) SDL_PushEvent(&e);
    return platform->poll();
  }

  std::unique_ptr<Platform> platform;
};

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event mouseButton(Uint32 type, Uint32 which, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event windowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

SDL_Event appEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

TEST_F(WindowSdlEventsTest, TouchesAreFingersOfTheirOwnAndTheMouseIsFingerZero) {
  const auto got = after({
      finger(SDL_FINGERDOWN, 0, 0.25f, 0.5f),
      finger(SDL_FINGERDOWN, 5, 0.75f, 0.1f),
      // SDL's mouse copy of a touch would press the button under it a second time.
      mouseButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 100, 100),
      finger(SDL_FINGERMOTION, 5, 0.5f, 0.5f),
      finger(SDL_FINGERUP, 0, 0.25f, 0.5f),
      mouseButton(SDL_MOUSEBUTTONDOWN, 0, 40, 20),
      mouseButton(SDL_MOUSEBUTTONUP, 0, 41, 21),
  });
  struct Want {
    Kind kind;
    long long pointer;
    float x, y;
  };
  const std::vector<Want> want = {
      {Kind::PointerDown, 1, 100, 100}, {Kind::PointerDown, 6, 300, 20}, {Kind::PointerMove, 6, 200, 100},
      {Kind::PointerUp, 1, 100, 100},   {Kind::PointerDown, 0, 40, 20},  {Kind::PointerUp, 0, 41, 21},
  };
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_EQ(got[i].pointer, want[i].pointer);
    EXPECT_NEAR(got[i].x, want[i].x, 0.5);
    EXPECT_NEAR(got[i].y, want[i].y, 0.5);
  }
}

TEST_F(WindowSdlEventsTest, FocusMinimisingAndThePhonesBackgroundAllSendTheAppAwayAndBack) {
  const auto got = after({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_MINIMIZED),
                          appEvent(SDL_APP_WILLENTERBACKGROUND), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
                          appEvent(SDL_APP_DIDENTERFOREGROUND), windowEvent(SDL_WINDOWEVENT_MOVED)});
  std::vector<Kind> kinds;
  for (const PlatformEvent& e : got) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::FocusLost, Kind::FocusLost, Kind::FocusLost, Kind::FocusGained,
                                      Kind::FocusGained}));
}

}  // namespace
}  // namespace window
