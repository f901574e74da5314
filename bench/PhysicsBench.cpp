// One physics step of the heaviest route level: the level with the longest bridge active, the bus
// resting on the middle of its hinged segments, every marker, zone and the boarding zone present as
// volumes. The counters tell how far the bridge sags under the bus and that it stays together.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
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

namespace {

namespace fs = std::filesystem;

constexpr const char* kLevel = "Levels/Level2";

class RouteWorld {
 public:
  RouteWorld() {
    std::string pattern = (fs::temp_directory_path() / "busgame-physicsbench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
    data_ = pattern;
    game::registerGameClasses(registry_);
    log_.setStderr(false);
    engine_ = std::make_unique<engine::Engine>(
        registry_, log_,
        engine::EngineSettings{BUSGAME_SOURCE_DIR, data_, {{"HolderBus", "HolderBus.json"}}});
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
    const engine::Vec3 middle = bridge->position() + engine::Vec3{0, 1.9f, 30};
    bridge_ = bridge;
    bus->setPosition(middle);
    bus->body->constraints = engine::BodyConstraints::None;
    for (int i = 0; i < 30; ++i) engine_->runFrame();
  }
  ~RouteWorld() {
    physics_->detach();
    engine_.reset();
    std::error_code ec;
    fs::remove_all(data_, ec);
  }
  RouteWorld(const RouteWorld&) = delete;
  RouteWorld& operator=(const RouteWorld&) = delete;

  physics::PhysicsWorld& physics() { return *physics_; }
  // How far below the banks the lowest segment of the bridge hangs (the river bed is 6 m below them).
  float sag() const {
    float lowest = 0;
    for (const auto& segment : bridge_->children()) lowest = std::min(lowest, segment->position().y);
    return -(lowest + bridge_->position().y);
  }
  // The farthest segment along the bridge: where the last one was laid when the bridge holds together.
  float reach() const {
    float out = 0;
    for (const auto& segment : bridge_->children()) out = std::max(out, segment->position().z);
    return out;
  }

 private:
  fs::path data_;
  engine::ClassRegistry registry_;
  engine::Log log_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<physics::PhysicsWorld> physics_;
  engine::SceneObject* bridge_ = nullptr;
};

void BM_PhysicsStepRouteLevel(benchmark::State& state) {
  RouteWorld world;
  for (auto _ : state) world.physics().step();
  state.counters["bodies"] = static_cast<double>(world.physics().bodyCount());
  state.counters["volumes"] = static_cast<double>(world.physics().volumeCount());
  state.counters["joints"] = static_cast<double>(world.physics().jointCount());
  state.counters["sag_m"] = world.sag();
  state.counters["reach_m"] = world.reach();
}
BENCHMARK(BM_PhysicsStepRouteLevel)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
