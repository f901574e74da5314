// The route guide on a level with road data: distances along the road, not across the fields; the
// arrow in front of the bus whichever way it faces, pointing the way along the road to the next marker;
// a checkpoint left well behind skipped. The city scene's level 0 after boarding, on a road laid by hand
// with the level's markers set on it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "engine/ProgressStore.h"
#include "engine/SceneObject.h"
#include "game/route/RouteGuide.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "tests/support/TempFolder.h"

namespace {

// From z = -20 up the +z line, but for a loop out to x = 100 between z = 60 and z = 100, then on to
// z = 600: the pick-up (z = 120) lies 310 m along the road from z = 10, though 110 m off.
engine::Route loopedRoad() {
  engine::Route route;
  const engine::Vec3 corners[] = {{0, 0, -20},   {0, 0, 60},  {100, 0, 60},
                                  {100, 0, 100}, {0, 0, 100}, {0, 0, 600}};
  float along = 0;
  for (std::size_t i = 0; i + 1 < std::size(corners); ++i) {
    const engine::Vec3 a = corners[i], b = corners[i + 1];
    const float length = std::hypot(b.x - a.x, b.z - a.z);
    const int steps = static_cast<int>(length / 2);
    for (int s = 0; s < steps; ++s) {
      const float t = static_cast<float>(s) / static_cast<float>(steps);
      engine::RoadPoint p;
      p.centre = {a.x + (b.x - a.x) * t, 0, a.z + (b.z - a.z) * t};
      p.distance = along + length * t;
      route.road.push_back(p);
    }
    along += length;
  }
  engine::RoadPoint end;
  end.centre = corners[std::size(corners) - 1];
  end.distance = along;
  route.road.push_back(end);
  return route;
}

class RouteGuideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::GameHostSettings settings = host::GameHostSettings::forGame();
    settings.assets = BUSGAME_SOURCE_DIR;
    settings.dataDir = folder_.path();
    settings.logToStderr = false;
    host_ = std::make_unique<host::GameHost>(std::move(settings), host::gameModules());
    host_->start();
    for (int i = 0; i < 900 && engine().scenes().activeSceneName() != "Menu"; ++i) host_->runFrame();
    engine().store().write("OffRoadMode", 0);
    engine().scenes().load(2);
    frames(2);
    // A road on the level object itself comes before the one the level holds (if any) beside its
    // markers, for the guide and the window alike; the markers are set on it.
    engine::SceneObject& level = object("Levels/Level0");
    level.route = loopedRoad();
    for (auto [name, z] :
         {std::pair{"PickMarker", 120.0f}, std::pair{"Checkpoint0", 170.0f}, std::pair{"Checkpoint1", 255.0f},
          std::pair{"Checkpoint2", 340.0f}, std::pair{"DropMarker", 560.0f}}) {
      engine::SceneObject& marker = *level.findChild(name);
      marker.setPosition({0, marker.position().y, z});
      marker.setRotation({0, 0, 0});
    }
    run("Holder", "dely1");
    ASSERT_TRUE(engine().tap(object("Canvas/Instructions/Instruction0/Okay")));
    frames(1);
    run("PlayerTrigger", "Door");
    frames(2);
    const auto found = engine().components("RouteGuide");
    ASSERT_EQ(found.size(), 1u);
    guide_ = dynamic_cast<game::RouteGuide*>(found.front());
    ASSERT_NE(guide_, nullptr);
  }

  engine::Engine& engine() { return host_->engine(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) host_->runFrame();
  }
  engine::SceneObject& object(const std::string& path) {
    engine::SceneObject* found = engine().scenes().findObject(path);
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
  void run(const std::string& className, const std::string& operation) {
    const auto found = engine().components(className);
    ASSERT_EQ(found.size(), 1u) << className;
    EXPECT_TRUE(engine().runOperation(*found.front(), operation));
  }
  // The bus set down on the road at z, heading `yaw` degrees, for a frame of the guide.
  void busAt(float z, float yaw) {
    engine::SceneObject& bus = object("Bus");
    bus.setPosition({0, bus.position().y, z});
    bus.setRotation({0, yaw, 0});
    frames(1);
  }
  std::string nextStop() { return object("Canvas/HUD/NextStop").ui->text; }

  testsupport::TempFolder folder_{"route-guide"};
  std::unique_ptr<host::GameHost> host_;
  game::RouteGuide* guide_ = nullptr;
};

TEST_F(RouteGuideTest, MeasuresAlongTheRoadAndPointsTheArrowTheWayToGo) {
  struct Case {
    const char* name;
    float busZ, busYaw;
    const char* nextStop;
    float arrowZ, arrowYaw;  // the arrow's place on the road's straight and which way it points
  };
  const Case cases[] = {
      // 28 m on along the road is on the loop's first side, pointing along it.
      {"at the start, facing the road", 10, 0, "Pick-up 310 m", 38, 0},
      // Turned round: the arrow in front of it, pointing back the way the pick-up is.
      {"at the start, facing back", 10, 180, "Pick-up 310 m", -18, 0},
      {"past the pick-up", 200, 0, "Pick-up 80 m back", 228, 180},
      {"near the pick-up", 112, 0, "Pick-up 8 m", 140, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    busAt(c.busZ, c.busYaw);
    ASSERT_NE(guide_->next(), nullptr);
    EXPECT_EQ(guide_->next()->path(), "Levels/Level0/PickMarker");
    EXPECT_EQ(nextStop(), c.nextStop);
    const engine::SceneObject& arrow = object("Guide/RoadArrow");
    ASSERT_TRUE(arrow.activeInHierarchy());
    EXPECT_NEAR(arrow.position().x, 0, 0.5f);
    EXPECT_NEAR(arrow.position().z, c.arrowZ, 0.5f);
    EXPECT_NEAR(arrow.position().y, guide_->arrowLift, 0.01f);
    EXPECT_NEAR(std::remainder(arrow.rotation().y - c.arrowYaw, 360.0f), 0, 0.5f);
  }
}

TEST_F(RouteGuideTest, ACheckpointLeftWellBehindIsSkippedForTheNext) {
  object("Levels/Level0/PickMarker").setActive(false);
  struct Case {
    const char* name;
    float busZ;
    const char* next;
  };
  // Checkpoint0 stands at z = 170, Checkpoint1 at 255, Checkpoint2 at 340.
  const Case cases[] = {{"before the first", 150, "Levels/Level0/Checkpoint0"},
                        {"just past it: turn back for it", 185, "Levels/Level0/Checkpoint0"},
                        {"well past it", 230, "Levels/Level0/Checkpoint1"},
                        {"past all three", 400, "Levels/Level0/DropMarker"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    busAt(c.busZ, 0);
    ASSERT_NE(guide_->next(), nullptr);
    EXPECT_EQ(guide_->next()->path(), c.next);
    EXPECT_EQ(object("Canvas/HUD/Minimap").ui->minimap.target, c.next);
  }
  busAt(400, 0);
  EXPECT_EQ(nextStop(), "Drop-off 160 m");
  EXPECT_EQ(game::RouteGuide::metresText(1234), "1.2 km");
  EXPECT_EQ(game::RouteGuide::metresText(996), "1.0 km");
  EXPECT_EQ(game::RouteGuide::metresText(99.4f), "99 m");
}

}  // namespace
