// The traffic of the first town level as the shipped scene has it, through the physics: as many as its
// route asks about the bus, each on its lane at its road's speed, none about a stop while its cut-scene
// plays, and the same run twice to the bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Route.h"
#include "engine/SceneObject.h"
#include "game/GameClasses.h"
#include "game/route/RouteController.h"
#include "game/route/TrafficController.h"
#include "game/route/TrafficPlanner.h"
#include "physics/PhysicsWorld.h"
#include "tests/support/TempFolder.h"

namespace game {
namespace {

class TownWorld {
 public:
  TownWorld() {
    registerGameClasses(registry_);
    log_.setStderr(false);
    engine_ = std::make_unique<engine::Engine>(
        registry_, log_,
        engine::EngineSettings{BUSGAME_SOURCE_DIR, data_.path(), {{"HolderBus", "HolderBus.json"}}});
    physics_ = std::make_unique<physics::PhysicsWorld>(*engine_);
    physics_->attach();
    engine_->start();
    engine_->runFrame();
    level_ = scenes().findObject("LevelController")->getComponent<RouteController>();
    traffic_ = scenes().findObject("Traffic")->getComponent<TrafficController>();
    route_ = &*scenes().findObject("Levels/Level0/Route")->route;
    // The intro cut short, as Skip does: the stretch about the bus's start opens.
    for (engine::SceneObject* shot : level_->cutscene) shot->setActive(false);
  }
  ~TownWorld() {
    physics_->detach();
    engine_.reset();
  }
  TownWorld(const TownWorld&) = delete;
  TownWorld& operator=(const TownWorld&) = delete;

  engine::SceneManager& scenes() { return engine_->scenes(); }
  engine::Engine& engine() { return *engine_; }
  void seconds(float s) {
    for (int i = 0; i < static_cast<int>(std::lround(s * 60)); ++i) engine_->runFrame(1.0 / 60);
  }
  RouteController& level() { return *level_; }
  TrafficController& traffic() { return *traffic_; }
  const engine::Route& route() { return *route_; }
  std::vector<engine::SceneObject*> cars() {
    std::vector<engine::SceneObject*> out;
    for (const auto& car : scenes().findObject("Traffic")->children()) {
      if (car->activeInHierarchy()) out.push_back(car.get());
    }
    return out;
  }
  float along(const engine::SceneObject& object) { return route_->distanceOf(object.worldPosition()); }
  // Level `index` in play instead, as its button would start it, the bus put on its road `at` metres
  // along it facing along it.
  void play(int index, float at) {
    level_->levelindex = index;
    for (engine::SceneObject* l : level_->levels)
      l->setActive(l == level_->levels[static_cast<std::size_t>(index)]);
    route_ = &*level_->levels[static_cast<std::size_t>(index)]->findChild("Route")->route;
    const engine::Vec3 forward = route_->forwardAt(at);
    level_->player->setPosition(route_->at(at).centre + engine::Vec3{0, 1.95f, 0});
    level_->player->setRotation({0, std::atan2(forward.x, forward.z) * 57.29578f, 0});
  }

 private:
  testsupport::TempFolder data_{"traffictest"};
  engine::ClassRegistry registry_;
  engine::Log log_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<physics::PhysicsWorld> physics_;
  RouteController* level_ = nullptr;
  TrafficController* traffic_ = nullptr;
  const engine::Route* route_ = nullptr;
};

TEST(RouteTrafficTest, TheTownRoadCarriesItsShareOnItsLanesAtItsSpeed) {
  TownWorld world;
  world.seconds(12);
  const engine::Route& route = world.route();
  const engine::SceneObject& bus = *world.level().player;
  const float busAt = world.along(bus);
  const TrafficController& t = world.traffic();
  const int wanted = static_cast<int>(std::lround(route.traffic.perKm * (t.ahead + t.behind) / 1000));
  const std::vector<engine::SceneObject*> cars = world.cars();
  // Its share about the bus, or one short while the next comes in.
  EXPECT_LE(static_cast<int>(cars.size()), wanted);
  EXPECT_GE(static_cast<int>(cars.size()), wanted - 1);
  EXPECT_EQ(t.onRoad(), static_cast<int>(cars.size()));
  for (const engine::SceneObject* car : cars) {
    SCOPED_TRACE(car->name());
    float right = 0;
    const float along = route.distanceOf(car->worldPosition(), &right);
    EXPECT_GT(along, busAt - t.behind);
    EXPECT_LT(along, busAt + t.ahead);
    // On the lane of the way it heads, at its kerb.
    const engine::Vec3 heading = car->worldRotation().rotate({0, 0, 1});
    const engine::Vec3 road = route.forwardAt(along);
    const int way = heading.x * road.x + heading.z * road.z > 0 ? 1 : -1;
    const float lane =
        static_cast<float>(way) * TrafficPlanner::laneOffset(route.at(along).width, car->body->size.x);
    EXPECT_NEAR(right, lane, 1.0f);
    // On the road's surface, upright.
    EXPECT_NEAR(car->worldPosition().y - car->body->size.y / 2,
                route.groundAt(car->worldPosition().x, car->worldPosition().z), 0.15f);
    EXPECT_LT(std::abs(heading.y), 0.15f);
    EXPECT_LE(car->traffic->speedNow, route.traffic.speed + 0.3f);
  }
  // Never two nose to tail closer than they stop.
  for (const engine::SceneObject* a : cars) {
    for (const engine::SceneObject* b : cars) {
      if (a == b) continue;
      const engine::Vec3 d = a->worldPosition() - b->worldPosition();
      EXPECT_GT(std::hypot(d.x, d.z), (a->body->size.z + b->body->size.z) / 2 + 1.0f)
          << a->name() << " " << b->name();
    }
  }
}

TEST(RouteTrafficTest, AStopsCutSceneClearsItsShotAndHoldsTheRestOutside) {
  TownWorld world;
  world.seconds(3);
  engine::SceneObject& marker = *world.scenes().findObject("Levels/Level0/PickMarker");
  const float pick = world.along(marker);
  // The bus drives into the pick-up's marker: the black-out, then the cut-scene.
  engine::SceneObject& bus = *world.level().player;
  const engine::Pose& stop = world.level().pickposition[0];
  bus.setPosition(stop.position);
  bus.setRotation(stop.rotation);
  world.engine().reportTrigger(bus, engine::TriggerPhase::Enter, engine::TriggerContact{&marker, marker.tag});
  const auto glowOf = [](const engine::SceneObject& car, const char* lights) {
    return car.findChild(lights)->findChild("L")->visual->glow;
  };
  int shotFrames = 0, standing = 0;
  for (int frame = 0; frame < 11 * 60; ++frame) {
    world.seconds(1.0f / 60);
    if (!world.level().Pickcutscene[0]->activeInHierarchy()) continue;
    ++shotFrames;
    for (const engine::SceneObject* car : world.cars()) {
      const float along = world.along(*car);
      ASSERT_FALSE(along > pick - world.traffic().shotReach && along < pick + world.traffic().shotReach)
          << car->name() << " at " << along << " m in frame " << frame;
    }
    if (shotFrames != 7 * 60) continue;
    // Those held at the edge of the shot stand with their brake lights lit, their headlights off at
    // noon.
    for (const engine::SceneObject* car : world.cars()) {
      EXPECT_EQ(glowOf(*car, "Headlights"), 0.0f);
      if (car->traffic->speed == 0 && std::abs(car->traffic->speedNow) < 0.1f) {
        ++standing;
        EXPECT_EQ(glowOf(*car, "BrakeLights"), 1.0f) << car->name();
      }
    }
  }
  EXPECT_GT(standing, 0);
  EXPECT_GT(shotFrames, 7 * 60);
  // Lit once the level is an evening one.
  world.scenes().findObject("Levels/Level0/Route")->route->timeOfDay = engine::TimeOfDay::Evening;
  world.seconds(1.0f / 60);
  for (const engine::SceneObject* car : world.cars()) EXPECT_EQ(glowOf(*car, "Headlights"), 1.0f);
  EXPECT_GT(world.traffic().onRoad(), 0);
}

// The bus 60 m before the second level's bridge: those on it go on off it, none comes onto it.
TEST(RouteTrafficTest, NoneComesOntoABridgeTheBusIsAboutToCross) {
  TownWorld world;
  world.seconds(1);
  const engine::River* bridge = nullptr;
  world.play(1, 0);
  for (const engine::River& r : world.route().rivers) {
    if (r.bridge) bridge = &r;
  }
  ASSERT_NE(bridge, nullptr);
  world.play(1, bridge->gapFrom - 60);
  world.seconds(8);
  int seen = 0;
  for (int frame = 0; frame < 12 * 60; ++frame) {
    world.seconds(1.0f / 60);
    for (const engine::SceneObject* car : world.cars()) {
      const float along = world.along(*car);
      ++seen;
      ASSERT_FALSE(along > bridge->gapFrom - 5 && along < bridge->gapTo + 5)
          << car->name() << " at " << along << " m in frame " << frame;
    }
  }
  EXPECT_GT(seen, 0);
}

// One held fast (its body frozen) while it wants to go is stuck: it goes once out of sight.
TEST(RouteTrafficTest, AStuckOneGoesOnceOutOfSight) {
  TownWorld world;
  world.seconds(12);
  const engine::Vec3 bus = world.level().player->worldPosition();
  engine::SceneObject* farthest = nullptr;
  float distance = 0;
  for (engine::SceneObject* car : world.cars()) {
    const engine::Vec3 d = car->worldPosition() - bus;
    if (std::hypot(d.x, d.z) > distance) {
      distance = std::hypot(d.x, d.z);
      farthest = car;
    }
  }
  ASSERT_NE(farthest, nullptr);
  ASSERT_GT(distance, 160);
  farthest->body->constraints = engine::BodyConstraints::FreezeAll;
  world.seconds(world.traffic().stuckSeconds - 1);
  EXPECT_TRUE(farthest->activeSelf());
  world.seconds(2);
  EXPECT_FALSE(farthest->activeSelf());
  farthest->body->constraints = engine::BodyConstraints::None;
}

TEST(RouteTrafficTest, TheSameRunTwiceIsTheSameToTheBit) {
  std::vector<std::vector<float>> runs;
  for (int run = 0; run < 2; ++run) {
    TownWorld world;
    world.seconds(20);
    std::vector<float> places;
    for (const auto& car : world.scenes().findObject("Traffic")->children()) {
      places.push_back(car->activeInHierarchy() ? 1.0f : 0.0f);
      const engine::Vec3 p = car->worldPosition();
      places.insert(places.end(), {p.x, p.y, p.z});
    }
    runs.push_back(places);
  }
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
}  // namespace game
