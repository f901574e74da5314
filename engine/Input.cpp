#include "engine/Input.h"

namespace engine {

float Input::axis(std::string_view name) const {
  if (name == "Mouse X") return dx_;
  if (name == "Mouse Y") return dy_;
  return 0.0f;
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
