#pragma once

#include <cstdint>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/Math.h"
#include "game/route/TrafficPlanner.h"

namespace engine {
struct Route;
}

namespace game {

class RouteController;

// The traffic of a route scene: the level's road carries the vehicles of `cars` (a pool, each with a
// body and a TrafficVehicle) up to the number its route's traffic asks per kilometre about the bus,
// both ways, keeping right (TrafficPlanner drives them). They come in out of view, far ahead of the
// bus or behind it, and go when they fall out of the stretch about it; one that is stuck (pushed off
// its lane or held fast) goes once it is out of sight. None is on a bridge while the bus crosses it,
// nor about a stop while its cut-scene plays (those there as it starts go with the cut). Their
// headlights shine in an evening level, their brake lights while they brake.
//
// Where each comes, which way and how fast it goes follow from the route's traffic seed and what
// happened before on the engine's clock, so a run played again is the same run.
class TrafficController : public engine::Component {
 public:
  engine::SceneObject* controller = nullptr;  // the level controller: the level, the bus, the cut-scenes
  std::vector<engine::SceneObject*> cars;
  float ahead = 260.0f;        // metres along the road ahead of the bus that traffic drives in
  float behind = 120.0f;       // and behind it
  float comeAhead = 170.0f;    // the nearest ahead a vehicle comes in, out of view
  float comeBehind = 50.0f;    // and behind
  float shotReach = 70.0f;     // metres about a stop that its cut-scene keeps clear
  float bridgeReach = 80.0f;   // metres before or after a bridge the bus closes it from
  float stuckSeconds = 8.0f;   // held fast this long while it wants to go: stuck
  float offLaneMetres = 3.0f;  // this far off its lane's line for a few seconds: stuck

  static void bind(engine::Binder<TrafficController>& b);

  void onStart() override;
  void onFrame() override;

  // The vehicles on the road now (for scripts and tests).
  int onRoad() const;

 private:
  struct Car {
    engine::SceneObject* object = nullptr;
    TrafficPlanner::Vehicle vehicle;
    bool active = false;
    float stuck = 0;    // seconds held fast while wanting to go
    float offLane = 0;  // seconds off its lane
  };
  struct Zone {
    float from, to;
  };

  RouteController* level() const;
  void reset();
  std::uint32_t next();
  float unit();
  void place(Car& car, const TrafficPlanner& planner, float along, int way, float speed);
  void remove(Car& car);
  bool outOfSight(engine::Vec3 place) const;
  void spawn(const TrafficPlanner& planner, float busAt, bool anywhere, const std::vector<Zone>& closed);
  void setGlow(engine::SceneObject* object, float glow);

  std::vector<Car> pool_;
  const engine::SceneObject* levelObject_ = nullptr;
  std::uint32_t state_ = 1;
  bool filled_ = false;
  float sinceSpawn_ = 0;
  bool evening_ = false;
  engine::Vec3 busAt_, busForward_;
  float busAlong_ = 0;
};

}  // namespace game
