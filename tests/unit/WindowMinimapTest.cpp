#include <gtest/gtest.h>

#include <cmath>

#include "engine/Route.h"
#include "window/rendering/Minimap.h"

namespace window {
namespace {

// A straight road along +z from z = -500 to 500, sampled every 2 m, and a side road along +x at z = 40.
engine::Route crossroads() {
  engine::Route route;
  for (int i = 0; i <= 500; ++i) {
    engine::RoadPoint p;
    p.centre = {0, 0, -500.0f + 2.0f * static_cast<float>(i)};
    p.distance = 2.0f * static_cast<float>(i);
    route.road.push_back(p);
  }
  route.sideRoads.emplace_back();
  for (int i = 0; i <= 100; ++i) {
    engine::RoadPoint p;
    p.centre = {-100.0f + 2.0f * static_cast<float>(i), 0, 40};
    p.distance = 2.0f * static_cast<float>(i);
    route.sideRoads.back().push_back(p);
  }
  return route;
}

// The map: a 200 px disc at (100, 100) showing 200 m across, a pixel a metre.
const ScreenRect kBox{0, 0, 200, 200};

float farthest(const std::vector<std::vector<MapPoint>>& lines, MapPoint from) {
  float most = 0;
  for (const auto& line : lines) {
    for (const MapPoint& p : line) most = std::max(most, std::hypot(p.x - from.x, p.y - from.y));
  }
  return most;
}

TEST(WindowMinimapTest, TurnsWithTheCentreAndCutsTheRoadsAtTheRim) {
  const engine::Route route = crossroads();
  struct Case {
    const char* name;
    engine::Vec3 forward;
    MapPoint sideRoadAt;  // where the side road's crossing with the main road shows
  };
  // The side road crosses 40 m along +z: ahead facing +z, to the left facing +x, behind facing -z.
  const Case cases[] = {{"heading +z", {0, 0, 1}, {100, 60}},
                        {"heading +x", {1, 0, 0}, {60, 100}},
                        {"heading -z, tipped up", {0, 0.5f, -1}, {100, 140}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MinimapPlan plan = Minimap::plan(&route, {0, 3, 0}, c.forward, std::nullopt, 200, kBox);
    EXPECT_FLOAT_EQ(plan.radius, 100);
    EXPECT_TRUE(plan.way.empty()) << "no target, no way";
    ASSERT_FALSE(plan.road.empty());
    ASSERT_EQ(plan.sideRoads.size(), 1u) << "one piece of side road inside the disc";
    // Cut at the rim, short of it by half the line, so its round ends stay on the disc.
    EXPECT_LE(farthest(plan.road, plan.middle), plan.radius - plan.roadPx + 0.01f);
    EXPECT_GT(farthest(plan.road, plan.middle), plan.radius - plan.roadPx - 3);
    // The side road's middle point lies where the crossing is.
    const auto& side = plan.sideRoads.front();
    const MapPoint mid = side[side.size() / 2];
    EXPECT_NEAR(mid.x, c.sideRoadAt.x, 3) << mid.x << ", " << mid.y;
    EXPECT_NEAR(mid.y, c.sideRoadAt.y, 3) << mid.x << ", " << mid.y;
  }
}

TEST(WindowMinimapTest, TheWayRunsToTheTargetAndATargetBeyondTheMapSitsOnItsRim) {
  const engine::Route route = crossroads();
  struct Case {
    const char* name;
    engine::Vec3 target;
    bool onRim;
    MapPoint shown;
  };
  const Case cases[] = {{"near, ahead", {0, 1, 30}, false, {100, 70}},
                        {"far ahead", {0, 1, 400}, true, {100, 14}},
                        {"far off to the right, off the road", {300, 1, 0}, true, {186, 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MinimapPlan plan = Minimap::plan(&route, {0, 0, 0}, {0, 0, 1}, c.target, 200, kBox);
    ASSERT_TRUE(plan.hasTarget);
    EXPECT_EQ(plan.targetOnRim, c.onRim);
    EXPECT_NEAR(plan.target.x, c.shown.x, 0.5f);
    EXPECT_NEAR(plan.target.y, c.shown.y, 0.5f);
    // The way goes up the screen from the middle, to the target or to the rim; a target off the road
    // beside the centre has none.
    if (c.target.x != 0) {
      EXPECT_TRUE(plan.way.empty());
      continue;
    }
    ASSERT_EQ(plan.way.size(), 1u);
    const auto& way = plan.way.front();
    EXPECT_NEAR(way.front().y, 100, 0.5f);
    for (const MapPoint& p : way) EXPECT_LE(p.y, 100.5f);
    const float wayEnd = std::max(100 - std::min(c.target.z, 1000.0f), plan.roadPx);
    EXPECT_NEAR(way.back().y, wayEnd, 3);
  }
  const MinimapPlan bare = Minimap::plan(nullptr, {0, 0, 0}, {0, 0, 1}, std::nullopt, 200, kBox);
  EXPECT_TRUE(bare.road.empty() && bare.way.empty() && bare.sideRoads.empty() && !bare.hasTarget);
}

}  // namespace
}  // namespace window
