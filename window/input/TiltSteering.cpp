#include "window/input/TiltSteering.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace window {

namespace {

constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;

}  // namespace

bool TiltSteering::roll(const DeviceTilt& tilt, float& degrees) {
  if (!std::isfinite(tilt.beta) || !std::isfinite(tilt.gamma) || !std::isfinite(tilt.screenAngle))
    return false;
  // Gravity in the device's own axes (x right and y up the natural upright screen, z out of it),
  // from the angles' order of turns: about z, then x (beta), then y (gamma).
  const float beta = tilt.beta * kRadians, gamma = tilt.gamma * kRadians;
  const float gx = std::cos(beta) * std::sin(gamma);
  const float gy = -std::sin(beta);
  // The same on the screen as it is turned now: its right and its up in the device's axes.
  const float angle = tilt.screenAngle * kRadians;
  const float right = gx * std::cos(angle) - gy * std::sin(angle);
  const float up = gx * std::sin(angle) + gy * std::cos(angle);
  // Flat on its back, gravity has next to nothing along the screen: no roll to be read.
  if (std::hypot(right, up) < 0.15f) return false;
  // Held level, gravity points straight down the screen; turned clockwise, it swings to the screen's
  // right.
  degrees = std::atan2(right, -up) / kRadians;
  return true;
}

bool TiltSteering::calibrate(const DeviceTilt& tilt) {
  float degrees = 0;
  if (!roll(tilt, degrees)) return false;
  straight_ = degrees;
  last_ = 0;
  calibrated_ = true;
  return true;
}

float TiltSteering::wheel(const DeviceTilt& tilt, float deadZone, float fullLock) {
  if (!calibrated_ && !calibrate(tilt)) return 0;
  float degrees = 0;
  if (!roll(tilt, degrees)) return last_;
  float off = degrees - straight_;
  while (off > 180) off -= 360;
  while (off < -180) off += 360;
  const float size = std::abs(off);
  last_ = size <= deadZone || fullLock <= deadZone
              ? 0.0f
              : std::copysign(std::min((size - deadZone) / (fullLock - deadZone), 1.0f), off);
  return last_;
}

}  // namespace window
