// The physics world against the engine: falling, frozen, placed and dragged bodies, and the trigger
// reports of real overlaps, on small scenes of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "physics/PhysicsWorld.h"
#include "tests/unit/PhysicsFixture.h"

namespace engine::testing {
namespace {

std::string body(const std::string& name, Vec3 at, const std::string& bodyKeys,
                 const std::string& more = "") {
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + ", " + std::to_string(at.y) +
         ", " + std::to_string(at.z) + R"(], "body": {)" + bodyKeys + "}" +
         (more.empty() ? "" : ", " + more) + "}";
}

std::string probed(const std::string& name) {
  return R"("components": [{"class": "Probe", "fields": {"label": ")" + name + R"("}}])";
}

const std::string kUnitBox = R"("shape": "box", "size": [1, 1, 1], "mass": 1)";
const std::string kGround =
    body("Ground", {0, 0, 0}, R"("shape": "plane", "size": [100, 0, 100], "mass": 0)");

// A probe world on one scene, with the physics world listening from before the scene loads.
using PhysicsWorldTest = PhysicsFixture;

TEST_F(PhysicsWorldTest, AUnitBoxFallsTheSameFixedStepsEveryRun) {
  load({body("Box", {0, 10, 0}, kUnitBox)});
  world->frames(60);
  EXPECT_EQ(physics->steps(), 60);
  EXPECT_NEAR(object("Box").position().y, 5.018333f, 1e-4f);
  EXPECT_NEAR(object("Box").body->velocity.y, -9.8f, 1e-3f);
}

TEST_F(PhysicsWorldTest, NoStepRunsWhileTheTimeScaleIsZero) {
  load({body("Box", {0, 10, 0}, kUnitBox)});
  world->frames(10);
  const std::int64_t steps = physics->steps();
  const float y = object("Box").position().y;
  world->engine().clock().setTimeScale(0);
  world->frames(30);
  EXPECT_EQ(physics->steps(), steps);
  EXPECT_EQ(object("Box").position().y, y);
  world->engine().clock().setTimeScale(1);
  world->frames(1);
  EXPECT_EQ(physics->steps(), steps + 1);
}

TEST_F(PhysicsWorldTest, ABodyComesToRestOnAStaticPlane) {
  load({kGround, body("Box", {0, 3, 0}, kUnitBox)});
  world->frames(180);
  EXPECT_NEAR(object("Box").position().y, 0.5f, 0.02f);
  EXPECT_NEAR(object("Ground").position().y, 0.0f, 0.0f);
}

// Same scene, same frames: the same places to the last bit, with bodies striking each other.
TEST_F(PhysicsWorldTest, TheSameSceneEndsInTheSamePlaces) {
  const std::vector<std::string> scene{
      kGround, body("A", {0, 2, 0}, kUnitBox),
      body("B", {0.3f, 4, 0.2f}, kUnitBox, R"("rotation": [10, 20, 30])"),
      body("C", {-0.2f, 6, 0.4f}, R"("shape": "sphere", "size": [1, 1, 1], "mass": 3)")};
  std::vector<Vec3> first;
  for (int run = 0; run < 2; ++run) {
    if (physics) physics->detach();
    physics.reset();
    load(scene);
    world->frames(150);
    std::vector<Vec3> places;
    for (const char* name : {"A", "B", "C"}) {
      places.push_back(object(name).position());
      places.push_back(object(name).rotation());
    }
    if (run == 0) {
      first = places;
      EXPECT_NE(object("B").rotation(), (Vec3{10, 20, 30}));
    } else {
      EXPECT_EQ(places, first);
    }
  }
}

TEST_F(PhysicsWorldTest, AFrozenBodyStaysPutAndFallsFromRestWhenLetGo) {
  load({body("Box", {1, 10, 2}, kUnitBox + R"(, "constraints": "freeze-all")")});
  object("Box").body->velocity = {0, -5, 0};
  world->frames(60);
  EXPECT_EQ(object("Box").position(), (Vec3{1, 10, 2}));
  EXPECT_EQ(object("Box").body->velocity, (Vec3{}));
  object("Box").body->constraints = BodyConstraints::None;
  world->frames(1);
  EXPECT_NEAR(object("Box").position().y, 10.0f - 9.8f / 3600.0f, 1e-5f);
}

TEST_F(PhysicsWorldTest, APlacedBodyIsThereWithNoVelocity) {
  load({body("Box", {0, 10, 0}, R"("shape": "box", "size": [1, 1, 1], "mass": 1, "angularDrag": 0)")});
  world->frames(30);
  ASSERT_LT(object("Box").body->velocity.y, -4.0f);
  object("Box").setPosition({5, 20, 0});
  object("Box").setRotation({0, 90, 0});
  EXPECT_EQ(object("Box").body->velocity, (Vec3{}));
  world->frames(1);
  // One step from rest, and the turn kept.
  EXPECT_NEAR(object("Box").position().y, 20.0f - 9.8f / 3600.0f, 1e-4f);
  EXPECT_NEAR(object("Box").position().x, 5.0f, 1e-5f);
  EXPECT_NEAR(object("Box").rotation().y, 90.0f, 1e-3f);
  EXPECT_EQ(physics->angularVelocity(object("Box")), (Vec3{}));
}

// v *= 1 / (1 + c * dt) after each step: the speed after one step from rest, for small and strong drags.
TEST_F(PhysicsWorldTest, DragDividesTheVelocityEveryStep) {
  for (const float drag : {0.0f, 1.0f, 49.0f, 60.0f}) {
    SCOPED_TRACE(drag);
    if (physics) physics->detach();
    physics.reset();
    load({body("Box", {0, 10, 0}, kUnitBox + R"(, "drag": )" + std::to_string(drag))});
    world->frames(1);
    const float dt = 1.0f / 60.0f;
    EXPECT_NEAR(object("Box").body->velocity.y, -9.8f * dt / (1 + drag * dt), 1e-5f);
    world->frames(59);
    // Strong drags settle near the speed where gravity and drag balance: g / c per step of g * dt.
    if (drag > 0) {
      EXPECT_GT(object("Box").body->velocity.y, -9.8f / (drag * dt) * dt - 1e-3f);
    }
  }
}

// A box falls through a volume: both sides hear enter once, stay at every step inside, then exit.
TEST_F(PhysicsWorldTest, AVolumeReportsEnterStayAndExitOfABodyToBothSides) {
  load(
      {body("Box", {0, 6, 0}, kUnitBox, R"("tag": "Player", )" + probed("Box")),
       R"({"name": "Zone", "tag": "Zone", "position": [0, 3, 0], "trigger": {"shape": "box", "size": [4, 1, 4]}, )" +
           probed("Zone") + "}"});
  world->frames(90);
  const Lines zone = take("Zone");
  ASSERT_GE(zone.size(), 3u);
  EXPECT_EQ(zone.front(), "trigger-enter:Player");
  EXPECT_EQ(zone.back(), "trigger-exit:Player");
  EXPECT_TRUE(std::all_of(zone.begin() + 1, zone.end() - 1,
                          [](const std::string& s) { return s == "trigger-stay:Player"; }));
  const auto enter = world->journal().framesOf("Zone", "trigger-enter:Player");
  const auto exit = world->journal().framesOf("Zone", "trigger-exit:Player");
  ASSERT_EQ(enter.size(), 1u);
  ASSERT_EQ(exit.size(), 1u);
  // One stay for every step between.
  EXPECT_EQ(static_cast<std::int64_t>(zone.size()) - 2, exit[0] - enter[0] - 1);
  Lines boxSide = take("Box");
  for (std::string& s : boxSide) s.replace(s.find(':'), std::string::npos, ":Zone");
  EXPECT_EQ(take("Box").front(), "trigger-enter:Zone");
  EXPECT_EQ(boxSide.size(), zone.size());
}

// The exit of a body deactivated inside a volume is the engine's, told once; the physics adds none,
// and a body activated again enters again.
TEST_F(PhysicsWorldTest, ADeactivatedBodyInsideAVolumeExitsOnceAndEntersAgain) {
  load(
      {body("Box", {0, 3, 0}, kUnitBox + R"(, "constraints": "freeze-all")", R"("tag": "Player")"),
       R"({"name": "Zone", "tag": "Zone", "position": [0, 3, 0], "trigger": {"shape": "box", "size": [4, 4, 4]}, )" +
           probed("Zone") + "}"});
  world->frames(2);
  EXPECT_EQ(take("Zone"), (Lines{"trigger-enter:Player", "trigger-stay:Player"}));
  world->journal().clear();
  // Made between frames: told at the start of the next one.
  object("Box").setActive(false);
  world->frames(5);
  EXPECT_EQ(take("Zone"), (Lines{"trigger-exit:Player"}));
  EXPECT_EQ(physics->bodyCount(), 0u);
  world->journal().clear();
  object("Box").setActive(true);
  world->frames(2);
  EXPECT_EQ(take("Zone"), (Lines{"trigger-enter:Player", "trigger-stay:Player"}));
}

// A volume hears moving bodies only: not the static ground it lies on, nor the body it rides on.
TEST_F(PhysicsWorldTest, AVolumeIgnoresStaticsAndItsOwnBody) {
  load(
      {kGround,
       body(
           "Bus", {0, 1, 0}, R"("shape": "box", "size": [2, 2, 4], "mass": 100, "constraints": "freeze-all")",
           R"("tag": "Player", "children": [{"name": "Door", "position": [0, 0, 0], "trigger": {"shape": "box", "size": [3, 3, 3]}, )" +
               probed("Door") + "}]"),
       R"({"name": "Mud", "tag": "Mud", "position": [20, 0.5, 0], "trigger": {"shape": "box", "size": [4, 1, 4]}, )" +
           probed("Mud") + "}"});
  world->frames(10);
  EXPECT_TRUE(take("Door").empty());
  EXPECT_TRUE(take("Mud").empty());
  // Placed into the mud, the bus is heard there, and the door moved along with it.
  object("Bus").setPosition({20, 1, 0});
  world->frames(1);
  EXPECT_EQ(take("Mud"), (Lines{"trigger-enter:Player"}));
  EXPECT_TRUE(take("Door").empty());
}

// A bridge of `count` planks of 2 m hinged to each other and, at its ends, to two static banks.
std::vector<std::string> bridge(int count, float drag) {
  const auto n = static_cast<float>(count);
  const float seg = 2.0f;
  const std::string plank =
      R"("shape": "box", "size": [4, 0.3, 1.95], "mass": 150, "drag": )" + std::to_string(drag);
  const auto hinge = [](const std::string& to, float z) {
    return R"({"to": ")" + to + R"(", "anchor": [0, 0, )" + std::to_string(z) + R"(], "axis": [1, 0, 0]})";
  };
  std::vector<std::string> objects{
      body("BankA", {0, 0, -1}, R"("shape": "box", "size": [4, 0.3, 2], "mass": 0)"),
      body("BankB", {0, 0, n * seg + 1}, R"("shape": "box", "size": [4, 0.3, 2], "mass": 0)")};
  for (int i = 0; i < count; ++i) {
    std::string joints = hinge(i == 0 ? "BankA" : "Segment" + std::to_string(i - 1), -seg / 2);
    if (i == count - 1) joints += ", " + hinge("BankB", seg / 2);
    objects.push_back(body("Segment" + std::to_string(i), {0, 0, static_cast<float>(i) * seg + seg / 2},
                           plank + R"(, "joints": [)" + joints + "]"));
  }
  return objects;
}

// Let go straight, the planks sag between the banks and swing up and down; they stay hung (nothing
// falls away, the ends stay at the banks), and the higher drag leaves the smaller swing. Laid straight
// between its banks, the chain has no slack: it sags only as far as its joints give, a few tenths of a
// metre.
TEST_F(PhysicsWorldTest, AJointedBridgeSagsButHoldsAndDragDampsItsSwing) {
  std::vector<float> swing;
  for (const float drag : {1.0f, 10.0f}) {
    SCOPED_TRACE(drag);
    if (physics) physics->detach();
    physics.reset();
    load(bridge(12, drag));
    EXPECT_EQ(physics->jointCount(), 13u);
    float lowest = 0, travel = 0;
    for (int f = 0; f < 300; ++f) {
      world->frames(1);
      lowest = std::min(lowest, object("Segment6").position().y);
      // The swing once the first fall is over: how far the middle moves from then on (the chain may
      // come to rest and sleep before the end).
      if (f >= 30) travel += std::fabs(object("Segment6").body->velocity.y) / 60.0f;
    }
    swing.push_back(travel);
    EXPECT_LT(object("Segment6").position().y, -0.2f);
    EXPECT_GT(lowest, -1.0f);
    for (int i = 0; i < 12; ++i) {
      const SceneObject& plank = object("Segment" + std::to_string(i));
      EXPECT_GT(plank.position().y, -4.0f) << plank.name();
      EXPECT_NEAR(plank.position().x, 0.0f, 0.01f) << plank.name();
    }
    EXPECT_NEAR(object("Segment0").position().z, 1.0f, 0.1f);
    EXPECT_NEAR(object("Segment11").position().z, 23.0f, 0.1f);
  }
  EXPECT_GT(swing[0], 0.0f);
  // With no slack the chain does not swing but bounces against its joints, which hold exactly (they
  // are solved together, not pass by pass): drag slows that bounce less than a swing, to some 60 % of
  // the travel at 10 against 1 where a chain whose joints gave was slowed to under a quarter.
  EXPECT_LT(swing[1], swing[0] * 0.75f) << swing[0] << " " << swing[1];
}

// A plank whose bank leaves the world falls; one whose joint stays holds.
TEST_F(PhysicsWorldTest, AJointGoesWithEitherOfItsBodies) {
  load(bridge(2, 0));
  EXPECT_EQ(physics->jointCount(), 3u);
  object("BankB").setActive(false);
  world->frames(1);
  EXPECT_EQ(physics->jointCount(), 2u);
  object("Segment0").setActive(false);
  world->frames(60);
  EXPECT_EQ(physics->jointCount(), 0u);
  // Nothing holds the last plank now.
  EXPECT_LT(object("Segment1").position().y, -4.0f);
  object("Segment0").setActive(true);
  object("BankB").setActive(true);
  world->frames(1);
  EXPECT_EQ(physics->jointCount(), 3u);
}

}  // namespace
}  // namespace engine::testing
