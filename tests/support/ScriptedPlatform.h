#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/platform/Platform.h"

namespace testsupport {

// A platform whose events the test hands over; drawing goes to a real offscreen surface, so the
// window's renderer is the game's.
class ScriptedPlatform : public window::Platform {
 public:
  explicit ScriptedPlatform(std::unique_ptr<window::Platform> surface);
  int width() const override;
  int height() const override;
  std::vector<window::PlatformEvent> poll() override;
  void present() override;
  bool onHold() const override { return held; }
  void setEventsNow(std::function<void()> now) override { eventsNow = std::move(now); }

  // Handed over at the next poll.
  std::vector<window::PlatformEvent> pending;
  // The platform holds the game (a phone held upright).
  bool held = false;
  // What the window asked to be called from inside a player's event (Platform::setEventsNow).
  std::function<void()> eventsNow;

 private:
  std::unique_ptr<window::Platform> surface_;
};

window::PlatformEvent keyEvent(window::PlatformEvent::Kind kind, std::string name);
window::PlatformEvent pointerEvent(window::PlatformEvent::Kind kind, long long finger, float x, float y);
window::PlatformEvent windowEvent(window::PlatformEvent::Kind kind);

}  // namespace testsupport
