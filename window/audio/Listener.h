#pragma once

#include "engine/Math.h"

namespace window {

// Where the world's sounds are heard from: the camera that draws the frame, in the engine's
// left-handed axes (x right, y up, z forward).
struct Listener {
  engine::Vec3 position;
  engine::Vec3 forward{0, 0, 1};
  engine::Vec3 up{0, 1, 0};
};

}  // namespace window
