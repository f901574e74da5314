// The play scripts' autopilot: which controls it gives for where the bus stands, in each control mode,
// on the old straight roads and along a route; the speed it holds before bends, crests and grades; and
// a bus of the physics world driven by it round a winding road at the cruise speeds the playthroughs
// use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Route.h"
#include "script/Autopilot.h"
#include "tests/unit/PhysicsFixture.h"

namespace script {
namespace {

using engine::Route;
using engine::Vec3;

constexpr float kPi = 3.14159265f;

struct PilotCase {
  const char* name;
  Vec3 position;
  Vec3 forward;
  float speed;
  float steerAngle;
  int mode;
  bool gas, brake, left, right;
  float wheelSign;  // the side the wheel turns to in mode 2: 1 right, -1 left, 0 straight
  friend void PrintTo(const PilotCase& c, std::ostream* os) { *os << c.name; }
};

class AutopilotTest : public ::testing::TestWithParam<PilotCase> {};

// No route: the goal lies on the road's line x = 0, 200 m on; the cruise is 8 m/s.
TEST_P(AutopilotTest, SteersBackToTheRoadsLineWithTheModesControls) {
  const PilotCase& c = GetParam();
  const Autopilot pilot({0, 1, 200}, 8);
  const engine::DrivingControls out = pilot.controls({c.position, c.forward, c.speed, c.steerAngle}, c.mode);
  EXPECT_EQ(out.gas, c.gas);
  EXPECT_EQ(out.brake, c.brake);
  EXPECT_EQ(out.left, c.left);
  EXPECT_EQ(out.right, c.right);
  if (c.wheelSign == 0) {
    EXPECT_EQ(out.wheel, 0.0f);
  } else {
    EXPECT_GT(out.wheel * c.wheelSign, 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutopilotTest,
    ::testing::Values(
        PilotCase{"onTheLineFromRest", {0, 1, 0}, {0, 0, 1}, 0, 0, 0, true, false, false, false, 0},
        PilotCase{"leftOfTheLineButtons", {-3, 1, 0}, {0, 0, 1}, 5, 0, 0, true, false, false, true, 0},
        PilotCase{"rightOfTheLineButtons", {3, 1, 0}, {0, 0, 1}, 5, 0, 0, true, false, true, false, 0},
        PilotCase{"leftOfTheLineWheel", {-3, 1, 0}, {0, 0, 1}, 5, 0, 2, true, false, false, false, 1},
        PilotCase{"headingLeftWheel", {0, 1, 0}, {-0.3f, 0, 1}, 5, 0, 2, true, false, false, false, 1},
        // The arrows turn the wheels while held and let them come back: left of the line with the
        // wheels turned right as far as it needs, nothing is pressed; turned too far, the left arrow.
        PilotCase{"turnedEnoughButtons", {-3, 1, 0}, {0, 0, 1}, 5, 0.343f, 0, true, false, false, false, 0},
        PilotCase{"turnedTooFarButtons", {-3, 1, 0}, {0, 0, 1}, 5, 0.5f, 0, true, false, true, false, 0},
        PilotCase{"atCruise", {0, 1, 0}, {0, 0, 1}, 8, 0, 0, false, false, false, false, 0},
        PilotCase{"tooFast", {0, 1, 0}, {0, 0, 1}, 12, 0, 0, false, true, false, false, 0}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(AutopilotLookahead, GrowsWithSpeed) {
  EXPECT_EQ(Autopilot::lookahead(0), 10.0f);
  EXPECT_GT(Autopilot::lookahead(20), Autopilot::lookahead(10));
}

// A road drawn by turtle: stretches of `length` metres turning by `degrees` (positive to the right)
// and climbing by `rise` metres, sampled every 2 m, with the distances filled in as the loader does.
struct Stretch {
  float length;
  float degrees;
  float rise = 0;
};

Route roadOf(const std::vector<Stretch>& stretches, float width = 8) {
  Route route;
  Vec3 at{0, 0, 0};
  float heading = 0;  // radians from +z towards +x
  float distance = 0;
  route.road.push_back({at, width});
  for (const Stretch& s : stretches) {
    const int steps = std::max(1, static_cast<int>(std::lround(s.length / 2)));
    const float step = s.length / static_cast<float>(steps);
    const float turn = s.degrees * kPi / 180 / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
      heading += turn / 2;
      at = at + Vec3{std::sin(heading) * step, s.rise / static_cast<float>(steps), std::cos(heading) * step};
      heading += turn / 2;
      distance += step;
      engine::RoadPoint p{at, width};
      p.distance = distance;
      route.road.push_back(p);
    }
  }
  return route;
}

Autopilot::Bus busAt(const Route& route, float distance, float speed) {
  return {route.at(distance).centre, route.forwardAt(distance), speed, 0};
}

// Straight on for 100 m, then a bend to the left of radius 30 m through 90 degrees, then straight.
const Route& bendRoad() {
  static const Route road = roadOf({{100, 0}, {30 * kPi / 2, -90}, {100, 0}});
  return road;
}

TEST(AutopilotRoute, AimsAtTheCentrelineAheadAndSteersRoundTheBend) {
  const Route& road = bendRoad();
  const Vec3 goal = road.at(240).centre;
  const Autopilot pilot(goal, 10, &road);
  // On the straight, the centreline point a lookahead on.
  const Autopilot::Bus straight = busAt(road, 50, 8);
  const Vec3 aim = pilot.aim(straight);
  EXPECT_NEAR(road.distanceOf(aim), 50 + Autopilot::lookahead(8), 0.1f);
  EXPECT_NEAR(aim.x, 0, 0.01f);
  // Half way round the bend, heading along the road: the wheel turns left, so do the arrows.
  const Autopilot::Bus inBend = busAt(road, 100 + 30 * kPi / 4, 6);
  EXPECT_LT(pilot.controls(inBend, 2).wheel, -0.1f);
  EXPECT_TRUE(pilot.controls(inBend, 0).left);
  // Beyond the bend the aim is back on the straight, then the goal itself.
  EXPECT_EQ(pilot.aim(busAt(road, 235, 8)), goal);
}

TEST(AutopilotRoute, SlowsInTimeForABendAndHoldsItsSpeedRoundIt) {
  const Route& road = bendRoad();
  const Autopilot pilot(road.at(240).centre, 16, &road);
  const float round = Autopilot::bendSpeed(1.0f / 30);
  ASSERT_LT(round, 10.0f);
  // Far from the bend, the cruise; nearer, less; in it, the bend's own speed.
  EXPECT_EQ(pilot.targetSpeed(busAt(road, 0, 16)), 16.0f);
  const float near = pilot.targetSpeed(busAt(road, 70, 16));
  EXPECT_LT(near, 16.0f);
  EXPECT_GT(near, round);
  EXPECT_NEAR(pilot.targetSpeed(busAt(road, 120, round)), round, 0.5f);
  // Past the bend and going away from it, the cruise again.
  EXPECT_EQ(pilot.targetSpeed(busAt(road, 200, 10)), 16.0f);
  // With the bend behind the goal, nothing to slow for.
  const Autopilot shortOf(road.at(90).centre, 16, &road);
  EXPECT_EQ(shortOf.targetSpeed(busAt(road, 70, 16)), 16.0f);
}

TEST(AutopilotRoute, SlowsForSteepGradesAndCrestsButNotGentleOnes) {
  struct Case {
    const char* name;
    std::vector<Stretch> road;
    float at;
    bool slower;
  };
  const std::vector<Case> cases = {
      {"gentleClimb", {{200, 0, 8}}, 50, false},
      {"steepClimb", {{200, 0, 24}}, 50, true},
      {"steepDescent", {{200, 0, -24}}, 50, true},
      // Up 2.2 m over 40 m and down again at once: a sharp crest on grades that alone slow nothing.
      {"crest", {{50, 0}, {40, 0, 2.2f}, {40, 0, -2.2f}, {70, 0}}, 88, true},
      {"sag", {{50, 0}, {40, 0, -2.2f}, {40, 0, 2.2f}, {70, 0}}, 88, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Route road = roadOf(c.road);
    const Autopilot pilot(road.road.back().centre, 16, &road);
    const float target = pilot.targetSpeed(busAt(road, c.at, 12));
    if (c.slower) {
      EXPECT_LT(target, 15.5f);
    } else {
      EXPECT_EQ(target, 16.0f);
    }
  }
}

TEST(AutopilotRoute, MovesOverToAGoalBesideTheRoadAndTurnsBackForOneBehind) {
  const Route road = roadOf({{300, 0}});
  // A stop's marker 4 m right of the centreline at 150 m: well before it the aim is on the centreline,
  // close to it the aim has moved over towards it.
  const Autopilot bay({4, 0, 150}, 10, &road);
  EXPECT_NEAR(bay.aim(busAt(road, 50, 8)).x, 0, 0.01f);
  EXPECT_GT(bay.aim(busAt(road, 125, 8)).x, 1.0f);
  // A goal behind the bus: the aim is behind it too.
  const Autopilot behind({0, 0, 20}, 10, &road);
  EXPECT_LT(behind.aim(busAt(road, 100, 0)).z, 100.0f);
  // A goal nowhere near the road is driven to as without a route.
  const Autopilot away({200, 0, 150}, 10, &road);
  EXPECT_EQ(away.aim(busAt(road, 50, 8)), (Vec3{200, 0, 50 + Autopilot::lookahead(8)}));
}

// The bus of the physics world on a flat field, the autopilot at its controls along a winding road:
// right and left bends of several radii, the tightest near the bus's turning circle.
class AutopilotDrive : public engine::testing::PhysicsFixture {};

TEST_F(AutopilotDrive, KeepsTheBusOnAWindingRoadAtEveryCruiseInBothControlModes) {
  const Route road =
      roadOf({{40, 0}, {60, 70}, {30, 0}, {40, -110}, {20, 0}, {35, 150}, {40, 0}, {90, -60}, {60, 0}});
  const Vec3 goal = road.road.back().centre;
  for (const float cruise : {4.0f, 10.0f, 16.0f}) {
    for (const int mode : {0, 2}) {
      SCOPED_TRACE(::testing::Message() << "cruise " << cruise << " mode " << mode);
      load({R"({"name": "Ground", "body": {"shape": "plane", "size": [2000, 0, 2000], "mass": 0}})",
            R"({"name": "Bus", "position": [0, 1.95, 0], "body": {"shape": "box", "size": [2.5, 3.2, 11], )"
            R"("mass": 8000}, "vehicle": {"topSpeed": 16, "brakingDistance": 30, "turningCircle": 22, )"
            R"("wheelBase": 6.5, "groundClearance": 0.35}})"});
      engine::SceneObject& bus = object("Bus");
      world->engine().run().mobileControlMode = mode;
      const Autopilot pilot(goal, cruise, &road, bus.vehicle->drive);
      float worst = 0, fastest = 0;
      int frame = 0;
      for (; frame < 200 * 60; ++frame) {
        const Vec3 at = bus.worldPosition();
        float offset = 0;
        if (road.distanceOf(at, &offset) > road.length() - 5) break;
        worst = std::max(worst, std::abs(offset));
        fastest = std::max(fastest, bus.vehicle->speed);
        const Vec3 forward = bus.worldRotation().rotate({0, 0, 1});
        world->engine().input().driving() =
            pilot.controls({at, forward, bus.vehicle->speed, bus.vehicle->steerAngle}, mode);
        world->frames(1);
      }
      EXPECT_LT(frame, 200 * 60) << "the end of the road not reached";
      // The bus's 2.5 m body stays on the 8 m road.
      EXPECT_LT(worst, 2.5f);
      // It went at its cruise where the road let it.
      EXPECT_GT(fastest, cruise - 1);
      EXPECT_LT(fastest, cruise + 1.5f);
    }
  }
}

}  // namespace
}  // namespace script
