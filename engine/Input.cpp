/*
 * Gathers key, pointer and controller reports into state that axis reads as numbers, until
 * endFrame clears the part that belongs to one frame.
 */
#include "engine/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Input::axis(std::string_view name) const {
  if (name == "Mouse X") return dx_;
  if (name == "Mouse Y") return dy_;
  auto either = [this](std::string_view arrow, std::string_view letter) {
    return keyHeld(arrow) || keyHeld(letter) ? 1.0f : 0.0f;
  };
  // Clamped after adding: "right" held with the pad at -0.25 gives 0.75, and with the pad at 0.5
  // gives 1.
  auto held = [](float keys, float pad) { return std::clamp(keys + pad, -1.0f, 1.0f); };
  if (name == "Horizontal") return held(either("right", "d") - either("left", "a"), padHorizontal_);
  if (name == "Vertical") return held(either("up", "w") - either("down", "s"), padVertical_);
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

// A press and release within one frame leave both down_ and up_ set, so a short tap is still seen.
void Input::releasePointer() {
  up_ = true;
  held_ = false;
}

void Input::movePointer(float dx, float dy) {
  dx_ += dx;
  dy_ += dy;
}

// std::clamp would let NaN through, hence the isfinite test.
void Input::setPadAxes(float horizontal, float vertical) {
  // A controller that reports nonsense steers nothing rather than full lock.
  padHorizontal_ = std::isfinite(horizontal) ? std::clamp(horizontal, -1.0f, 1.0f) : 0.0f;
  padVertical_ = std::isfinite(vertical) ? std::clamp(vertical, -1.0f, 1.0f) : 0.0f;
}

void Input::endFrame() {
  down_ = up_ = false;
  dx_ = dy_ = 0;
}

}  // namespace engine
