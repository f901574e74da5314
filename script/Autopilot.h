#pragma once

#include "engine/Math.h"
#include "engine/Vehicle.h"

namespace engine {
struct Route;
}

namespace script {

// A driver for play scripts that takes the bus along a road to a goal through the same controls a
// player has: the pedals, and the steering of the run's control mode (the wheel in mode 2, the arrows
// otherwise). On a level with a route it follows the road's centreline: it steers for the centreline
// point some way ahead of where the bus is along the road (farther at speed), holds the cruising speed
// and slows in time for the bends and steep grades ahead. Without a route the road runs along +z, so
// the way to the goal is the line along z through it. It has no state of its own, so the same bus
// gets the same controls.
class Autopilot {
 public:
  // What the autopilot reads of the bus each frame: where it is, which way it faces (any length), its
  // speed along that way and how far its front wheels are turned (radians, positive to the right).
  struct Bus {
    engine::Vec3 position;
    engine::Vec3 forward;
    float speed = 0.0f;
    float steerAngle = 0.0f;
  };

  // `route` (may be null) is the road the goal is on; `drive` how the bus steers, brakes and
  // corners. The route must outlive the autopilot.
  Autopilot(engine::Vec3 goal, float cruise, const engine::Route* route = nullptr,
            const engine::DriveSettings& drive = {});

  // The controls for the next frame.
  engine::DrivingControls controls(const Bus& bus, int mobileControlMode) const;

  // The point the autopilot steers for.
  engine::Vec3 aim(const Bus& bus) const;
  // The speed it holds now: the cruise, or less where a bend, a crest or a steep grade ahead asks for
  // it within the distance the bus needs to slow down.
  float targetSpeed(const Bus& bus) const;

  // How far ahead on the road the autopilot aims at this speed.
  static float lookahead(float speed);
  // The fastest a bend of this curvature (1 / radius in metres) is driven at.
  static float bendSpeed(float curvature);

 private:
  // Which way along the route the goal lies from `distance`: 1 on, -1 back.
  float towardGoal(float distance) const;
  float limitAt(float distance) const;

  engine::Vec3 goal_;
  float cruise_;
  const engine::Route* route_;
  engine::DriveSettings drive_;
  float goalDistance_ = 0.0f;  // along the route
  float goalOffset_ = 0.0f;    // right of the centreline there
};

}  // namespace script
