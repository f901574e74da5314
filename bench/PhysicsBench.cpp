// One physics step of the heaviest route level: the level with the longest bridge (30 hinged
// segments) active with its ground (the route's terrain and road), the bus on its wheels on the
// bridge with the driver aboard, every marker, zone and the boarding zone present as volumes. Three
// cases: the bus standing on the middle of the bridge, the same with twelve traffic vehicles driving
// the road, and the bus driving across it flat out along the road. Bodies at rest sleep, which makes a
// step cheap: the standing cases wake every body before each step, so that they measure the bridge and
// the bus at work (the counter `awake` tells how many were, 31: the bus and the 30 planks, and the
// cars). The other counters tell how far the bridge sags, that it stays together and how fast the bus
// goes. The level's scenery is in the world too, each tree, rock and house a static collider
// (`bodies` counts them with the rest).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "game/GameClasses.h"
#include "game/route/TrafficPlanner.h"
#include "physics/PhysicsWorld.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLevel = "Levels/Level2";

class RouteWorld {
 public:
  RouteWorld() {
    game::registerGameClasses(registry_);
    log_.setStderr(false);
    engine_ = std::make_unique<engine::Engine>(
        registry_, log_,
        engine::EngineSettings{BUSGAME_SOURCE_DIR, data_.path(), {{"HolderBus", "HolderBus.json"}}});
    physics_ = std::make_unique<physics::PhysicsWorld>(*engine_);
    physics_->attach();
    engine_->start();
    engine_->runFrame();
    engine::SceneManager& scenes = engine_->scenes();
    engine::SceneObject* levels = scenes.findObject("Levels");
    engine::SceneObject* level = scenes.findObject(kLevel);
    engine::SceneObject* bridge = scenes.findObject(std::string(kLevel) + "/Bridge");
    engine::SceneObject* bus = scenes.findObject("Bus");
    if (!levels || !level || !bridge || !bus)
      throw std::runtime_error("HolderBus lacks the level, bridge or bus");
    for (const auto& child : levels->children()) child->setActive(child.get() == level);
    bridge_ = bridge;
    bus_ = bus;
    engine::SceneObject* route = level->findChild("Route");
    if (!route || !route->route) throw std::runtime_error("the level has no route");
    route_ = &*route->route;
    // The river with the longest bridge, and how high the bus's centre rides above the road.
    const engine::River* river = nullptr;
    for (const engine::River& r : route_->rivers) {
      if (r.bridge && (!river || r.gapTo - r.gapFrom > river->gapTo - river->gapFrom)) river = &r;
    }
    if (!river) throw std::runtime_error("the level has no bridge on its route");
    gapFrom_ = river->gapFrom;
    gapTo_ = river->gapTo;
    const engine::Vec3 start = bus->worldPosition();
    restAbove_ = start.y - route_->at(route_->distanceOf(start)).centre.y;
    bus->body->constraints = engine::BodyConstraints::None;
    // The driver is aboard: boarding switches the one on foot off.
    if (engine::SceneObject* driver = scenes.findObject("ThirdPerson")) driver->setActive(false);
    placeBus((gapFrom_ + gapTo_) / 2);
    for (int i = 0; i < 30; ++i) engine_->runFrame();
  }
  ~RouteWorld() {
    physics_->detach();
    engine_.reset();
  }
  RouteWorld(const RouteWorld&) = delete;
  RouteWorld& operator=(const RouteWorld&) = delete;

  physics::PhysicsWorld& physics() { return *physics_; }
  engine::Engine& engine() { return *engine_; }
  engine::SceneObject& bus() { return *bus_; }
  // The bus put on the road `distance` metres along it, facing along it, at rest; on the bridge, on
  // its planks (0.15 m above the road's line).
  void placeBus(float distance) {
    const engine::RoadPoint at = route_->at(distance);
    const engine::Vec3 forward = route_->forwardAt(distance);
    const bool onBridge = distance > gapFrom_ && distance < gapTo_;
    bus_->setPosition(at.centre + engine::Vec3{0, restAbove_ + (onBridge ? 0.15f : 0.0f), 0});
    bus_->setRotation({0, std::atan2(forward.x, forward.z) * 180 / std::numbers::pi_v<float>, 0});
  }
  float gapFrom() const { return gapFrom_; }
  const engine::Route& route() const { return *route_; }
  float gapTo() const { return gapTo_; }
  // How far along the road the bus is.
  float busAlong() const { return route_->distanceOf(bus_->worldPosition()); }
  // How far below the banks the middle of the lowest segment of the bridge hangs.
  float sag() const {
    float lowest = 0;
    for (const auto& segment : bridge_->children()) lowest = std::min(lowest, segment->position().y);
    // The planks' tops are level with the banks, the bridge object half a plank (0.15 m) below them.
    return 0.15f - lowest;
  }
  // The widest gap between the ends of two planks next to each other: how far the joints give.
  float widestGap() const {
    float widest = 0;
    const auto& segments = bridge_->children();
    const auto end = [](const engine::SceneObject& plank, float sign) {
      return plank.position() + engine::Quat::fromEuler(plank.rotation()).rotate({0, 0, sign * 1.0f});
    };
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
      if (!segments[i]->body || !segments[i + 1]->body) continue;
      const engine::Vec3 gap = end(*segments[i], 1) - end(*segments[i + 1], -1);
      widest = std::max(widest, std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z));
    }
    return widest;
  }
  // The farthest segment along the bridge: where the last one was laid when the bridge holds together.
  float reach() const {
    float out = 0;
    for (const auto& segment : bridge_->children()) out = std::max(out, segment->position().z);
    return out;
  }

 private:
  testsupport::TempFolder data_{"physicsbench"};
  engine::ClassRegistry registry_;
  engine::Log log_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<physics::PhysicsWorld> physics_;
  engine::SceneObject* bridge_ = nullptr;
  engine::SceneObject* bus_ = nullptr;
  const engine::Route* route_ = nullptr;
  float gapFrom_ = 0, gapTo_ = 0;
  float restAbove_ = 0;
};

void countWorld(benchmark::State& state, RouteWorld& world) {
  state.counters["bodies"] = static_cast<double>(world.physics().bodyCount());
  state.counters["volumes"] = static_cast<double>(world.physics().volumeCount());
  state.counters["joints"] = static_cast<double>(world.physics().jointCount());
  state.counters["awake"] = static_cast<double>(world.physics().awakeCount());
  state.counters["sag_m"] = world.sag();
  state.counters["reach_m"] = world.reach();
  state.counters["gap_m"] = world.widestGap();
}

void BM_PhysicsStepRouteLevel(benchmark::State& state) {
  RouteWorld world;
  for (auto _ : state) {
    world.physics().wakeAll();
    world.physics().step();
  }
  countWorld(state, world);
  state.counters["speed_mps"] = world.bus().vehicle->speed;
}
BENCHMARK(BM_PhysicsStepRouteLevel)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The same step with the level's road full of traffic: the twelve vehicles of the scene's pool (the
// most a level holds) driving both ways beyond the bridge at 10 m/s, each steering for its lane as the
// traffic controller has it (its aim and speed set every half second of steps, outside the timing;
// one that reaches the far end, or the bridge coming back, starts that way again behind the others).
class TrafficOnTheRoad {
 public:
  explicit TrafficOnTheRoad(RouteWorld& world) : world_(world), planner_(world.route()) {
    engine::SceneObject* pool = world.engine().scenes().findObject("Traffic");
    if (!pool || pool->childCount() == 0) throw std::runtime_error("HolderBus has no traffic pool");
    int k = 0;
    for (const auto& child : pool->children()) {
      cars_.push_back({child.get(), world.gapTo() + 40 + 22.0f * static_cast<float>(k), k % 2 ? -1 : 1});
      ++k;
    }
    for (Car& car : cars_) {
      car.object->traffic.emplace();
      place(car);
      car.object->setActive(true);
    }
  }
  int count() const { return static_cast<int>(cars_.size()); }
  float meanSpeed() const {
    float sum = 0;
    for (const Car& car : cars_) sum += car.object->traffic->speedNow;
    return sum / static_cast<float>(cars_.size());
  }
  // Each car's aim ahead on its lane; one near the end of its way back where it began.
  void steer() {
    for (Car& car : cars_) {
      car.along = planner_.alongNear(car.object->worldPosition(), car.along - 15, car.along + 15);
      // None meets the bus on the bridge: in play they stop short of it.
      // Taken back to the start of its way, behind the last of those driving it: the spacing stays.
      if (car.way > 0 && car.along > world_.route().length() - 40) {
        car.along = world_.gapTo() + 40;
        place(car);
      } else if (car.way < 0 && car.along < world_.gapTo() + 15) {
        car.along = world_.route().length() - 60;
        place(car);
      }
      const float width = car.object->body->size.x;
      car.object->traffic->aim =
          planner_.lanePoint(car.along + 10.0f * static_cast<float>(car.way), car.way, width);
      car.object->traffic->speed = 10;
    }
  }

 private:
  struct Car {
    engine::SceneObject* object;
    float along;
    int way;
  };
  void place(Car& car) {
    const engine::Vec3 at = planner_.lanePoint(car.along, car.way, car.object->body->size.x);
    const engine::Vec3 forward = world_.route().forwardAt(car.along) * static_cast<float>(car.way);
    car.object->setPosition(at + engine::Vec3{0, car.object->body->size.y / 2, 0});
    car.object->setRotation({0, std::atan2(forward.x, forward.z) * 180 / std::numbers::pi_v<float>, 0});
    car.object->body->velocity = forward * 10.0f;
  }

  RouteWorld& world_;
  game::TrafficPlanner planner_;
  std::vector<Car> cars_;
};

void BM_PhysicsStepRouteLevelTraffic(benchmark::State& state) {
  RouteWorld world;
  TrafficOnTheRoad traffic(world);
  traffic.steer();
  int sinceSteer = 0;
  for (auto _ : state) {
    if (++sinceSteer == 30) {
      state.PauseTiming();
      traffic.steer();
      sinceSteer = 0;
      state.ResumeTiming();
    }
    world.physics().wakeAll();
    world.physics().step();
  }
  countWorld(state, world);
  state.counters["cars"] = traffic.count();
  state.counters["car_speed_mps"] = traffic.meanSpeed();
}
BENCHMARK(BM_PhysicsStepRouteLevelTraffic)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// What a level's start and end cost the physics: the longest city level (the most scenery, each
// piece's collider a static body) made active, so that its ground and colliders go into the world,
// and inactive again, out of it.
void BM_PhysicsLevelInAndOut(benchmark::State& state) {
  RouteWorld world;
  engine::SceneObject* levels = world.engine().scenes().findObject("Levels");
  engine::SceneObject* level = world.engine().scenes().findObject("Levels/Level4");
  if (!levels || !level) throw std::runtime_error("HolderBus lacks its last level");
  for (const auto& child : levels->children()) child->setActive(false);
  const std::size_t before = world.physics().bodyCount();
  std::size_t inside = 0;
  for (auto _ : state) {
    level->setActive(true);
    inside = world.physics().bodyCount();
    level->setActive(false);
    world.physics().step();
  }
  state.counters["level_bodies"] = static_cast<double>(inside - before);
}
BENCHMARK(BM_PhysicsLevelInAndOut)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepBusCrossingBridge(benchmark::State& state) {
  RouteWorld world;
  world.placeBus(world.gapFrom() - 25);
  world.engine().input().driving().gas = true;
  float fastest = 0;
  for (auto _ : state) {
    world.physics().step();
    fastest = std::max(fastest, world.bus().vehicle->speed);
    if (world.busAlong() > world.gapTo() + 15) {
      state.PauseTiming();
      world.placeBus(world.gapFrom() - 25);
      state.ResumeTiming();
    }
  }
  countWorld(state, world);
  state.counters["speed_mps"] = fastest;
}
BENCHMARK(BM_PhysicsStepBusCrossingBridge)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
