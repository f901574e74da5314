/*
 * Feeds the window events from a list while size and drawing stay with the wrapped surface. A test
 * fills the list, for instance with the builders below, and the next poll takes it whole.
 */
#include "tests/support/ScriptedPlatform.h"

#include <utility>

namespace testsupport {

ScriptedPlatform::ScriptedPlatform(std::unique_ptr<window::Platform> surface)
    : surface_(std::move(surface)) {}

int ScriptedPlatform::width() const {
  return surface_->width();
}

int ScriptedPlatform::height() const {
  return surface_->height();
}

std::vector<window::PlatformEvent> ScriptedPlatform::poll() {
  // The exchange leaves the list empty, so an event is delivered once and anything added
  // afterwards waits for the next poll.
  return std::exchange(pending, {});
}

void ScriptedPlatform::present() {
  surface_->present();
}

window::PlatformEvent keyEvent(window::PlatformEvent::Kind kind, std::string name) {
  window::PlatformEvent e;
  e.kind = kind;
  e.key = std::move(name);
  return e;
}

window::PlatformEvent pointerEvent(window::PlatformEvent::Kind kind, long long finger, float x, float y) {
  window::PlatformEvent e;
  e.kind = kind;
  e.pointer = finger;
  e.x = x;
  e.y = y;
  return e;
}

window::PlatformEvent windowEvent(window::PlatformEvent::Kind kind) {
  window::PlatformEvent e;
  e.kind = kind;
  return e;
}

}  // namespace testsupport
