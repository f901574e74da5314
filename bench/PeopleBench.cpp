// What the people of the route scenes cost a frame: a whole engine frame, with the physics attached
// (which hears every place and turn the animation sets), of the city scene's level 2, the one with the
// most passengers (five) and a bridge (30 plank bodies). Two scenes, each with its people (arg 1) and
// without them (arg 0, the same frame with the people's objects off, so the difference is what they cost):
//  - the pick-up cut-scene, its passengers walking from the shelter to the bus door and in, started
//    over every 7 seconds;
//  - the driver walking on foot beside the bus, turned round every 2 seconds.
// The pick-up also with 600 more static bodies standing about the level (the second arg), as colliders
// on the scenery make them: every placing is told to the physics, which looks through its bodies for
// those below what was placed. Counters: placings a frame (what every object listener is told: the
// people's joints, the walkers, the physics writing back its bodies) and the physics world's bodies.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/EngineListeners.h"
#include "engine/Log.h"
#include "engine/ProgressStore.h"
#include "engine/SceneObject.h"
#include "game/GameClasses.h"
#include "physics/PhysicsWorld.h"
#include "tests/support/TempFolder.h"

namespace {

class Placings : public engine::ObjectListener {
 public:
  void objectPlaced(engine::SceneObject&) override { ++count; }
  long long count = 0;
};

class PeopleWorld {
 public:
  PeopleWorld() {
    game::registerGameClasses(registry_);
    log_.setStderr(false);
    engine_ = std::make_unique<engine::Engine>(
        registry_, log_,
        engine::EngineSettings{BUSGAME_SOURCE_DIR, data_.path(), {{"HolderBus", "HolderBus.json"}}});
    engine_->store().write("OffRoadMode", 2);
    physics_ = std::make_unique<physics::PhysicsWorld>(*engine_);
    physics_->attach();
    engine_->addListener(placings_);
    engine_->start();
    engine_->runFrame();
    // Past the intro: nothing else of the level's opening runs while it is measured.
    object("Canvas/Intro/Intro2").setActive(false);
    for (int i = 0; i < 10; ++i) engine_->runFrame();
  }
  ~PeopleWorld() {
    engine_->removeListener(placings_);
    physics_->detach();
    engine_.reset();
  }
  PeopleWorld(const PeopleWorld&) = delete;
  PeopleWorld& operator=(const PeopleWorld&) = delete;

  engine::Engine& engine() { return *engine_; }
  physics::PhysicsWorld& physics() { return *physics_; }
  long long placings() const { return placings_.count; }
  engine::SceneObject& object(const std::string& path) {
    engine::SceneObject* found = engine_->scenes().findObject(path);
    if (!found) throw std::runtime_error("HolderBus lacks " + path);
    return *found;
  }
  // Static boxes in rows well off the road, each on its own under the level's scenery.
  void addStaticBodies(int count) {
    engine::SceneObject& scenery = object("Levels/Level2/Scenery");
    for (int i = 0; i < count; ++i) {
      auto post = std::make_unique<engine::SceneObject>(*engine_, "Post" + std::to_string(i));
      post->setPosition(
          {-400.0f + 4.0f * static_cast<float>(i % 50), 0.5f, -400.0f - 4.0f * static_cast<float>(i / 50)});
      post->body = engine::RigidBody{};
      post->body->mass = 0;
      scenery.addChild(std::move(post));
    }
    engine_->runFrame();
  }

 private:
  testsupport::TempFolder data_{"peoplebench"};
  engine::ClassRegistry registry_;
  engine::Log log_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<physics::PhysicsWorld> physics_;
  Placings placings_;
};

void count(benchmark::State& state, PeopleWorld& world, long long placingsBefore) {
  state.counters["placings"] = benchmark::Counter(static_cast<double>(world.placings() - placingsBefore),
                                                  benchmark::Counter::kAvgIterations);
  state.counters["bodies"] = static_cast<double>(world.physics().bodyCount());
}

void BM_PeoplePickUpCutsceneFrame(benchmark::State& state) {
  PeopleWorld world;
  world.addStaticBodies(static_cast<int>(state.range(1)));
  engine::SceneObject& cut = world.object("Canvas/PickCutscenes/Pick2");
  world.object("Canvas/PickCutscenes/Pick2/Boarding").setActive(state.range(0) != 0);
  world.object("Levels/Level2/Passengers").setActive(false);
  cut.setActive(true);
  const long long before = world.placings();
  int frames = 0;
  for (auto _ : state) {
    world.engine().runFrame();
    if (++frames == 7 * 60) {
      state.PauseTiming();
      cut.setActive(false);
      cut.setActive(true);
      frames = 0;
      state.ResumeTiming();
    }
  }
  count(state, world, before);
}
BENCHMARK(BM_PeoplePickUpCutsceneFrame)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 600})
    ->Args({0, 600})
    ->Unit(benchmark::kMicrosecond);

void BM_PeopleDriverWalkingFrame(benchmark::State& state) {
  PeopleWorld world;
  world.object("ThirdPerson/Figure").setActive(state.range(0) != 0);
  world.object("Levels/Level2/Passengers").setActive(state.range(0) != 0);
  world.object("ThirdPersonView").setActive(true);
  engine::Joystick& stick = world.engine().input().joystick();
  stick.y = 1;
  const long long before = world.placings();
  int frames = 0;
  for (auto _ : state) {
    world.engine().runFrame();
    if (++frames == 2 * 60) {
      stick.y = -stick.y;
      frames = 0;
    }
  }
  count(state, world, before);
}
BENCHMARK(BM_PeopleDriverWalkingFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
