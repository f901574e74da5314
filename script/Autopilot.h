#pragma once

#include "engine/Math.h"
#include "engine/Vehicle.h"

namespace script {

// A driver for play scripts that takes the bus along a road to a goal through the same controls a
// player has: the pedals, and the steering of the run's control mode (the wheel in mode 2, the arrows
// otherwise). Roads run along +z, so the way to the goal is the line along z through it: the
// autopilot steers for a point on that line some way ahead of the bus (farther at speed) and holds
// the cruising speed with gas and brake. It has no state, so the same bus gets the same controls.
class Autopilot {
 public:
  Autopilot(engine::Vec3 goal, float cruise) : goal_(goal), cruise_(cruise) {}

  // The controls for the next frame, from where the bus is, which way it faces (any length) and its
  // speed along that way.
  engine::DrivingControls controls(engine::Vec3 position, engine::Vec3 forward, float speed,
                                   int mobileControlMode) const;

  // How far ahead on the road the autopilot aims at this speed.
  static float lookahead(float speed);

 private:
  engine::Vec3 goal_;
  float cruise_;
};

}  // namespace script
