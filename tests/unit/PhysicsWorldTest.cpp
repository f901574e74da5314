// The physics world against the engine: falling, frozen, placed and dragged bodies, the trigger
// reports of real overlaps, falls from the highest place that land, values that are not numbers put
// right, and the floor under the world, on small scenes of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Engine.h"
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

// A placing moves the bodies at or below the placed object, however deep, and no other: placing a
// part beside a falling body (a person's limb) leaves it falling; placing its group puts it there at
// rest; a body that comes later, after a placing, under another group moves with that group.
TEST_F(PhysicsWorldTest, APlacingMovesTheBodiesBelowWhatWasPlacedAndNoOther) {
  load({R"({"name": "Group", "position": [0, 10, 0], "children": [{"name": "Arm", "children": [)" +
            body("Box", {0, 0, 0}, kUnitBox) + R"(]}, {"name": "Limb", "children": [{"name": "Leaf"}]}]})",
        R"({"name": "Other", "children": [)" + body("Late", {0, 50, 0}, kUnitBox, R"("active": false)") +
            "]}"});
  world->frames(30);
  const float falling = object("Group/Arm/Box").body->velocity.y;
  ASSERT_LT(falling, -4.0f);
  object("Group/Limb/Leaf").setRotation({20, 0, 0});
  object("Group/Limb").setPosition({1, 0, 0});
  EXPECT_EQ(object("Group/Arm/Box").body->velocity.y, falling) << "a part beside it placed";
  object("Group").setPosition({5, 20, 0});
  EXPECT_EQ(object("Group/Arm/Box").body->velocity, (Vec3{})) << "its group placed";
  world->frames(1);
  EXPECT_NEAR(object("Group/Arm/Box").worldPosition().x, 5.0f, 1e-4f);

  object("Group/Arm/Box").setActive(false);
  object("Group").setPosition({0, 12, 0});
  object("Other/Late").setActive(true);
  world->frames(30);
  ASSERT_LT(object("Other/Late").body->velocity.y, -4.0f);
  object("Group").setPosition({0, 10, 0});
  EXPECT_LT(object("Other/Late").body->velocity.y, -4.0f) << "placed with a group it is not in";
  const float within = object("Other/Late").position().y;
  object("Other").setPosition({0, 5, 0});
  EXPECT_EQ(object("Other/Late").body->velocity, (Vec3{})) << "its group placed";
  world->frames(1);
  EXPECT_NEAR(object("Other/Late").worldPosition().y, 5.0f + within, 0.01f);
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

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Lines of the log's errors that name the object.
int errorsNaming(const ProbeWorld& world, const std::string& path) {
  const auto errors = world.errors();
  return static_cast<int>(std::count_if(errors.begin(), errors.end(), [&](const std::string& line) {
    return line.find('"' + path + '"') != std::string::npos;
  }));
}

// Dropped from high up (up to the highest place a scene or a script may put it), each shape lands on
// the ground and rests there: from the top it comes down at some 1,400 m/s, 23 m a step, twenty times
// the ground's depth, and the swept test stops it at the ground all the same. Without it, which
// heights a body lands from is down to where its steps happen to fall, so several are tried. The thin
// plank moves more than its inner radius in a step from a fall of a few metres.
struct DropCase {
  const char* name;
  std::string keys;
  float restY;  // its centre's height at rest on the ground
  friend void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsDropTest : public PhysicsFixture, public ::testing::WithParamInterface<DropCase> {};

TEST_P(PhysicsDropTest, AFallFromHighUpLandsOnTheGround) {
  const DropCase& c = GetParam();
  for (const float height : {1140.0f, 4321.0f, 27000.0f, kWorldReach}) {
    SCOPED_TRACE(height);
    load({kGround, body("Thing", {0, height, 0}, c.keys)});
    // Down in sqrt(2 h / g), then a few seconds to settle.
    world->frames(static_cast<int>((std::sqrt(2 * height / 9.8f) + 5) * 60));
    EXPECT_NEAR(object("Thing").position().y, c.restY, 0.03f);
    // Where it came down: a landing at that speed may throw it a few metres, not off the ground.
    EXPECT_NEAR(object("Thing").position().x, 0.0f, 5.0f);
    EXPECT_LT(std::fabs(object("Thing").body->velocity.y), 0.05f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PhysicsDropTest,
    ::testing::Values(DropCase{"box", kUnitBox, 0.5f},
                      DropCase{"plank", R"("shape": "box", "size": [4, 0.3, 2], "mass": 150)", 0.15f},
                      DropCase{"sphere", R"("shape": "sphere", "size": [1, 1, 1], "mass": 5)", 0.5f},
                      DropCase{"heavy", R"("shape": "box", "size": [2.5, 3.2, 11], "mass": 8000)", 1.6f}),
    [](const auto& c) { return std::string(c.param.name); });

// Values that no step should give, fed to a falling box as a blow would: the step that meets them puts
// it back where it last was with finite values, at rest, and says so in one error line naming it,
// however many steps the blow goes on; a blow after a quiet second is a new incident. From rest it
// falls on as any body does.
struct PoisonCase {
  const char* name;
  Vec3 linear;
  Vec3 angular;
  friend void PrintTo(const PoisonCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsPoisonTest : public PhysicsFixture, public ::testing::WithParamInterface<PoisonCase> {};

TEST_P(PhysicsPoisonTest, ABodyIsPutBackAtItsLastFinitePlaceAtRest) {
  const PoisonCase& c = GetParam();
  load({kGround, body("Box", {0, 3, 0}, kUnitBox, R"("rotation": [10, 20, 30])")});
  world->frames(20);
  const Vec3 at = object("Box").position();
  const Vec3 turned = object("Box").rotation();
  ASSERT_LT(object("Box").body->velocity.y, -2.0f);
  physics->setVelocity(object("Box"), c.linear, c.angular);
  world->frames(1);
  EXPECT_EQ(object("Box").position(), at);
  EXPECT_EQ(object("Box").rotation(), turned);
  EXPECT_EQ(object("Box").body->velocity, (Vec3{}));
  EXPECT_EQ(physics->angularVelocity(object("Box")), (Vec3{}));
  EXPECT_EQ(errorsNaming(*world, "Box"), 1);
  for (int i = 0; i < 30; ++i) {
    physics->setVelocity(object("Box"), c.linear, c.angular);
    world->frames(1);
  }
  EXPECT_EQ(object("Box").position(), at);
  EXPECT_EQ(errorsNaming(*world, "Box"), 1);
  world->frames(120);
  EXPECT_NEAR(object("Box").position().y, 0.5f, 0.05f);
  physics->setVelocity(object("Box"), c.linear, c.angular);
  world->frames(1);
  EXPECT_TRUE(finite(object("Box").position()));
  EXPECT_EQ(errorsNaming(*world, "Box"), 2);
}

INSTANTIATE_TEST_SUITE_P(Values, PhysicsPoisonTest,
                         ::testing::Values(PoisonCase{"nanVelocity", {0, kNaN, 0}, {}},
                                           PoisonCase{"infiniteVelocity", {kInf, 0, 0}, {}},
                                           PoisonCase{"nanSpin", {}, {kNaN, 0, 0}},
                                           PoisonCase{"infiniteSpin", {}, {0, 0, -kInf}}),
                         [](const auto& c) { return std::string(c.param.name); });

// Game code putting a body (a free one or a frozen one) at a place that is not a number moves nothing:
// the body stays where it was, at rest, and the next step writes that place back over the object.
TEST_F(PhysicsWorldTest, ABodyPlacedAtANonFinitePlaceStaysWhereItWas) {
  for (const bool frozen : {false, true}) {
    SCOPED_TRACE(frozen);
    if (physics) physics->detach();
    physics.reset();
    load({kGround, body("Box", {2, 3, 0}, kUnitBox + (frozen ? R"(, "constraints": "freeze-all")" : ""))});
    world->frames(10);
    const Vec3 at = object("Box").position();
    object("Box").setPosition({kNaN, 1, 0});
    EXPECT_EQ(object("Box").body->velocity, (Vec3{}));
    world->frames(1);
    EXPECT_NEAR(object("Box").position().x, at.x, 1e-5f);
    // Free, it is at rest there and falls one step from rest.
    EXPECT_NEAR(object("Box").position().y, frozen ? at.y : at.y - 9.8f / 3600, 1e-4f);
    EXPECT_EQ(errorsNaming(*world, "Box"), 1);
    world->frames(120);
    EXPECT_TRUE(finite(object("Box").position()));
    EXPECT_NEAR(object("Box").position().y, frozen ? at.y : 0.5f, 0.05f);
  }
}

// A plank of a bridge gone wrong in one step does not take the bridge with it: no other plank reads a
// value that is not a number, and the bridge still hangs between its banks.
TEST_F(PhysicsWorldTest, ANonFinitePlankLeavesTheRestOfItsBridgeFinite) {
  load(bridge(8, 1));
  world->frames(120);
  std::vector<Vec3> before;
  for (int i = 0; i < 8; ++i) before.push_back(object("Segment" + std::to_string(i)).position());
  physics->setVelocity(object("Segment3"), {0, kNaN, 0}, {kNaN, 0, 0});
  for (int f = 0; f < 120; ++f) {
    world->frames(1);
    for (int i = 0; i < 8; ++i) {
      const SceneObject& plank = object("Segment" + std::to_string(i));
      ASSERT_TRUE(finite(plank.position()) && finite(plank.rotation()) && finite(plank.body->velocity))
          << plank.name() << " at frame " << f;
    }
  }
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(object("Segment" + std::to_string(i)).position().y, before[static_cast<std::size_t>(i)].y,
                0.3f)
        << i;
  }
  EXPECT_GE(errorsNaming(*world, "Segment3"), 1);
}

// The floor under the world: a body that leaves the ground and falls more than 50 m below its lowest
// point (the plane's underside, a metre down) is reported once, to every component, and held where it
// is; placed back by the game it goes on from there and can fall off again. With no ground there is no
// floor and nothing is reported.
TEST_F(PhysicsWorldTest, ABodyFarBelowTheLowestGroundIsReportedOnceAndHeld) {
  load({kGround, body("Box", {60, 3, 0}, kUnitBox), R"({"name": "Watcher", )" + probed("Watcher") + "}"});
  EXPECT_FLOAT_EQ(physics->floorHeight(), -1.0f - physics::PhysicsWorld::kFloorDepth);
  world->frames(6 * 60);
  EXPECT_EQ(world->journal().framesOf("Watcher", "fall:Box").size(), 1u);
  const float held = object("Box").position().y;
  EXPECT_LT(held, -51.0f);
  EXPECT_GT(held, -53.0f);
  EXPECT_EQ(object("Box").body->velocity, (Vec3{}));
  world->frames(60);
  EXPECT_EQ(object("Box").position().y, held);

  // Put back by whoever hears it, at once: it lands and stays on the ground.
  Probe& watcher = *object("Watcher").getComponent<Probe>();
  watcher.on["fall"] = [](Probe& p) { p.fallen->setPosition({0, 3, 0}); };
  object("Box").setPosition({60, 3, 0});
  world->frames(6 * 60);
  EXPECT_EQ(world->journal().framesOf("Watcher", "fall:Box").size(), 2u);
  EXPECT_NEAR(object("Box").position().y, 0.5f, 0.02f);
  EXPECT_NEAR(object("Box").position().x, 0.0f, 0.01f);

  load({body("Box", {0, 3, 0}, kUnitBox), R"({"name": "Watcher", )" + probed("Watcher") + "}"});
  EXPECT_EQ(physics->floorHeight(), -kInf);
  world->frames(6 * 60);
  EXPECT_LT(object("Box").position().y, -100.0f);
  EXPECT_TRUE(world->journal().framesOf("Watcher", "fall:Box").empty());
}

// The floor is the lowest ground of what is active: a river bed below the plane lowers it; gone
// again, the floor is the plane's.
TEST_F(PhysicsWorldTest, TheFloorFollowsTheLowestActiveGround) {
  load({kGround, body("Bed", {0, -6, 200}, R"("shape": "plane", "size": [100, 0, 100], "mass": 0)")});
  EXPECT_FLOAT_EQ(physics->floorHeight(), -57.0f);
  object("Bed").setActive(false);
  world->frames(1);
  EXPECT_FLOAT_EQ(physics->floorHeight(), -51.0f);
  object("Ground").setPosition({0, -10, 0});
  EXPECT_FLOAT_EQ(physics->floorHeight(), -61.0f);
}

}  // namespace
}  // namespace engine::testing
