// What strands a bus (lying on its side or roof, sitting in a river outside the ford) and the 3 s it
// must last without a break before the bus is put back.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/Route.h"
#include "game/route/BusRecovery.h"
#include "tests/unit/EngineProbe.h"

namespace game {
namespace {

using engine::Vec3;
using Trouble = BusRecovery::Trouble;

// A straight road along +z crossed at 150 m by a river 20 m wide, its water 1 m below the road.
engine::Route riverRoad() {
  engine::Route route;
  for (int i = 0; i <= 60; ++i) {
    engine::RoadPoint p{{0, 0, 5.0f * static_cast<float>(i)}};
    p.distance = 5.0f * static_cast<float>(i);
    route.road.push_back(p);
  }
  engine::River river;
  river.at = 150;
  river.width = 20;
  river.bed = -3;
  river.water = -1;
  river.centre = {0, -1, 150};
  river.direction = {1, 0, 0};
  route.rivers.push_back(river);
  return route;
}

struct TroubleCase {
  const char* name;
  Vec3 position;
  Vec3 rotation;
  bool withRoute;
  bool inFord;
  Trouble expected;
  friend void PrintTo(const TroubleCase& c, std::ostream* os) { *os << c.name; }
};

class BusRecoveryTrouble : public ::testing::TestWithParam<TroubleCase> {};

// The bus's body is 2.5 m wide, 3.2 m high and 11 m long; on its wheels its centre is 1.95 m up.
TEST_P(BusRecoveryTrouble, ToldFromTheBussLeanAndTheWaterUnderIt) {
  const TroubleCase& c = GetParam();
  engine::testing::ProbeWorld world(
      {{"Level", engine::testing::sceneOf({R"({"name": "Bus", "body": )"
                                           R"({"shape": "box", "size": [2.5, 3.2, 11], "mass": 8000}})"})}});
  world.boot();
  engine::SceneObject& bus = world.object("Bus");
  bus.setPosition(c.position);
  bus.setRotation(c.rotation);
  const engine::Route route = riverRoad();
  EXPECT_EQ(BusRecovery::troubleOf(bus, c.withRoute ? &route : nullptr, c.inFord), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BusRecoveryTrouble,
    ::testing::Values(
        TroubleCase{"onItsWheels", {0, 1.95f, 50}, {0, 40, 0}, true, false, Trouble::None},
        TroubleCase{"leaningInABend", {0, 1.95f, 50}, {0, 0, 50}, true, false, Trouble::None},
        TroubleCase{"pastTheMark", {0, 1.95f, 50}, {0, 0, -70}, true, false, Trouble::Tipped},
        TroubleCase{"onItsSide", {0, 1.25f, 50}, {0, 0, 90}, true, false, Trouble::Tipped},
        TroubleCase{"onItsRoof", {0, 1.6f, 50}, {0, 0, 180}, true, false, Trouble::Tipped},
        TroubleCase{"onItsEnd", {0, 5.5f, 50}, {90, 0, 0}, false, false, Trouble::Tipped},
        // In the river: the water above the bottom of the body, not on the bridge above it.
        TroubleCase{"inTheRiver", {3, -0.5f, 145}, {0, 0, 0}, true, false, Trouble::InWater},
        TroubleCase{"onTheBridge", {0, 1.95f, 150}, {0, 0, 0}, true, false, Trouble::None},
        // Nose down into the water, its body's lowest corner under it; level at that height, clear.
        TroubleCase{"noseInTheWater", {0, 2.5f, 150}, {30, 0, 0}, true, false, Trouble::InWater},
        TroubleCase{"levelAboveTheWater", {0, 2.5f, 150}, {0, 0, 0}, true, false, Trouble::None},
        // Beside the river, or through it at the ford's marker, or on a level without rivers.
        TroubleCase{"besideTheRiver", {0, -0.5f, 175}, {0, 0, 0}, true, false, Trouble::None},
        TroubleCase{"throughTheFord", {0, -0.5f, 150}, {0, 0, 0}, true, true, Trouble::None},
        TroubleCase{"noRoute", {0, -0.5f, 150}, {0, 0, 0}, false, false, Trouble::None}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(BusRecoveryTime, StrandedAfterThreeSecondsWithoutABreak) {
  constexpr double kFrame = 1.0 / 60;
  BusRecovery recovery;
  // 179 frames in trouble, a frame out of it, then 179 more: never stranded.
  for (int i = 0; i < 179; ++i) EXPECT_FALSE(recovery.stranded(Trouble::Tipped, kFrame)) << i;
  EXPECT_FALSE(recovery.stranded(Trouble::None, kFrame));
  for (int i = 0; i < 179; ++i) EXPECT_FALSE(recovery.stranded(Trouble::InWater, kFrame)) << i;
  // The 180th: stranded, and the count starts over.
  EXPECT_TRUE(recovery.stranded(Trouble::InWater, kFrame));
  EXPECT_FALSE(recovery.stranded(Trouble::InWater, kFrame));
  // A paused game's frames count nothing.
  recovery.reset();
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(recovery.stranded(Trouble::Tipped, 0.0));
}

}  // namespace
}  // namespace game
