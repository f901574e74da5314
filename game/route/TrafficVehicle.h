#pragma once

#include "engine/ClassRegistry.h"
#include "engine/Component.h"

namespace game {

// What kind of driver a traffic vehicle has, on its prefab's root: the speed it likes on an open road
// and what it can do (a tractor crawls, a truck brakes late). The traffic controller drives it; its
// length and width are its body's.
class TrafficVehicle : public engine::Component {
 public:
  float cruise = 12.0f;        // m/s on an open road, before the road's own limit
  float acceleration = 2.0f;   // m/s^2
  float deceleration = 6.0f;   // m/s^2, braking hard
  float turningRadius = 6.0f;  // metres

  static void bind(engine::Binder<TrafficVehicle>& b) {
    b.field("cruise", &TrafficVehicle::cruise)
        .field("acceleration", &TrafficVehicle::acceleration)
        .field("deceleration", &TrafficVehicle::deceleration)
        .field("turningRadius", &TrafficVehicle::turningRadius);
  }
};

}  // namespace game
