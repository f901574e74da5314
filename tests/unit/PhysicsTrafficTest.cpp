// A traffic car's body through the physics: it takes up the speed and the lane its drive asks on the
// road's surface, a blow moves it and it takes up its way again, the bus shoves it, and no trigger
// volume hears it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "physics/PhysicsWorld.h"
#include "tests/support/HandRoute.h"
#include "tests/unit/PhysicsFixture.h"

namespace engine::testing {
namespace {

constexpr float kRoadY = 10.0f;
constexpr float kLane = 2.8f;
constexpr float kHalfHeight = 0.725f;

std::string car(float z, const std::string& name = "Car") {
  return R"({"name": ")" + name + R"(", "tag": "Traffic", "active": false, "position": [2.8, )" +
         std::to_string(kRoadY + kHalfHeight) + ", " + std::to_string(z) +
         R"(], "body": {"shape": "box", "size": [1.8, 1.45, 4.2], "mass": 1200}})";
}

// A volume across the car's lane that hears the dynamic bodies, with a crate that falls into it.
const std::string kGate =
    R"({"name": "Gate", "position": [0, 11, 120], "trigger": {"shape": "box", "size": [9, 3, 3]},
    "components": [{"class": "Probe", "fields": {"label": "Gate"}}]})";
const std::string kCrate =
    R"({"name": "Crate", "tag": "Crate", "position": [-2.8, 14, 120], "body": {"shape": "box", "size": [1, 1, 1], "mass": 10}})";

class PhysicsTrafficTest : public PhysicsFixture {
 protected:
  void loadRoad(std::vector<std::string> objects) {
    objects.insert(objects.begin(), R"({"name": "Route", "active": false})");
    load(objects);
    object("Route").route = testsupport::HandRoute({0, kRoadY, 0})
                                .width(8)
                                .straight(400)
                                .build([](float, float) { return kRoadY - 1; }, 4.0f, 60.0f);
    object("Route").setActive(true);
  }
  // The car on its way: steering for its lane far ahead at `speed`.
  SceneObject& drive(float speed, const std::string& name = "Car") {
    SceneObject& c = object(name);
    c.traffic.emplace();
    c.traffic->aim = {kLane, kRoadY, 400};
    c.traffic->speed = speed;
    c.setActive(true);
    return c;
  }
  void seconds(float s) { world->frames(static_cast<int>(std::lround(s * 60))); }
};

TEST_F(PhysicsTrafficTest, ItTakesUpItsSpeedOnItsLaneAndAfterABlowTakesItUpAgain) {
  loadRoad({car(20), kGate, kCrate});
  SceneObject& c = drive(10);
  seconds(14);
  EXPECT_NEAR(c.traffic->speedNow, 10, 0.05f);
  EXPECT_NEAR(c.traffic->drift, 0, 0.05f);
  EXPECT_NEAR(c.position().x, kLane, 0.05f);
  EXPECT_NEAR(c.position().y, kRoadY + kHalfHeight, 0.02f);
  EXPECT_NEAR(c.rotation().x, 0, 0.5f);
  EXPECT_NEAR(c.rotation().z, 0, 0.5f);
  // It drove through the gate, which heard only the crate.
  EXPECT_GT(c.position().z, 120);
  const Lines heard = take("Gate");
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "trigger-enter:Crate");
  for (const std::string& line : heard) EXPECT_EQ(line.substr(line.find(':')), ":Crate");

  // Knocked sideways and spun: moved off its lane, then back on its way.
  physics->setVelocity(c, {6, 0, 10}, {0, 1.5f, 0});
  seconds(0.3f);
  EXPECT_GT(c.position().x, kLane + 0.5f);
  seconds(6);
  EXPECT_NEAR(c.traffic->drift, 0, 0.05f);
  EXPECT_NEAR(c.traffic->speedNow, 10, 0.05f);
  const Vec3 heading = Quat::fromEuler(c.rotation()).rotate({0, 0, 1});
  const Vec3 toAim = Vec3{kLane, 0, 400} - Vec3{c.position().x, 0, c.position().z};
  EXPECT_GT((heading.x * toAim.x + heading.z * toAim.z) / std::hypot(toAim.x, toAim.z), 0.99f);
  EXPECT_NEAR(c.position().y, kRoadY + kHalfHeight, 0.02f);
}

TEST_F(PhysicsTrafficTest, TheBusShovesACarThatStandsInItsWay) {
  loadRoad(
      {car(60), R"({"name": "Bus", "tag": "Player", "position": [2.2, 11.95, 30], "body": {"shape": "box",
      "size": [2.5, 3.2, 11], "mass": 8000}, "vehicle": {"topSpeed": 16, "brakingDistance": 30,
      "turningCircle": 22, "wheelBase": 6.5, "groundClearance": 0.35}})"});
  SceneObject& c = drive(0);
  world->engine().input().driving().gas = true;
  seconds(10);
  // The bus went on past where the car stood, and the car went before it.
  EXPECT_GT(object("Bus").position().z, 62);
  EXPECT_GT(c.position().z, 65);
  EXPECT_NEAR(c.position().y, kRoadY + kHalfHeight, 0.3f);
}

// Two cars meet as any two bodies do: one driven into another standing on its lane shoves it on.
TEST_F(PhysicsTrafficTest, ACarDrivenIntoAnotherShovesItAndDoesNotPassThrough) {
  loadRoad({car(20, "Behind"), car(45, "Ahead")});
  SceneObject& ahead = drive(0, "Ahead");
  SceneObject& behind = drive(10, "Behind");
  seconds(10);
  EXPECT_GT(ahead.position().z, 50);
  EXPECT_LT(behind.position().z, ahead.position().z - 4.0f);
}

}  // namespace
}  // namespace engine::testing
