// The passengers of the shipped stops' cut-scenes, on every level of both modes, played from the bus
// entering the marker: at the pick-up each walker takes over from its twin of the waiting group where
// it stood, as that group goes at 1.5 s, walks to the bus's door and into the bus before the cut-scene
// ends; at the drop-off none is out before it steps out of the bus, each comes out through the door
// and walks to its place, standing there the way it faces when the cut-scene ends. Their feet are on
// the ground at the door.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ProgressStore.h"
#include "engine/Route.h"
#include "engine/RouteLookup.h"
#include "engine/SceneObject.h"
#include "game/route/CutsceneWalk.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "tests/support/TempFolder.h"

namespace {

float flat(engine::Vec3 a, engine::Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

engine::Vec3 inverseRotate(const engine::Quat& q, engine::Vec3 v) {
  return engine::Quat{q.w, -q.x, -q.y, -q.z}.rotate(v);
}

struct Seen {
  bool everActive = false;
  double appeared = -1, gone = -1;  // seconds into the cut-scene
  engine::Vec3 first, last;         // where it was, in the bus's frame
  float nearestDoor = 1e9f;
  float groundAtDoor = 1e9f;  // how far its feet were off the ground there
  bool activeAtEnd = false;
};

class RouteCutsceneWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::GameHostSettings settings = host::GameHostSettings::forGame();
    settings.assets = BUSGAME_SOURCE_DIR;
    settings.dataDir = folder_.path();
    settings.logToStderr = false;
    host_ = std::make_unique<host::GameHost>(std::move(settings), host::gameModules());
    host_->start();
    for (int i = 0; i < 900 && engine().scenes().activeSceneName() != "Menu"; ++i) host_->runFrame();
  }

  engine::Engine& engine() { return host_->engine(); }
  engine::SceneObject& object(const std::string& path) {
    engine::SceneObject* found = engine().scenes().findObject(path);
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
  void load(const char* modeKey, int scene, int level) {
    engine().store().write(modeKey, level);
    engine().scenes().load(scene);
    for (int i = 0; i < 2; ++i) host_->runFrame();
  }

  // The bus enters the stop's marker; the cut-scene shows 1.5 s later and goes 8 s after that. Each
  // walker is watched every frame till then, in the bus's frame where it stands at the stop.
  std::map<std::string, Seen> playStop(int level, const std::string& marker, const std::string& cut,
                                       const std::string& group) {
    engine::SceneObject& bus = object("Bus");
    engine::SceneObject& walkers = object(cut + "/" + group);
    const game::CutsceneWalk* walk = walkers.getComponent<game::CutsceneWalk>();
    if (!walk) throw std::runtime_error("no CutsceneWalk on " + group);
    engine::SceneObject& markerObject = object("Levels/Level" + std::to_string(level) + "/" + marker);
    engine().reportTrigger(bus, engine::TriggerPhase::Enter, {&markerObject, markerObject.tag});
    const engine::Route* route = engine::routeAround(markerObject);
    std::map<std::string, Seen> seen;
    int showing = -1;
    for (int frame = 0; frame < 60 * 10; ++frame) {
      host_->runFrame();
      if (!object(cut).activeInHierarchy()) {
        if (showing >= 0) break;
        continue;
      }
      ++showing;
      const double at = showing / 60.0;
      const engine::Vec3 door = walkers.worldPosition() + walkers.worldRotation().rotate(walk->door);
      for (const auto& child : walkers.children()) {
        Seen& s = seen[child->name()];
        const bool active = child->activeInHierarchy();
        s.activeAtEnd = active;
        if (!active) {
          if (s.everActive && s.gone < 0) s.gone = at;
          continue;
        }
        const engine::Vec3 world = child->worldPosition();
        const engine::Vec3 inBus = inverseRotate(bus.worldRotation(), world - bus.worldPosition());
        if (!s.everActive) s.first = inBus, s.appeared = at;
        s.everActive = true;
        s.last = inBus;
        const float d = flat(world, door);
        if (d < s.nearestDoor) {
          s.nearestDoor = d;
          if (route) s.groundAtDoor = std::fabs(world.y - route->groundAt(world.x, world.z));
        }
      }
    }
    EXPECT_NEAR(showing / 60.0, 8.0, 0.05) << "the cut-scene's own length";
    return seen;
  }

  testsupport::TempFolder folder_{"route-cutscene-walk"};
  std::unique_ptr<host::GameHost> host_;
};

// Inside the bus's body, seen from outside: within its sides and ends.
bool insideTheBus(engine::Vec3 inBus) {
  return std::fabs(inBus.x) < 1.25f && std::fabs(inBus.z) < 5.5f;
}

TEST_F(RouteCutsceneWalkTest, PassengersWalkFromTheShelterIntoTheBusAndOutToTheStopWithinTheirCutscenes) {
  struct Mode {
    const char* key;
    int scene;
  };
  for (const Mode mode : {Mode{"OffRoadMode", 2}, Mode{"SnowMode", 3}}) {
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE(testing::Message() << mode.key << " level " << k);
      load(mode.key, mode.scene, k);
      const std::string pick = "Canvas/PickCutscenes/Pick" + std::to_string(k);
      const std::string drop = "Canvas/DropCutscenes/Drop" + std::to_string(k);
      // Where each waiting passenger stands, before the pick-up.
      engine::SceneObject& waiting = object("Levels/Level" + std::to_string(k) + "/Passengers");
      std::map<std::string, engine::Vec3> stands;
      for (const auto& p : waiting.children()) stands[p->name()] = p->worldPosition();
      ASSERT_GE(stands.size(), 3u);

      // The bus stops where the pick-up puts it; the place of a walker's twin is read in that frame.
      engine::SceneObject& bus = object("Bus");
      std::map<std::string, Seen> boarding = playStop(k, "PickMarker", pick, "Boarding");
      EXPECT_FALSE(waiting.activeInHierarchy());
      ASSERT_EQ(boarding.size(), stands.size());
      for (const auto& [name, s] : boarding) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(s.everActive);
        EXPECT_EQ(s.appeared, 0.0) << "on as the cut-scene starts";
        const engine::Vec3 twin = inverseRotate(bus.worldRotation(), stands[name] - bus.worldPosition());
        EXPECT_LT(flat(s.first, twin), 0.05f) << "where its twin waited";
        EXPECT_LT(s.nearestDoor, 0.05f) << "through the door";
        EXPECT_LT(s.groundAtDoor, 0.05f) << "its feet on the ground at the door";
        EXPECT_GT(s.gone, 0.0) << "into the bus";
        EXPECT_LT(s.gone, 7.5) << "before the cut-scene ends";
        EXPECT_TRUE(insideTheBus(s.last)) << s.last.x << ", " << s.last.z;
      }

      std::map<std::string, Seen> arriving = playStop(k, "DropMarker", drop, "Arriving");
      engine::SceneObject& group = object(drop + "/Arriving");
      ASSERT_EQ(arriving.size(), stands.size());
      for (const auto& [name, s] : arriving) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(s.everActive);
        EXPECT_GT(s.appeared, 0.0) << "out only as it steps out";
        EXPECT_TRUE(insideTheBus(s.first)) << "out of the bus: " << s.first.x << ", " << s.first.z;
        EXPECT_LT(s.nearestDoor, 0.05f) << "through the door";
        EXPECT_LT(s.groundAtDoor, 0.05f) << "its feet on the ground at the door";
        EXPECT_TRUE(s.activeAtEnd) << "standing at the stop as the cut-scene ends";
      }
      // Each stands at its place the way it faces there; the scene's places are where they were put
      // before the cut-scene first showed (the walk keeps them).
      for (const auto& child : group.children()) {
        const engine::Vec3 inBus =
            inverseRotate(bus.worldRotation(), child->worldPosition() - bus.worldPosition());
        EXPECT_GT(inBus.x, 2.0f) << child->name() << " clear of the bus";
      }
    }
  }
}

// Shown again (a level played once more in the same scene would), the walk starts over: everyone back
// at the place they start from.
TEST_F(RouteCutsceneWalkTest, ShownAgainTheWalkStartsOver) {
  load("OffRoadMode", 2, 0);
  engine::SceneObject& cut = object("Canvas/PickCutscenes/Pick0");
  engine::SceneObject& group = object("Canvas/PickCutscenes/Pick0/Boarding");
  cut.setActive(true);
  host_->runFrame();
  std::vector<engine::Vec3> start;
  for (const auto& p : group.children()) start.push_back(p->position());
  for (int i = 0; i < 60 * 8; ++i) host_->runFrame();
  for (const auto& p : group.children()) EXPECT_FALSE(p->activeSelf()) << p->name() << " in the bus";
  cut.setActive(false);
  host_->runFrame();
  cut.setActive(true);
  host_->runFrame();
  std::size_t i = 0;
  for (const auto& p : group.children()) {
    EXPECT_TRUE(p->activeInHierarchy()) << p->name();
    EXPECT_LT(flat(p->position(), start[i++]), 0.05f) << p->name();
  }
}

}  // namespace
