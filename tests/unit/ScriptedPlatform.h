#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "window/platform/Platform.h"

namespace window::testing {

// A platform whose events the test hands over; drawing goes to a real offscreen surface, so the
// window's renderer is the game's.
class ScriptedPlatform : public Platform {
 public:
  explicit ScriptedPlatform(std::unique_ptr<Platform> surface) : surface_(std::move(surface)) {}
  int width() const override { return surface_->width(); }
  int height() const override { return surface_->height(); }
  std::vector<PlatformEvent> poll() override { return std::exchange(pending, {}); }
  void present() override { surface_->present(); }

  std::vector<PlatformEvent> pending;

 private:
  std::unique_ptr<Platform> surface_;
};

inline PlatformEvent keyEvent(PlatformEvent::Kind kind, std::string name) {
  PlatformEvent e;
  e.kind = kind;
  e.key = std::move(name);
  return e;
}

inline PlatformEvent pointerEvent(PlatformEvent::Kind kind, long long finger, float x, float y) {
  PlatformEvent e;
  e.kind = kind;
  e.pointer = finger;
  e.x = x;
  e.y = y;
  return e;
}

inline PlatformEvent windowEvent(PlatformEvent::Kind kind) {
  PlatformEvent e;
  e.kind = kind;
  return e;
}

}  // namespace window::testing
