// The on-foot character in the physics world: it walks by the stick and the keys at its speed, turns
// to where it walks, falls and lands, steps up a kerb but not into a bus, is placed like any object,
// and is heard by volumes, the boarding zone on the bus among them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "physics/CharacterController.h"
#include "physics/PhysicsWorld.h"
#include "tests/unit/PhysicsFixture.h"

namespace engine::testing {
namespace {

const std::string kGround =
    R"({"name": "Ground", "body": {"shape": "plane", "size": [100, 0, 100], "mass": 0}})";

// The driver standing on the ground at (x, z), a 0.6 by 1.8 m capsule walking at 2 m/s, with its view
// 4 m behind it turned `viewYaw` degrees.
std::string walker(float x, float z, float y = 0.9f, float viewYaw = 0, const std::string& more = "") {
  return R"({"name": "Driver", "tag": "ThiredPerson", "position": [)" + std::to_string(x) + ", " +
         std::to_string(y) + ", " + std::to_string(z) +
         R"(], "body": {"shape": "capsule", "size": [0.6, 1.8, 0.6], "mass": 70},
             "walker": {"speed": 2, "turnSpeed": 360, "view": "View")" +
         more + R"(}},
           {"name": "View", "position": [)" +
         std::to_string(x) + ", 1.7, " + std::to_string(z - 4) + R"(], "rotation": [0, )" +
         std::to_string(viewYaw) + "0, 0]}";
}

class PhysicsCharacterTest : public PhysicsFixture {
 protected:
  Input& input() { return world->engine().input(); }
};

// One second of a held stick or key: 2 m the way it points, the view's turn taken into account, and
// the character facing that way; it turns at 360 degrees per second, so a half turn takes half a second.
TEST_F(PhysicsCharacterTest, WalksOneSecondAtItsSpeedWhereTheStickPointsAndFacesThere) {
  struct Case {
    const char* name;
    float x, y;       // the joystick
    const char* key;  // or a key held
    float viewYaw;
    Vec3 to;    // where it stands after a second, from (0, 0)
    float yaw;  // the way it faces
  };
  const Case cases[] = {
      {"forward", 0, 1, nullptr, 0, {0, 0, 2}, 0},
      {"right", 1, 0, nullptr, 0, {2, 0, 0}, 90},
      {"back", 0, -1, nullptr, 0, {0, 0, -2}, 180},
      {"forward of a view turned right", 0, 1, nullptr, 90, {2, 0, 0}, 90},
      {"left of a view turned right", -1, 0, nullptr, 90, {0, 0, 2}, 0},
      {"diagonal at full stick", 1, 1, nullptr, 0, {1.41421f, 0, 1.41421f}, 45},
      {"half stick", 0, 0.5f, nullptr, 0, {0, 0, 1}, 0},
      {"the left arrow", 0, 0, "left", 0, {-2, 0, 0}, -90},
      {"W", 0, 0, "w", 0, {0, 0, 2}, 0},
      {"the stick and a key together, at most full speed", 0, 1, "up", 0, {0, 0, 2}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load({kGround, walker(0, 0, 0.9f, c.viewYaw)});
    world->frames(5);  // settled on the ground
    const Vec3 start = object("Driver").position();
    input().joystick() = {c.x, c.y};
    if (c.key) input().pressKey(c.key);
    world->frames(60);
    input().joystick() = {};
    input().releaseAllKeys();
    const Vec3 at = object("Driver").position() - start;
    EXPECT_NEAR(at.x, c.to.x, 0.02f);
    EXPECT_NEAR(at.z, c.to.z, 0.02f);
    EXPECT_NEAR(at.y, 0.0f, 0.02f);
    EXPECT_NEAR(std::remainder(object("Driver").rotation().y - c.yaw, 360.0f), 0.0f, 0.01f);
    // Let go, it stops at once: nothing carries it on.
    world->frames(10);
    EXPECT_NEAR(object("Driver").position().z, start.z + c.to.z, 0.02f);
    // The view keeps its place behind the character.
    EXPECT_NEAR(object("View").position().z - object("Driver").position().z, -4.0f, 1e-3f);
    EXPECT_NEAR(object("View").position().x - object("Driver").position().x, 0.0f, 1e-3f);
  }
}

// While its view is off (the intro, the instruction panel) the stick does not walk it; it does once
// the view is on.
TEST_F(PhysicsCharacterTest, TheStickWalksItOnlyWhileItsViewIsOn) {
  load({kGround, walker(0, 0)});
  world->frames(5);
  object("View").setActive(false);
  input().joystick() = {0, 1};
  world->frames(30);
  EXPECT_NEAR(object("Driver").position().z, 0.0f, 1e-4f);
  object("View").setActive(true);
  world->frames(30);
  input().joystick() = {};
  EXPECT_NEAR(object("Driver").position().z, 1.0f, 0.02f);
}

// Let go 3 m above the ground it falls as a body does and stands on it, at half its height plus the
// centimetre it keeps clear; placed high again, it is there at once and falls again from rest.
TEST_F(PhysicsCharacterTest, FallsLandsAndIsPlacedLikeAnyObject) {
  load({kGround, walker(0, 0, 3.9f)});
  world->frames(30);
  // As a body falls: after n steps of dt, g dt^2 n (n + 1) / 2.
  const float dt = 1.0f / 60;
  EXPECT_NEAR(3.9f - object("Driver").position().y, 9.8f * dt * dt * 30 * 31 / 2, 1e-3f);
  world->frames(60);
  EXPECT_NEAR(object("Driver").position().y, 0.91f, 0.005f);
  EXPECT_TRUE(physics->characterOf(object("Driver"))->grounded());

  object("Driver").setPosition({10, 5.9f, -3});
  object("Driver").setRotation({0, 90, 0});
  EXPECT_EQ(object("Driver").position(), (Vec3{10, 5.9f, -3}));
  EXPECT_NEAR(object("View").position().z, -7.0f, 1e-4f);
  world->frames(1);
  EXPECT_NEAR(object("Driver").position().y, 5.9f - 9.8f / 3600, 1e-4f);
  EXPECT_NEAR(object("Driver").position().x, 10.0f, 1e-5f);
  EXPECT_NEAR(object("Driver").rotation().y, 90.0f, 1e-3f);
}

// From the highest place a scene or a script may put it, the driver falls at most 50 m/s, under a metre
// a step: every step's sweep down meets the ground before it could pass it, and it lands on its feet.
TEST_F(PhysicsCharacterTest, FallsFromTheHighestPlaceOntoTheGround) {
  load({kGround, walker(0, 0, kWorldReach)});
  world->frames(static_cast<int>(kWorldReach / physics::CharacterController::kMaxFallSpeed + 10) * 60);
  EXPECT_NEAR(object("Driver").position().y, 0.91f, 0.005f);
  EXPECT_TRUE(physics->characterOf(object("Driver"))->grounded());
}

// Off the edge of the ground and 50 m below it, the driver is reported once and held there until the
// game places it; a place that is not a number is refused with an error line naming it, and it stays.
TEST_F(PhysicsCharacterTest, IsHeldBelowTheFloorAndRefusesANonFinitePlace) {
  load({kGround, walker(60, 0, 3.9f),
        R"({"name": "Watcher", "components": [{"class": "Probe", "fields": {"label": "Watcher"}}]})"});
  world->frames(6 * 60);
  EXPECT_EQ(world->journal().framesOf("Watcher", "fall:Driver").size(), 1u);
  const Vec3 held = object("Driver").position();
  EXPECT_LT(held.y, -51.0f);
  world->frames(60);
  EXPECT_EQ(object("Driver").position(), held);

  object("Driver").setPosition({0, 0.91f, 0});
  world->frames(30);
  EXPECT_NEAR(object("Driver").position().y, 0.91f, 0.005f);
  object("Driver").setPosition({std::numeric_limits<float>::quiet_NaN(), 0.91f, 0});
  world->frames(1);
  EXPECT_NEAR(object("Driver").position().x, 0.0f, 1e-5f);
  EXPECT_NEAR(object("Driver").position().y, 0.91f, 0.005f);
  ASSERT_EQ(world->errors().size(), 1u);
  EXPECT_NE(world->errors()[0].find("\"Driver\""), std::string::npos);
}

// It walks up a kerb of 0.2 m, but a 0.5 m wall stops it, and so does a bus body: it slides along
// their faces, keeping its radius away.
TEST_F(PhysicsCharacterTest, StepsUpAKerbButWallsAndTheBusStopIt) {
  const auto block = [](const std::string& name, float height, float mass, float z) {
    return R"({"name": ")" + name + R"(", "position": [0, )" + std::to_string(height / 2) + ", " +
           std::to_string(z) + R"(], "body": {"shape": "box", "size": [20, )" + std::to_string(height) +
           R"(, 4], "mass": )" + std::to_string(mass) + R"(, "constraints": "freeze-all"}})";
  };
  struct Case {
    const char* name;
    float height, mass;
    bool climbs;
  };
  for (const Case c : {Case{"a kerb", 0.2f, 0, true}, Case{"a wall", 0.5f, 0, false},
                       Case{"a frozen bus", 3.2f, 8000, false}}) {
    SCOPED_TRACE(c.name);
    load({kGround, block("Block", c.height, c.mass, 4), walker(0, 0)});
    // Forward and a little to the right: into the block's face, at a slant.
    input().joystick() = {0.3f, 1};
    world->frames(120);
    input().joystick() = {};
    const Vec3 at = object("Driver").position();
    if (c.climbs) {
      EXPECT_NEAR(at.y, 0.9f + c.height, 0.02f);
      EXPECT_GT(at.z, 3.0f);
    } else {
      EXPECT_NEAR(at.y, 0.9f, 0.02f);
      // Stopped a few centimetres short of touching it: its skin and the box's collision margin.
      EXPECT_NEAR(at.z, 2.0f - 0.3f, 0.06f);
      // It slid along the face: the sideways part of the stick went on.
      EXPECT_GT(at.x, 0.5f);
    }
  }
}

// The boarding zone, a volume on a frozen bus, hears the driver walking in, standing there and walking
// out, and not the bus it rides on.
TEST_F(PhysicsCharacterTest, AVolumeOnTheBusHearsTheDriverWalkInAndOut) {
  load({kGround,
        R"({"name": "Bus", "tag": "Player", "position": [0, 1.6, 0],
            "body": {"shape": "box", "size": [2.5, 3.2, 11], "mass": 8000, "constraints": "freeze-all"},
            "children": [{"name": "Door", "position": [-2.5, -0.6, 3.5],
                          "trigger": {"shape": "box", "size": [2.5, 2, 2.5]},
                          "components": [{"class": "Probe", "fields": {"label": "Door"}}]}]})",
        walker(-2.5f, -2)});
  world->frames(10);
  EXPECT_TRUE(take("Door").empty());
  input().joystick() = {0, 1};
  world->frames(150);  // 5 m forward, into the zone
  input().joystick() = {};
  world->frames(2);
  Lines door = take("Door");
  ASSERT_GE(door.size(), 3u);
  EXPECT_EQ(door.front(), "trigger-enter:ThiredPerson");
  EXPECT_EQ(door.back(), "trigger-stay:ThiredPerson");
  world->journal().clear();
  input().joystick() = {-1, 0};
  world->frames(60);
  input().joystick() = {};
  door = take("Door");
  ASSERT_FALSE(door.empty());
  EXPECT_EQ(door.back(), "trigger-exit:ThiredPerson");
  EXPECT_EQ(std::count(door.begin(), door.end(), "trigger-exit:ThiredPerson"), 1);
}

// The same scene and the same held inputs end in the same place to the last bit.
TEST_F(PhysicsCharacterTest, TheSameWalkEndsInTheSamePlace) {
  std::vector<Vec3> ends;
  for (int run = 0; run < 2; ++run) {
    load(
        {kGround,
         R"({"name": "Post", "position": [0.4, 1, 3], "body": {"shape": "cylinder", "size": [1, 2, 1], "mass": 0}})",
         walker(0, 0)});
    input().joystick() = {0.1f, 1};
    world->frames(90);
    input().joystick() = {-0.7f, 0.2f};
    world->frames(45);
    input().joystick() = {};
    ends.push_back(object("Driver").position());
    ends.push_back(object("Driver").rotation());
  }
  EXPECT_EQ(ends[0], ends[2]);
  EXPECT_EQ(ends[1], ends[3]);
}

}  // namespace
}  // namespace engine::testing
