// What `busgame --describe-levels` says of a level, against a route whose figures are known: its length,
// turning, tightest bend, steepest grade, elevation, surfaces and the distances of its markers.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/LevelDescription.h"
#include "tests/support/HandRoute.h"
#include "tests/unit/EngineProbe.h"

namespace engine::testing {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// 100 m of asphalt, a right bend of 30 m radius through 90 degrees, 60 m of gravel climbing 1 in 20, a
// left hairpin of 15 m radius through 180 degrees on dirt, 120 m of snow going down 1 in 50 with a
// bridge of 20 m at 40 m into it.
struct Fixture {
  static constexpr float kHairpinStart = 100 + 30 * kPi / 2 + 60;
  static constexpr float kSnowStart = kHairpinStart + 15 * kPi;

  Route route = testsupport::HandRoute({5, 2, -10})
                    .straight(100)
                    .bend(30, 90)
                    .surface(RoadSurface::Gravel)
                    .straight(60, 0.05f)
                    .surface(RoadSurface::Dirt)
                    .bend(15, -180)
                    .surface(RoadSurface::Snow)
                    .straight(120, -0.02f)
                    .river(kSnowStart + 40, 12, 0, 20)
                    .build();
};

std::string marker(const std::string& name, const std::string& tag, Vec3 at, const std::string& more = "") {
  return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [)" + std::to_string(at.x) +
         ", " + std::to_string(at.y) + ", " + std::to_string(at.z) +
         R"(], "trigger": {"shape": "box", "size": [8, 3, 4]})" + more + "}";
}

TEST(LevelDescription, TheFiguresOfARouteAreItsOwn) {
  const Fixture f;
  const Route& route = f.route;
  const auto at = [&](float d, float right = 0) {
    const Vec3 forward = route.forwardAt(d);
    return route.at(d).centre + Vec3{forward.z, 0, -forward.x} * right + Vec3{0, 1.5f, 0};
  };
  // Markers where the road's pieces meet, one a group's child, one 3 m right of the road; a volume with
  // no tag and a tagged object with no volume are no markers.
  const std::string level = R"({"name": "Levels", "children": [{"name": "Level3", "children": [
      {"name": "Route"},)" + marker("DropMarker", "Drop", at(Fixture::kSnowStart + 110)) +
                            ", " + marker("PickMarker", "Pick", at(50, 3)) + R"(,
      {"name": "Zones", "children": [)" +
                            marker("MudZone", "Mud", at(Fixture::kHairpinStart)) + "]}, " +
                            marker("Volume", "Untagged", at(80)) + R"(,
      {"name": "Sign", "tag": "Check", "position": [0, 0, 0]}]}]})";
  ProbeWorld world({{"Level", sceneOf({level})}});
  world.boot();
  world.object("Levels/Level3/Route").route = route;

  const host::LevelDescription d = host::LevelDescription::of(world.object("Levels/Level3"), "city");
  EXPECT_EQ(d.mode, "city");
  EXPECT_EQ(d.level, "Level3");
  const float climb = 60 * std::sqrt(1 + 0.05f * 0.05f), descent = 120 * std::sqrt(1 + 0.02f * 0.02f);
  EXPECT_NEAR(d.length, 100 + 30 * kPi / 2 + climb + 15 * kPi + descent, 0.05f);
  EXPECT_NEAR(d.turning, 270, 0.1f);
  // Three places on a bend measure its radius; the samples are its chords, a little inside it.
  EXPECT_NEAR(d.tightestBend, 15, 0.2f);
  EXPECT_NEAR(d.steepestGrade, 5, 0.05f);
  EXPECT_NEAR(d.lowest, 2, 0.01f);
  EXPECT_NEAR(d.highest, 2 + 3, 0.01f);

  const std::vector<std::pair<std::string, float>> surfaces = {{"asphalt", 100 + 30 * kPi / 2},
                                                               {"gravel", climb},
                                                               {"dirt", 15 * kPi},
                                                               {"snow", descent - 20},
                                                               {"bridge", 20}};
  ASSERT_EQ(d.surfaces.size(), surfaces.size());
  for (std::size_t i = 0; i < surfaces.size(); ++i) {
    EXPECT_EQ(d.surfaces[i].first, surfaces[i].first);
    EXPECT_NEAR(d.surfaces[i].second, surfaces[i].second, 0.1f) << surfaces[i].first;
  }

  const struct {
    const char* name;
    const char* tag;
    float distance, offset;
  } markers[] = {{"PickMarker", "Pick", 50, 3},
                 {"MudZone", "Mud", Fixture::kHairpinStart, 0},
                 {"DropMarker", "Drop", Fixture::kSnowStart + 110, 0}};
  ASSERT_EQ(d.markers.size(), std::size(markers));
  for (std::size_t i = 0; i < d.markers.size(); ++i) {
    SCOPED_TRACE(markers[i].name);
    EXPECT_EQ(d.markers[i].name, markers[i].name);
    EXPECT_EQ(d.markers[i].tag, markers[i].tag);
    EXPECT_NEAR(d.markers[i].distance, markers[i].distance, 0.1f);
    EXPECT_NEAR(d.markers[i].offset, markers[i].offset, 0.05f);
  }

  // The same figures as JSON, and a table row that names the level and its figures.
  const nlohmann::json json = nlohmann::json::parse(host::LevelDescription::json({d}));
  const nlohmann::json& row = json.at("city").at(0);
  EXPECT_EQ(row.at("level"), "Level3");
  EXPECT_NEAR(row.at("tightestBend").get<double>(), d.tightestBend, 0.01);
  EXPECT_NEAR(row.at("elevation").at("range").get<double>(), d.highest - d.lowest, 0.01);
  EXPECT_NEAR(row.at("surfaces").at("bridge").get<double>(), 20, 0.01);
  EXPECT_EQ(row.at("markers").at(2).at("name"), "DropMarker");
  const std::string table = host::LevelDescription::table({d});
  EXPECT_NE(table.find("city  Level3"), std::string::npos) << table;
  EXPECT_NE(table.find("PickMarker 50, MudZone"), std::string::npos) << table;
}

// A straight road has no bend: no radius in the table, null in JSON. A level with no route is named.
TEST(LevelDescription, AStraightRoadHasNoBendAndALevelWithoutARouteIsNamed) {
  ProbeWorld world({{"Level", sceneOf({R"({"name": "Levels", "children": [
      {"name": "Level0", "children": [{"name": "Route"}]}, {"name": "Level1"}]})"})}});
  world.boot();
  world.object("Levels/Level0/Route").route = testsupport::HandRoute().straight(300).build();
  const host::LevelDescription d = host::LevelDescription::of(world.object("Levels/Level0"), "snow");
  EXPECT_FALSE(std::isfinite(d.tightestBend));
  EXPECT_EQ(d.turning, 0);
  EXPECT_TRUE(nlohmann::json::parse(host::LevelDescription::json({d}))["snow"][0]["tightestBend"].is_null());
  try {
    host::LevelDescription::of(world.object("Levels/Level1"), "snow");
    ADD_FAILURE() << "a level with no route was described";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Levels/Level1"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace engine::testing
