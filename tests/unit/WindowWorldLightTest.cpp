// The light of the world by the level's hour: the sun, the sky and the haze of each time of day, the
// sun's shadow map following the bus from the quality levels that have one, and what glows by itself
// (the bus's headlights and tail lights, the street lamps) with the headlights' beams in the evening.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/ProgressStore.h"
#include "engine/SceneObject.h"
#include "engine/Vehicle.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "tests/unit/TestWorld.h"
#include "window/GameWindow.h"
#include "window/rendering/ShadowMap.h"
#include "window/rendering/SkyLight.h"

namespace window {
namespace {

float degreesUp(const glm::vec3& toSun) {
  return glm::degrees(std::asin(toSun.y));
}

float brightness(const glm::vec3& c) {
  return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

TEST(SkyLightTest, EachHourHasItsSunSkyAndLamps) {
  struct Case {
    engine::TimeOfDay time;
    float lowestSun, highestSun;  // degrees above the horizon
    bool warmSun;                 // the sun's red well above its blue, as at dusk
    bool lampsLit;
  };
  for (const Case& c : {Case{engine::TimeOfDay::Morning, 30, 50, false, false},
                        Case{engine::TimeOfDay::Noon, 50, 75, false, false},
                        Case{engine::TimeOfDay::Evening, 5, 15, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.time));
    const SkyLight s = skyLightOf(c.time);
    EXPECT_NEAR(glm::length(s.sunDirection), 1.0f, 1e-5f);
    EXPECT_GE(degreesUp(s.sunDirection), c.lowestSun);
    EXPECT_LE(degreesUp(s.sunDirection), c.highestSun);
    EXPECT_EQ(s.sunColour.r > s.sunColour.b * 1.8f, c.warmSun);
    EXPECT_EQ(s.lampsLit, c.lampsLit);
    // Readable on a phone at any hour: a face in the shade keeps its colours.
    EXPECT_GT(brightness(s.ambientAbove), 0.35f);
    EXPECT_GT(brightness(s.ambientBelow), 0.25f);
    // The sky darker overhead than at the horizon.
    EXPECT_LT(brightness(s.skyTop), brightness(s.horizon));
  }
  // Noon is the look the menu, the garage and the yard always had.
  const SkyLight noon = skyLightOf(engine::TimeOfDay::Noon);
  EXPECT_NEAR(glm::distance(noon.sunDirection, glm::normalize(glm::vec3(0.45f, 0.85f, -0.3f))), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(noon.horizon, glm::vec3(0.80f, 0.88f, 0.95f)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(noon.skyTop, glm::vec3(0.30f, 0.55f, 0.90f)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(noon.ambientAbove, noon.skyTop * 0.6f + 0.22f), 0.0f, 1e-6f);
  // The evening's sky is dusk, not noon's blue.
  EXPECT_LT(brightness(skyLightOf(engine::TimeOfDay::Evening).skyTop), brightness(noon.skyTop) * 0.7f);
}

// Where a point of the world falls on the map, in texels.
glm::vec2 texelOf(const glm::mat4& light, const glm::vec3& p, int size) {
  const glm::vec4 clip = light * glm::vec4(p, 1.0f);
  return (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * static_cast<float>(size);
}

TEST(ShadowMapTest, TheMapFollowsTheBusByWholeTexelsAndKeepsItInTheMiddle) {
  const glm::vec3 toSun = glm::normalize(glm::vec3(0.75f, 0.17f, 0.55f));
  constexpr int kSize = 1024;
  constexpr float kReach = 30.0f;
  const glm::vec3 tree{3.0f, 0.0f, 7.0f};  // a fixed point of the world near the bus
  const glm::mat4 start = ShadowMap::lightViewProjection({0, 0, 0}, toSun, kReach, kSize);
  const glm::vec2 first = texelOf(start, tree, kSize);
  // The bus driving on by fractions of a texel and by many: the tree's shadow stays on the texel
  // grid it began on (its place on the map moves by whole texels only), so it does not shimmer.
  for (float metres : {0.013f, 0.021f, 0.5f, 1.37f, 7.9f, 25.3f}) {
    SCOPED_TRACE(metres);
    const glm::vec3 bus{metres * 0.6f, metres * 0.05f, metres * 0.8f};
    const glm::mat4 light = ShadowMap::lightViewProjection(bus, toSun, kReach, kSize);
    const glm::vec2 moved = texelOf(light, tree, kSize) - first;
    EXPECT_NEAR(moved.x, std::round(moved.x), 0.02f);
    EXPECT_NEAR(moved.y, std::round(moved.y), 0.02f);
    // The bus within a texel of the map's middle, its depth inside the map's range.
    const glm::vec4 at = light * glm::vec4(bus, 1.0f);
    EXPECT_NEAR(at.x * kSize / 2, 0.0f, 1.01f);
    EXPECT_NEAR(at.y * kSize / 2, 0.0f, 1.01f);
    EXPECT_LT(std::fabs(at.z), 0.5f);
  }
  // Toward the sun is nearer on the map: a point above the bus is in front of the ground under it.
  const glm::vec4 high = start * glm::vec4(toSun * 10.0f, 1.0f), low = start * glm::vec4(0, 0, 0, 1);
  EXPECT_LT(high.z, low.z);
}

// A route level driven a moment, drawn offscreen at a chosen quality level.
class WorldLightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::GameHostSettings settings = host::GameHostSettings::forGame();
    settings.assets = BUSGAME_SOURCE_DIR;
    settings.dataDir = folder_.data();
    settings.logToStderr = false;
    host_ = std::make_unique<host::GameHost>(std::move(settings), host::gameModules());
    host_->start();
    PlatformOptions options;
    options.offscreen = true;
    options.width = 640;
    options.height = 360;
    std::string problem;
    window_ = GameWindow::open(options, problem);
    ASSERT_TRUE(window_) << problem;
  }

  engine::Engine& engine() { return host_->engine(); }
  // City level `level` seen from the chase camera behind the bus, as while driving.
  void cityLevel(int level) {
    engine().store().write("OffRoadMode", level);
    engine().scenes().load("HolderBus");
    host_->runFrame();
    host_->runFrame();
    ASSERT_EQ(engine().scenes().activeSceneName(), "HolderBus");
    engine::SceneObject* intro = engine().scenes().findObject("Canvas/Intro/Intro" + std::to_string(level));
    engine::SceneObject* chase = engine().scenes().findObject("VehicleCamera");
    ASSERT_TRUE(intro && chase);
    intro->setActive(false);
    chase->setActive(true);
  }
  WorldStats draw(int quality) {
    engine().graphics().setQualityLevel(quality);
    window_->capture(engine(), 640, 360);
    return window_->worldStats();
  }
  engine::VehicleController& bus() {
    engine::SceneObject* found = engine().scenes().findObject("Bus");
    if (!found || !found->vehicle) throw std::runtime_error("no bus");
    return *found->vehicle;
  }

  testworld::TestFolder folder_;
  std::unique_ptr<host::GameHost> host_;
  std::unique_ptr<GameWindow> window_;
};

TEST_F(WorldLightTest, TheSunsShadowMapFromHighUpAndTheBlobBelow) {
  cityLevel(1);
  // Quality levels: Very Low, Low, Medium, High, Very High, Ultra.
  for (int quality = 0; quality < 6; ++quality) {
    SCOPED_TRACE(quality);
    const WorldStats stats = draw(quality);
    if (quality >= 3) {
      // The bus, its wheels and fittings at the least, and the scenery round it.
      EXPECT_GT(stats.shadowCasters, 10);
    } else {
      EXPECT_EQ(stats.shadowCasters, 0);
    }
  }
}

TEST_F(WorldLightTest, HeadlightsAndLampsGlowInTheEveningAndTheBrakeLightsWhileBraking) {
  struct Case {
    int level;        // city 1 is at noon, city 2 in the evening
    bool beams;       // the bus's headlights lit, throwing beams
    int brakeLights;  // more lights glowing while the bus brakes than while it rolls (traffic aside)
    int glowingAtLeast;
  };
  // In the evening the tail lights glow dimly already: the brake makes them brighter, not more.
  for (const Case& c : {Case{1, false, 2, 2}, Case{2, true, 0, 4}}) {
    SCOPED_TRACE(c.level);
    cityLevel(c.level);
    bus().braking = false;
    const WorldStats rolling = draw(2);
    bus().braking = true;
    const WorldStats braking = draw(2);
    EXPECT_EQ(rolling.beams, c.beams);
    EXPECT_EQ(braking.beams, c.beams);
    EXPECT_EQ(braking.glowing - rolling.glowing, c.brakeLights);
    EXPECT_GE(braking.glowing, c.glowingAtLeast);
  }
}

}  // namespace
}  // namespace window
