#include "engine/Input.h"

namespace engine {

float Input::axis(std::string_view name) const {
  if (name == "Mouse X") return dx_;
  if (name == "Mouse Y") return dy_;
  auto either = [this](std::string_view arrow, std::string_view letter) {
    return keyHeld(arrow) || keyHeld(letter) ? 1.0f : 0.0f;
  };
  if (name == "Horizontal") return either("right", "d") - either("left", "a");
  if (name == "Vertical") return either("up", "w") - either("down", "s");
  return 0.0f;
}

void Input::pressKey(std::string_view key) {
  keys_.emplace(key);
}

void Input::releaseKey(std::string_view key) {
  if (auto it = keys_.find(key); it != keys_.end()) keys_.erase(it);
}

void Input::pressPointer() {
  down_ = true;
  held_ = true;
}

void Input::releasePointer() {
  up_ = true;
  held_ = false;
}

void Input::movePointer(float dx, float dy) {
  dx_ += dx;
  dy_ += dy;
}

void Input::endFrame() {
  down_ = up_ = false;
  dx_ = dy_ = 0;
}

}  // namespace engine
