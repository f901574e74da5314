// The bus as a vehicle on the physics world: held by its constraints and by placing, its top speed,
// braking distance and turning circle from its settings, which touch controls steer in which mode,
// reversing from a standstill, and soft ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/BusTable.h"
#include "host/BusSettings.h"
#include "physics/BusVehicle.h"
#include "physics/PhysicsWorld.h"
#include "tests/unit/PhysicsFixture.h"

namespace engine::testing {
namespace {

constexpr float kHalfHeight = 1.6f;
constexpr float kClearance = 0.35f;
constexpr float kRestY = kHalfHeight + kClearance;

const std::string kRoad =
    R"({"name": "Ground", "position": [0, 0, 400], "body": {"shape": "plane", "size": [400, 0, 1200], "mass": 0}})";

// A city bus on the flat road at rest at the origin, facing +z; `drive` adds keys to its vehicle block
// and `more` to the object.
std::string bus(const std::string& drive = "", const std::string& more = "") {
  return R"({"name": "Bus", "tag": "Player", "position": [0, )" + std::to_string(kRestY) +
         R"(, 0], "body": {"shape": "box", "size": [2.5, 3.2, 11], "mass": 8000}, "vehicle": {"topSpeed": 16, )"
         R"("brakingDistance": 30, "turningCircle": 22, "wheelBase": 6.5, "groundClearance": 0.35)" +
         (drive.empty() ? "" : ", " + drive) + "}" + (more.empty() ? "" : ", " + more) + "}";
}

class PhysicsBusTest : public PhysicsFixture {
 protected:
  SceneObject& theBus() { return world->object("Bus"); }
  VehicleController& controller() { return *theBus().vehicle; }
  DrivingControls& controls() { return world->engine().input().driving(); }
  void seconds(float s) { world->frames(static_cast<int>(std::lround(s * 60))); }
  // Frames until the bus is slower than `speed` (at most `limit` seconds); the distance it went.
  float distanceUntilBelow(float speed, float limit) {
    const Vec3 from = theBus().position();
    for (int i = 0; i < static_cast<int>(limit * 60) && controller().speed >= speed; ++i) world->frames(1);
    const Vec3 d = theBus().position() - from;
    return std::sqrt(d.x * d.x + d.z * d.z);
  }
};

TEST_F(PhysicsBusTest, ABusRestsOnItsWheelsWhereTheSceneStandsIt) {
  load({kRoad, bus()});
  ASSERT_NE(physics->vehicleOf(theBus()), nullptr);
  seconds(3);
  EXPECT_NEAR(theBus().position().y, kRestY, 0.02f);
  EXPECT_NEAR(theBus().position().z, 0.0f, 0.01f);
  EXPECT_NEAR(controller().speed, 0.0f, 0.01f);
  EXPECT_NEAR(controller().engineLoad, 0.0f, 0.01f);
}

TEST_F(PhysicsBusTest, AFrozenBusStaysPutUnderFullThrottleAndSteering) {
  load({kRoad, bus("", R"("rotation": [0, 30, 0])")});
  theBus().body->constraints = BodyConstraints::FreezeAll;
  controls().gas = true;
  controls().right = true;
  world->engine().input().pressKey("up");
  seconds(4);
  EXPECT_EQ(theBus().position(), (Vec3{0, kRestY, 0}));
  EXPECT_EQ(theBus().rotation(), (Vec3{0, 30, 0}));
  EXPECT_EQ(controller().speed, 0.0f);
  EXPECT_EQ(theBus().body->velocity, (Vec3{}));
  // Let go, the same pedal drives it off from rest.
  theBus().body->constraints = BodyConstraints::None;
  seconds(1);
  EXPECT_GT(controller().speed, 1.0f);
}

TEST_F(PhysicsBusTest, APlacedBusIsThereAtRestOnItsWheels) {
  load({kRoad, bus()});
  controls().gas = true;
  seconds(6);
  ASSERT_GT(controller().speed, 5.0f);
  controls().gas = false;
  theBus().setPosition({10, kRestY, 200});
  theBus().setRotation({0, 90, 0});
  EXPECT_EQ(theBus().body->velocity, (Vec3{}));
  world->frames(1);
  EXPECT_NEAR(controller().speed, 0.0f, 0.05f);
  seconds(2);
  EXPECT_NEAR(theBus().position().x, 10.0f, 0.02f);
  EXPECT_NEAR(theBus().position().y, kRestY, 0.02f);
  EXPECT_NEAR(theBus().position().z, 200.0f, 0.02f);
  EXPECT_NEAR(theBus().rotation().y, 90.0f, 0.1f);
  EXPECT_NEAR(controller().speed, 0.0f, 0.01f);
}

// Dropped from high up the bus comes down at up to 1,400 m/s (from the highest place a scene or a script
// may put it, 100 km up, some 143 s later): the swept test keeps it from passing through the road, and
// it ends on its wheels, level, at rest where it stands on a road, and drives off from there. From
// 1,140 m it used to go through.
TEST_F(PhysicsBusTest, ABusDroppedFromHighUpLandsOnItsWheels) {
  for (const float height : {1140.0f, kWorldReach}) {
    SCOPED_TRACE(height);
    load({kRoad, bus()});
    theBus().setPosition({0, height, 0});
    seconds(std::sqrt(2 * height / 9.8f) + 5);
    EXPECT_NEAR(theBus().position().y, kRestY, 0.03f);
    EXPECT_NEAR(theBus().rotation().x, 0.0f, 0.5f);
    EXPECT_NEAR(theBus().rotation().z, 0.0f, 0.5f);
    EXPECT_NEAR(controller().speed, 0.0f, 0.01f);
    controls().gas = true;
    seconds(2);
    controls().gas = false;
    EXPECT_GT(controller().speed, 2.0f);
  }
}

// A bus whose velocity is not a number for a step is put back where it was, at rest: what the car
// controller reads stays finite, and the bus drives on.
TEST_F(PhysicsBusTest, ABusGoneNonFiniteIsPutBackAndDrivesOn) {
  load({kRoad, bus()});
  controls().gas = true;
  seconds(3);
  const Vec3 at = theBus().position();
  physics->setVelocity(theBus(), {0, 0, std::numeric_limits<float>::quiet_NaN()}, {});
  world->frames(1);
  EXPECT_EQ(theBus().position(), at);
  for (const float v :
       {controller().speed, controller().engineLoad, controller().steerAngle, controller().wheelSpin}) {
    EXPECT_TRUE(std::isfinite(v));
  }
  seconds(2);
  EXPECT_GT(controller().speed, 2.0f);
  EXPECT_EQ(world->errors().size(), 1u);
}

// Flat out from rest to the top speed, then the brake from there: the speed settles at the setting
// and the bus stops within the braking distance (and not in much less: the brake is not a wall).
struct PaceCase {
  const char* name;
  std::string drive;
  float topSpeed;
  float brakingDistance;
  friend void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsBusPaceTest : public PhysicsBusTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(PhysicsBusPaceTest, ReachesItsTopSpeedAndStopsWithinItsBrakingDistance) {
  const PaceCase& c = GetParam();
  load({kRoad, bus(c.drive)});
  controls().gas = true;
  seconds(30);
  EXPECT_NEAR(controller().speed, c.topSpeed, 0.02f * c.topSpeed);
  EXPECT_GT(controller().engineLoad, 0.9f);
  EXPECT_NEAR(theBus().position().x, 0.0f, 0.2f);  // straight on: nothing steers
  controls().gas = false;
  controls().brake = true;
  const float distance = distanceUntilBelow(0.05f, 30);
  EXPECT_LE(distance, c.brakingDistance);
  EXPECT_GT(distance, 0.8f * c.brakingDistance);
}

INSTANTIATE_TEST_SUITE_P(
    Buses, PhysicsBusPaceTest,
    ::testing::Values(PaceCase{"city", "", 16, 30},
                      PaceCase{"coach", R"("topSpeed": 22, "brakingDistance": 45, "acceleration": 2.5)", 22,
                               45},
                      PaceCase{"sixWheels", R"("wheels": 6, "topSpeed": 12, "brakingDistance": 15)", 12, 15}),
    [](const auto& c) { return std::string(c.param.name); });

// Every bus of the shipped table as game code drives it: the scene's vehicle holds the first bus's
// drive and the chosen bus's is set on it after the body is built. Each reaches its own top speed, stops
// within its own braking distance and turns no wider than its circle, and each is at least as fast as
// the one before it; the numbers the drive rule makes stay within what the vehicle handles.
TEST_F(PhysicsBusTest, EveryBusOfTheTableDrivesAsItsStatsSayOnceChosen) {
  BusTable table;
  host::BusSettings::load(BUSGAME_SOURCE_DIR, table);
  ASSERT_FALSE(table.empty());
  float previousTop = 0;
  for (const BusInfo& info : table.buses()) {
    SCOPED_TRACE(info.name);
    const DriveSettings& d = info.drive;
    load({kRoad, bus()});
    controller().drive = d;
    controls().gas = true;
    // From rest to 90% of the top speed in about the time the acceleration gives (the pull tapers
    // towards the top).
    float toNinety = 0;
    for (int i = 0; i < 60 * 40 && controller().speed < 0.9f * d.topSpeed; ++i, toNinety += 1.0f / 60)
      world->frames(1);
    EXPECT_LT(toNinety, 2.5f * 0.9f * d.topSpeed / d.acceleration);
    seconds(25);
    EXPECT_NEAR(controller().speed, d.topSpeed, 0.02f * d.topSpeed);
    EXPECT_GE(controller().speed, previousTop);
    previousTop = controller().speed;
    controls().gas = false;
    controls().brake = true;
    const float distance = distanceUntilBelow(0.05f, 30);
    EXPECT_LE(distance, d.brakingDistance);
    EXPECT_GT(distance, 0.8f * d.brakingDistance);
    EXPECT_NEAR(physics->vehicleOf(theBus())->lockAt(0), std::atan(2 * d.wheelBase / d.turningCircle), 1e-5f);
  }
}

// At walking pace on full lock the bus drives the circle its settings give.
TEST_F(PhysicsBusTest, FullLockAtWalkingPaceDrivesTheTurningCircle) {
  load({kRoad, bus(R"("topSpeed": 2, "turningCircle": 24, "steerRate": 3)")});
  controls().gas = true;
  controls().right = true;
  seconds(3);
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (int i = 0; i < 60 * 45; ++i) {
    world->frames(1);
    // The middle of the rear axle, 3.25 m behind the body's centre.
    const Quat q = Quat::fromEuler(theBus().rotation());
    const Vec3 rear = theBus().position() + q.rotate(Vec3{0, 0, -3.25f});
    minX = std::min(minX, rear.x), maxX = std::max(maxX, rear.x);
    minZ = std::min(minZ, rear.z), maxZ = std::max(maxZ, rear.z);
  }
  EXPECT_NEAR(maxX - minX, 24.0f, 1.2f);
  EXPECT_NEAR(maxZ - minZ, 24.0f, 1.2f);
  EXPECT_GT(maxX, 20.0f);  // a right turn heads towards +x
}

// Which touch input steers follows the control mode; the keys steer in both; the wheels ease in
// towards the ask at the steering rate and back out when it is let go.
struct SteerCase {
  const char* name;
  int mode;
  DrivingControls touch;
  const char* key;
  float expected;  // the side the wheels turn to: 0 straight, 1 right, -1 left
  friend void PrintTo(const SteerCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsBusSteerTest : public PhysicsBusTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(PhysicsBusSteerTest, TheControlModeDecidesWhichTouchInputSteers) {
  const SteerCase& c = GetParam();
  load({kRoad, bus(R"("steerRate": 2)")});
  world->engine().run().mobileControlMode = c.mode;
  controls() = c.touch;
  if (*c.key) world->engine().input().pressKey(c.key);
  const float lock = physics->vehicleOf(theBus())->lockAt(0);
  world->frames(1);
  // One step of a 2-locks-per-second rate.
  EXPECT_NEAR(controller().steerAngle, c.expected * lock * 2 / 60, 1e-4f);
  world->frames(40);
  EXPECT_NEAR(controller().steerAngle, c.expected * lock, 1e-4f);
  controls() = {};
  world->engine().input().releaseAllKeys();
  world->frames(15);
  EXPECT_NEAR(controller().steerAngle, c.expected * lock * 0.5f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Modes, PhysicsBusSteerTest,
                         ::testing::Values(SteerCase{"buttonsRight", 0, {.right = true}, "", 1},
                                           SteerCase{"buttonsLeft", 0, {.left = true}, "", -1},
                                           SteerCase{"buttonsIgnoreTheWheel", 0, {.wheel = 1}, "", 0},
                                           SteerCase{"wheelRight", 2, {.wheel = 1}, "", 1},
                                           SteerCase{"wheelIgnoresTheArrows", 2, {.right = true}, "", 0},
                                           SteerCase{"keysInButtonMode", 0, {}, "d", 1},
                                           SteerCase{"keysInWheelMode", 2, {}, "left", -1}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(PhysicsBusTest, AHalfTurnedWheelTurnsTheWheelsHalfWay) {
  load({kRoad, bus()});
  world->engine().run().mobileControlMode = 2;
  controls().wheel = -0.5f;
  seconds(2);
  EXPECT_NEAR(controller().steerAngle, -0.5f * physics->vehicleOf(theBus())->lockAt(0), 1e-4f);
}

TEST_F(PhysicsBusTest, TheBrakeHeldAtAStandstillReversesAndGasThenBrakes) {
  load({kRoad, bus(R"("reverseSpeed": 3)")});
  controls().brake = true;
  seconds(8);
  EXPECT_NEAR(controller().speed, -3.0f, 0.1f);
  EXPECT_LT(theBus().position().z, -5.0f);
  controls().brake = false;
  controls().gas = true;
  world->frames(20);
  // Rolling back, the gas pedal brakes first.
  EXPECT_LT(controller().speed, 0.0f);
  EXPECT_GT(controller().speed, -2.9f);
  seconds(4);
  EXPECT_GT(controller().speed, 1.0f);
}

// The brake lights' signal: the brake held while the bus rolls forward, and at no other time (not
// while the same pedal reverses it, nor the gas brakes it rolling back, nor on a frozen bus).
TEST_F(PhysicsBusTest, BrakingIsTheBrakeHeldWhileRollingForward) {
  load({kRoad, bus()});
  struct Step {
    const char* what;
    bool gas, brake, frozen;
    float seconds;
    bool braking;
  };
  const Step steps[] = {
      {"standing", false, false, false, 1, false},
      {"pulling away", true, false, false, 3, false},
      {"both pedals, rolling forward", true, true, false, 0.2f, true},
      {"braking", false, true, false, 0.5f, true},
      {"reversing from the standstill", false, true, false, 6, false},
      {"the gas while rolling back", true, false, false, 0.2f, false},
      {"frozen, the brake held", false, true, true, 1, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    controls().gas = step.gas;
    controls().brake = step.brake;
    theBus().body->constraints = step.frozen ? BodyConstraints::FreezeAll : BodyConstraints::None;
    seconds(step.seconds);
    EXPECT_EQ(controller().braking, step.braking) << controller().speed;
  }
}

// Mud ahead: the bus that drives through it is slower there than on the hard road, no faster than the
// mud's top speed, and the bus's own trigger handler still hears the volume.
TEST_F(PhysicsBusTest, MudHoldsTheBusBackAndStillReportsItsVolume) {
  const std::string mud =
      R"({"name": "Mud", "tag": "Mud", "position": [0, 0.5, 100], "trigger": {"shape": "box", "size": [8, 1, 200],
          "surface": {"rollingResistance": 0.15, "topSpeed": 6}}})";
  const std::string probe = R"("components": [{"class": "Probe", "fields": {"label": "Bus"}}])";
  float hard = 0;
  for (const bool muddy : {false, true}) {
    SCOPED_TRACE(muddy);
    load(muddy ? std::vector<std::string>{kRoad, mud, bus("", probe)}
               : std::vector<std::string>{kRoad, bus("", probe)});
    controls().gas = true;
    seconds(12);
    if (!muddy) {
      hard = theBus().position().z;
      EXPECT_GT(controller().speed, 15.0f);
      continue;
    }
    EXPECT_LT(theBus().position().z, 0.6f * hard);
    EXPECT_LE(controller().speed, 6.0f);
    EXPECT_GT(controller().speed, 2.0f);
    const auto heard = world->journal().of("Bus");
    EXPECT_NE(std::find(heard.begin(), heard.end(), "trigger-enter:Mud"), heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), "trigger-stay:Mud"), heard.end());
  }
}

// A standing bus, and a plank hinged to the ground at rest, sleep (their steps cost nothing); the
// pedal wakes the bus, a placement the plank.
TEST_F(PhysicsBusTest, WhatStandsStillSleepsUntilItIsMoved) {
  // On the road, hinged to a post (so that it still rests on the road: a joint's two sides do not
  // collide).
  const std::string plank =
      R"({"name": "Plank", "position": [10, 0.15, 0], "body": {"shape": "box", "size": [2, 0.3, 2], "mass": 150,
          "joints": [{"to": "Post", "anchor": [0, 0, -1], "axis": [1, 0, 0]}]}},
         {"name": "Post", "position": [10, 0.5, -1.5], "body": {"shape": "box", "size": [2, 1, 1], "mass": 0}})";
  load({kRoad, plank, bus()});
  seconds(4);
  EXPECT_EQ(physics->awakeCount(), 0u);
  controls().gas = true;
  seconds(1);
  EXPECT_GT(controller().speed, 1.0f);
  EXPECT_EQ(physics->awakeCount(), 1u);
  world->object("Plank").setPosition({10, 3, 0});
  seconds(0.5f);
  EXPECT_LT(world->object("Plank").position().y, 2.5f);
}

TEST_F(PhysicsBusTest, TheSameDriveEndsInTheSamePlace) {
  std::vector<Vec3> first;
  for (int run = 0; run < 2; ++run) {
    load({kRoad, bus()});
    controls().gas = true;
    controls().left = true;
    seconds(5);
    controls().left = false;
    controls().brake = true;
    seconds(3);
    const std::vector<Vec3> now{theBus().position(), theBus().rotation()};
    if (run == 0)
      first = now;
    else
      EXPECT_EQ(now, first);
  }
}

}  // namespace
}  // namespace engine::testing
