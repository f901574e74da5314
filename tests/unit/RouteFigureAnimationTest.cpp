// A person's walk and stance by code: the legs and arms swing in step with how fast the person goes over
// the ground, at any frame rate; stopped, they come to rest and are left alone; a placing is no step;
// standing, the person looks about and shifts its weight, the same way in every run. A person of the
// route scenes' build (a stance holding the hips and shoulders) moved by the test as a walker would be.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/EngineListeners.h"
#include "game/route/FigureAnimation.h"
#include "tests/unit/TestWorld.h"

namespace {

const char* kScene = R"({"name": "Boot", "objects": [
  {"name": "Walker", "components": [{"class": "FigureAnimation"}], "children": [
    {"name": "Stance", "children": [
      {"name": "LegL", "position": [-0.11, 0.84, 0], "children": [{"name": "Leg", "position": [0, -0.42, 0]}]},
      {"name": "LegR", "position": [0.11, 0.84, 0]},
      {"name": "Body", "position": [0, 1.1, 0]},
      {"name": "ArmL", "position": [-0.29, 1.36, 0], "rotation": [0, 0, -6]},
      {"name": "ArmR", "position": [0.29, 1.36, 0], "rotation": [0, 0, 6]}]}]}]})";

// Counts the placings of the person's limbs: what each one costs every listener (the physics among them).
class LimbPlacings : public engine::ObjectListener {
 public:
  void objectPlaced(engine::SceneObject& object) override {
    const std::string& n = object.name();
    if (n == "LegL" || n == "LegR" || n == "ArmL" || n == "ArmR") ++count;
  }
  int count = 0;
};

class FigureAnimationTest : public ::testing::Test {
 protected:
  FigureAnimationTest() : world_(testworld::startedGame({{"Boot", std::string(kScene)}})) {
    world_.engine().addListener(placings_);
    world_.boot();
  }
  ~FigureAnimationTest() override { world_.engine().removeListener(placings_); }

  engine::SceneObject& walker() { return world_.object("Walker"); }
  engine::SceneObject& joint(const std::string& name) { return world_.object("Walker/Stance/" + name); }
  game::FigureAnimation& animation() { return world_.component<game::FigureAnimation>("Walker"); }
  // Frames of `dt` seconds with the person walked along +z at `speed` m/s.
  void walk(float speed, double seconds, double dt = 1.0 / 60.0, const std::function<void()>& each = {}) {
    const int count = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < count; ++i) {
      const engine::Vec3 at = walker().position();
      walker().setPosition({at.x, at.y, at.z + speed * static_cast<float>(dt)});
      world_.engine().runFrame(dt);
      if (each) each();
    }
  }
  bool limbsAtRest() {
    return joint("LegL").rotation() == engine::Vec3{} && joint("LegR").rotation() == engine::Vec3{} &&
           joint("ArmL").rotation() == engine::Vec3{0, 0, -6} &&
           joint("ArmR").rotation() == engine::Vec3{0, 0, 6} &&
           world_.object("Walker/Stance").position().y == 0;
  }

  testworld::TestWorld world_;
  LimbPlacings placings_;
};

// How the left leg swings over a stretch of walking: its widest swing either way and how many times a
// second it goes through the upright, each cycle of two steps twice.
struct Gait {
  float widest = 0;
  float cyclesPerSecond = 0;
};

TEST_F(FigureAnimationTest, TheLimbsSwingWiderAndFasterTheFasterItWalksAtAnyFrameRate) {
  struct Case {
    float speed;
    double dt;
  };
  const Case cases[] = {
      {0.6f, 1.0 / 60}, {1.5f, 1.0 / 60}, {2.5f, 1.0 / 60}, {1.5f, 1.0 / 30}, {2.5f, 1.0 / 144}};
  std::vector<Gait> atSixty;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " m/s, frames of " << c.dt << " s");
    walk(c.speed, 2.0, c.dt);
    Gait gait;
    int crossings = 0;
    float before = joint("LegL").rotation().x;
    const double measured = 4.0;
    walk(c.speed, measured, c.dt, [&] {
      const float legL = joint("LegL").rotation().x;
      gait.widest = std::max(gait.widest, std::fabs(legL));
      if ((legL > 0) != (before > 0)) ++crossings;
      before = legL;
      // The other leg the other way; each arm against the leg on its side.
      EXPECT_NEAR(joint("LegR").rotation().x, -legL, 1e-3f);
      EXPECT_NEAR(joint("ArmL").rotation().x, -0.7f * legL, 1e-3f);
      EXPECT_NEAR(joint("ArmL").rotation().z, -6, 1e-4f);
    });
    gait.cyclesPerSecond = static_cast<float>(crossings) / 2.0f / static_cast<float>(measured);
    // The swing covers the stride and the stride the ground: the feet keep pace with it.
    EXPECT_NEAR(gait.widest, game::FigureAnimation::swingAt(c.speed, 0.84f), 1.0f);
    EXPECT_NEAR(gait.cyclesPerSecond, c.speed / game::FigureAnimation::strideAt(c.speed), 0.15f);
    EXPECT_NEAR(animation().speed(), c.speed, 0.02f);
    if (c.dt == 1.0 / 60) atSixty.push_back(gait);
  }
  ASSERT_EQ(atSixty.size(), 3u);
  for (std::size_t i = 1; i < atSixty.size(); ++i) {
    EXPECT_GT(atSixty[i].widest, atSixty[i - 1].widest + 2.0f);
    EXPECT_GT(atSixty[i].cyclesPerSecond, atSixty[i - 1].cyclesPerSecond + 0.1f);
  }
}

TEST_F(FigureAnimationTest, StoppedItComesToRestAndIsLeftAlone) {
  walk(1.5f, 2.0);
  ASSERT_GT(animation().swing(), 20.0f);
  walk(0, 0.8);
  EXPECT_TRUE(limbsAtRest());
  EXPECT_EQ(animation().swing(), 0);
  // Standing, its limbs are never placed again: a person at rest costs the listeners nothing.
  placings_.count = 0;
  walk(0, 5.0);
  EXPECT_EQ(placings_.count, 0);
  EXPECT_TRUE(limbsAtRest());
  // The game paused (time scale 0): nothing moves, nor is placed.
  walk(1.5f, 1.0);
  world_.engine().clock().setTimeScale(0);
  const float held = joint("LegL").rotation().x;
  placings_.count = 0;
  walk(0, 1.0);
  EXPECT_EQ(joint("LegL").rotation().x, held);
  EXPECT_EQ(placings_.count, 0);
}

TEST_F(FigureAnimationTest, APlacingIsNotAStep) {
  walk(0, 0.5);
  for (const float metres : {30.0f, 1.2f}) {
    SCOPED_TRACE(metres);
    const engine::Vec3 at = walker().position();
    walker().setPosition({at.x + metres, at.y, at.z});
    world_.frames(3);
    EXPECT_EQ(animation().swing(), 0);
    EXPECT_TRUE(limbsAtRest());
  }
  // Nor is coming back after being away (deactivated) somewhere else.
  walker().setActive(false);
  world_.frame();
  walker().setPosition({0, 0, 500});
  walker().setActive(true);
  world_.frames(3);
  EXPECT_EQ(animation().swing(), 0);
}

TEST_F(FigureAnimationTest, StandingItLooksAboutAndShiftsItsWeightTheSameWayEveryRun) {
  std::vector<float> looks, shifts;
  walk(0, 30.0, 1.0 / 60, [&] {
    looks.push_back(world_.object("Walker/Stance").rotation().y);
    shifts.push_back(world_.object("Walker/Stance").position().x);
    EXPECT_EQ(joint("LegL").rotation(), engine::Vec3{});
  });
  float widestLook = 0, widestShift = 0;
  int turns = 0;
  for (std::size_t i = 1; i < looks.size(); ++i) {
    widestLook = std::max(widestLook, std::fabs(looks[i]));
    widestShift = std::max(widestShift, std::fabs(shifts[i]));
    if (looks[i] != looks[i - 1] && looks[i - 1] == looks[std::max<std::size_t>(i, 2) - 2]) ++turns;
  }
  EXPECT_GT(widestLook, 5.0f);
  EXPECT_LE(widestLook, 35.0f);
  EXPECT_GT(widestShift, 0.01f);
  EXPECT_LE(widestShift, 0.05f + 1e-4f);
  EXPECT_GE(turns, 3) << "a look about every few seconds";

  // Walking again it faces the way it goes at once, on both feet.
  walk(1.5f, 1.0);
  EXPECT_NEAR(world_.object("Walker/Stance").rotation().y, 0, 0.5f);
  EXPECT_NEAR(world_.object("Walker/Stance").position().x, 0, 0.005f);

  // Another run of the same scene stands about the same way, to the bit.
  testworld::TestWorld again(testworld::startedGame({{"Boot", std::string(kScene)}}));
  again.boot();
  for (std::size_t i = 0; i < looks.size(); ++i) {
    again.engine().runFrame(1.0 / 60);
    ASSERT_EQ(again.object("Walker/Stance").rotation().y, looks[i]) << "frame " << i;
  }
}

}  // namespace
