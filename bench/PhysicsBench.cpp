// One physics step of the heaviest route level: the level with the longest bridge (30 hinged
// segments) active, the bus on its wheels on the bridge, every marker, zone and the boarding zone
// present as volumes. Two cases: the bus standing on the middle of the bridge, and the bus driving
// across it flat out. Bodies at rest sleep, which makes a step cheap: the standing case wakes every
// body before each step, so that it measures the bridge and the bus at work (the counter `awake`
// tells how many were, 31: the bus and the 30 planks). The other counters tell how far the bridge
// sags, that it stays together and how fast the bus goes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "game/GameClasses.h"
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
    // On its wheels on the planks' top (0.15 m above the bridge's line).
    onBridge_ = bridge->position() + engine::Vec3{0, 0.15f + bus->position().y, 0};
    bus->setPosition(onBridge_ + engine::Vec3{0, 0, 30});
    bus->body->constraints = engine::BodyConstraints::None;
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
  // The bus put `z` metres along the bridge from its start (negative: before it), at rest.
  void placeBus(float z) { bus_->setPosition(onBridge_ + engine::Vec3{0, 0, z}); }
  // How far below the banks the lowest segment of the bridge hangs (the river bed is 6 m below them).
  float sag() const {
    float lowest = 0;
    for (const auto& segment : bridge_->children()) lowest = std::min(lowest, segment->position().y);
    return -(lowest + bridge_->position().y);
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
  // Where the bridge ends, along the road.
  float bridgeEnd() const { return bridge_->position().z + reach(); }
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
  engine::Vec3 onBridge_;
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

void BM_PhysicsStepBusCrossingBridge(benchmark::State& state) {
  RouteWorld world;
  world.placeBus(-25);
  world.engine().input().driving().gas = true;
  float fastest = 0;
  for (auto _ : state) {
    world.physics().step();
    fastest = std::max(fastest, world.bus().vehicle->speed);
    if (world.bus().position().z > world.bridgeEnd() + 15) {
      state.PauseTiming();
      world.placeBus(-25);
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
