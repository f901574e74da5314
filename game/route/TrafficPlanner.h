#pragma once

#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace engine {
struct Route;
}

namespace game {

// How the traffic of a level's road drives its two lanes, keeping right: every vehicle has a way along
// the road (+1 with the distances, -1 against them), a place along it and a lane at the kerb on its
// right. Each looks ahead along its lane and takes the speed that lets it stop short of the nearest
// thing there: the vehicle ahead on the same lane, the bus where the bus reaches into its lane, a hold
// (a bridge closed while the bus crosses, the edge of a stop's cut-scene, the road's end). Otherwise
// it drives at its own cruise, slower through the bends. Nothing here has state of its own: the same
// places give the same plan.
class TrafficPlanner {
 public:
  // m/s^2 a vehicle brakes by to stop behind what is ahead, gently; and what it turns at in a bend.
  static constexpr float kComfortBraking = 2.5f;
  static constexpr float kBendGrip = 2.0f;
  // Metres it stops short of what is ahead, and how far ahead it looks at most.
  static constexpr float kStandstillGap = 4.0f;
  static constexpr float kLookAhead = 80.0f;
  // Metres of room it keeps from the kerb, and from the bus's sides in its reckoning.
  static constexpr float kKerbRoom = 0.3f;
  static constexpr float kBusRoom = 0.4f;

  // A vehicle on the road as the planner sees it.
  struct Vehicle {
    float along = 0;   // metres along the road, of its middle
    int way = 1;       // +1 with the distances, -1 against them
    float length = 4;  // metres nose to tail
    float width = 1.8f;
    float cruise = 10;  // m/s it drives at on an open road
  };
  // The bus as it lies on the road: the stretch along the road and across it (metres right of the
  // centreline) that its four corners span.
  struct Footprint {
    float alongFrom = 0, alongTo = 0;
    float rightFrom = 0, rightTo = 0;
  };
  // A place on the road no vehicle goes past while it holds: `way` 0 for both ways.
  struct Hold {
    float at = 0;
    int way = 0;
  };
  struct Plan {
    engine::Vec3 aim;  // the point of its lane it steers for
    float speed = 0;   // m/s it should go now
    float gap = 0;     // metres to what stops it ahead (kLookAhead when the lane is clear)
  };

  explicit TrafficPlanner(const engine::Route& route) : route_(route) {}

  // Metres right of the centreline (for a way of +1; left for -1) that a vehicle this wide drives at
  // where the road is `roadWidth` wide: near its kerb, but never past the middle of its half.
  static float laneOffset(float roadWidth, float vehicleWidth);
  // The fastest a vehicle goes that can still stop `gap` metres on.
  static float stoppingSpeed(float gap);

  // The point of the vehicle's lane at `along` (its height the road's).
  engine::Vec3 lanePoint(float along, int way, float vehicleWidth) const;
  // Where the bus lies on the road, from its middle, its forward direction and its size.
  Footprint footprintOf(engine::Vec3 middle, engine::Vec3 forward, float length, float width,
                        float along) const;
  // Whether the bus reaches into the lane the vehicle drives.
  bool intoLane(const Vehicle& v, const Footprint& bus) const;
  // The plan of `v` (among `others`, which may hold it too) for its current speed `speed`.
  Plan plan(const Vehicle& v, float speed, const std::vector<Vehicle>& others, const Footprint* bus,
            const std::vector<Hold>& holds) const;
  // The place along the road nearest `place` between `from` and `to` metres (a vehicle's own stretch,
  // so that a hairpin's other leg is not taken for it).
  float alongNear(engine::Vec3 place, float from, float to, float* right = nullptr) const;

  const engine::Route& route() const { return route_; }

 private:
  float bendSpeed(float along, int way, float ahead) const;

  const engine::Route& route_;
};

}  // namespace game
