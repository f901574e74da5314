#include "script/Autopilot.h"

#include <algorithm>
#include <cmath>

namespace script {

namespace {

// Radians of heading error that ask for the full wheel; the arrows answer only a clear error, so
// that they do not flick from side to side about the line.
constexpr float kFullWheel = 0.35f;
constexpr float kArrowDeadband = 0.15f;

}  // namespace

float Autopilot::lookahead(float speed) {
  return std::max(10.0f, 1.5f * std::abs(speed));
}

engine::DrivingControls Autopilot::controls(engine::Vec3 position, engine::Vec3 forward, float speed,
                                            int mobileControlMode) const {
  const float ahead = lookahead(speed);
  const float dz = goal_.z - position.z;
  engine::Vec3 aim = goal_;
  if (std::abs(dz) > ahead) aim.z = position.z + std::copysign(ahead, dz);
  const float toX = aim.x - position.x;
  const float toZ = aim.z - position.z;
  // Left-handed, y up: the right of a heading (x, z) is (z, -x).
  const float along = toX * forward.x + toZ * forward.z;
  const float across = toX * forward.z - toZ * forward.x;
  const float error = std::atan2(across, along);  // positive: the aim is to the right

  engine::DrivingControls out;
  const float wheel = std::clamp(error / kFullWheel, -1.0f, 1.0f);
  if (mobileControlMode == 2) {
    out.wheel = wheel;
  } else {
    out.right = wheel > kArrowDeadband;
    out.left = wheel < -kArrowDeadband;
  }
  // Below the cruising speed the gas; well above it the brake, but only while still rolling forward
  // (at a standstill the brake would reverse).
  if (speed < cruise_ - 0.3f)
    out.gas = true;
  else if (speed > cruise_ + 1.0f && speed > 0.5f)
    out.brake = true;
  return out;
}

}  // namespace script
