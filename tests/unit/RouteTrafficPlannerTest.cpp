// How the traffic planner drives a lane: keeping right, following what is ahead at a distance it can
// stop in, stopping for the bus where the bus reaches into its lane, for a hold, and slowing for a bend.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "engine/Route.h"
#include "game/route/TrafficPlanner.h"
#include "tests/support/HandRoute.h"

namespace game {
namespace {

using Planner = TrafficPlanner;

// 300 m straight along +z, 8 m wide, then a bend of 20 m to the right.
engine::Route road() {
  return testsupport::HandRoute().width(8).straight(300).bend(20, 90).straight(100).build();
}

Planner::Vehicle car(float along, int way, float cruise = 10) {
  Planner::Vehicle v;
  v.along = along;
  v.way = way;
  v.cruise = cruise;
  return v;
}

struct PlanCase {
  const char* name;
  Planner::Vehicle me;
  std::vector<Planner::Vehicle> others;
  std::optional<Planner::Footprint> bus;
  std::vector<Planner::Hold> holds;
  float fastest, slowest;  // the plan's speed lies within
};
void PrintTo(const PlanCase& c, std::ostream* os) {
  *os << c.name;
}

class TrafficPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(TrafficPlanTest, TakesTheSpeedItCanStopInBeforeWhatIsAheadOnItsLane) {
  const engine::Route route = road();
  const Planner planner(route);
  const PlanCase& c = GetParam();
  std::vector<Planner::Vehicle> all = c.others;
  all.push_back(c.me);
  const Planner::Plan plan = planner.plan(all.back(), 10, all, c.bus ? &*c.bus : nullptr, c.holds);
  EXPECT_LE(plan.speed, c.fastest + 1e-3f);
  EXPECT_GE(plan.speed, c.slowest - 1e-3f);
}

// The bus 11 m long across the middle of the road (1.25 m either side), or swung 2.5 m into the
// left-hand lane, 40 m on from a car at 100 m.
const Planner::Footprint kBusOnTheMiddle{134.5f, 145.5f, -1.25f, 1.25f};
const Planner::Footprint kBusInTheLeftLane{134.5f, 145.5f, -3.75f, -1.25f};

INSTANTIATE_TEST_SUITE_P(
    Cases, TrafficPlanTest,
    ::testing::Values(
        PlanCase{"OpenRoad", car(100, 1), {}, {}, {}, 10, 10},
        // 20 m between its nose and the other's tail: it may go as fast as stops in 16 m.
        PlanCase{"FollowsTheOneAhead",
                 car(100, 1),
                 {car(124, 1, 4)},
                 {},
                 {},
                 std::sqrt(2 * 2.5f * 16),
                 std::sqrt(2 * 2.5f * 16)},
        PlanCase{"StandsBehindOneTooClose", car(100, 1), {car(107, 1, 0)}, {}, {}, 0, 0},
        PlanCase{"OneBehindDoesNotHoldItUp", car(100, 1), {car(90, 1, 4)}, {}, {}, 10, 10},
        PlanCase{"OncomingOnesAreOnTheOtherLane", car(100, 1), {car(115, -1)}, {}, {}, 10, 10},
        PlanCase{"OncomingFollowsItsOwnLane",
                 car(200, -1),
                 {car(180, -1, 0)},
                 {},
                 {},
                 std::sqrt(2 * 2.5f * 12),
                 std::sqrt(2 * 2.5f * 12)},
        PlanCase{"BusInTheMiddlePassesAnOncomingCarAtTheKerb", car(180, -1), {}, kBusOnTheMiddle, {}, 10, 10},
        PlanCase{"BusSwungIntoItsLaneStopsAnOncomingCar",
                 car(160, -1),
                 {},
                 kBusInTheLeftLane,
                 {},
                 std::sqrt(2 * 2.5f * 8.5f),
                 0},
        PlanCase{"BusBehindItDoesNotStopIt", car(130, -1), {}, kBusInTheLeftLane, {}, 10, 10},
        PlanCase{
            "HoldAhead", car(100, 1), {}, {}, {{110, 1}}, std::sqrt(2 * 2.5f * 4), std::sqrt(2 * 2.5f * 4)},
        PlanCase{"HoldForTheOtherWay", car(100, 1), {}, {}, {{110, -1}}, 10, 10},
        PlanCase{"HoldBehind", car(100, 1), {}, {}, {{90, 1}}, 10, 10},
        // In a bend of 20 m at a sideways 2 m/s^2: sqrt(2 x 20).
        PlanCase{"SlowsInTheBend", car(300, 1, 15), {}, {}, {}, 6.7f, 6.0f}));

TEST(TrafficPlannerTest, KeepsRightEachWayAndAimsAheadAlongItsLane) {
  const engine::Route route = road();
  const Planner planner(route);
  // At the kerb on its right, 0.3 m in: 4 - 0.9 - 0.3 from the middle of an 8 m road.
  EXPECT_FLOAT_EQ(Planner::laneOffset(8, 1.8f), 2.8f);
  // Never over the middle of its half, however wide the road.
  EXPECT_FLOAT_EQ(Planner::laneOffset(4, 1.8f), 1.0f);
  const engine::Vec3 up = planner.lanePoint(100, 1, 1.8f), down = planner.lanePoint(100, -1, 1.8f);
  EXPECT_NEAR(up.x, 2.8f, 1e-3f);  // the road runs along +z: right is +x
  EXPECT_NEAR(down.x, -2.8f, 1e-3f);
  EXPECT_NEAR(up.z, 100, 1e-3f);
  std::vector<Planner::Vehicle> none;
  const Planner::Plan forward = planner.plan(car(100, 1), 10, none, nullptr, {});
  const Planner::Plan back = planner.plan(car(100, -1), 10, none, nullptr, {});
  EXPECT_GT(forward.aim.z, 102);
  EXPECT_NEAR(forward.aim.x, 2.8f, 1e-3f);
  EXPECT_LT(back.aim.z, 98);
  EXPECT_NEAR(back.aim.x, -2.8f, 1e-3f);
  // Where it is along its stretch, and how far right: a car on the far side of the road.
  float right = 0;
  EXPECT_NEAR(planner.alongNear({-2.8f, 0, 150}, 140, 160, &right), 150, 1e-3f);
  EXPECT_NEAR(right, -2.8f, 1e-3f);
}

TEST(TrafficPlannerTest, TheBusFootprintFollowsItsCornersOnTheRoad) {
  const engine::Route route = road();
  const Planner planner(route);
  // Square across the road, the bus reaches 5.5 m either side of its middle and 1.25 m along.
  const Planner::Footprint across = planner.footprintOf({0, 0, 140}, {1, 0, 0}, 11, 2.5f, 140);
  EXPECT_NEAR(across.alongFrom, 138.75f, 1e-3f);
  EXPECT_NEAR(across.alongTo, 141.25f, 1e-3f);
  EXPECT_NEAR(across.rightFrom, -5.5f, 1e-3f);
  EXPECT_NEAR(across.rightTo, 5.5f, 1e-3f);
  // Laid across both lanes, it holds up both ways.
  EXPECT_TRUE(planner.intoLane(car(100, 1), across));
  EXPECT_TRUE(planner.intoLane(car(180, -1), across));
  const Planner::Footprint along = planner.footprintOf({0, 0, 140}, {0, 0, 1}, 11, 2.5f, 140);
  EXPECT_FALSE(planner.intoLane(car(100, 1), along));
}

}  // namespace
}  // namespace game
