#pragma once

#include "engine/Math.h"

namespace engine {

// A traffic car's body as game code drives it (game/route/TrafficController) and the physics moves it
// (physics/TrafficCar): it steers for a point of its lane and holds a speed, stays on the road's
// surface and upright, and is pushed about by what strikes it (the bus) before it takes up its way
// again. Game code puts it on an object with a body before it activates the object; it is no scene
// data. A car's body meets the bus, the other cars and the scenery, never the ground it rides on nor
// a bridge's planks, and no trigger volume hears it.
struct TrafficDrive {
  // Set by game code.
  Vec3 aim;                    // the point of its lane it steers for, a few metres ahead (world)
  float speed = 0.0f;          // m/s it wants to go now along its heading; 0 stops it
  float acceleration = 2.0f;   // m/s^2 it speeds up by at most
  float deceleration = 6.0f;   // m/s^2 it brakes by at most
  float turningRadius = 6.0f;  // metres: the tightest it turns at any speed

  // Written by the physics after every step.
  float speedNow = 0.0f;  // m/s along its heading (negative when pushed back)
  float drift = 0.0f;     // m/s across its heading: how hard something pushes it sideways
};

}  // namespace engine
