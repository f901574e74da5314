// A level's route from its scene data: the refusals of bad data, the land the road is laid into, the
// road's mesh, what stands on the ground and the cut-scene keys written around an object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "engine/RoadMeshBuilder.h"
#include "engine/RouteLookup.h"
#include "engine/SceneDataError.h"
#include "engine/SceneLoader.h"
#include "engine/TerrainBuilder.h"
#include "tests/unit/EngineProbe.h"

namespace engine::testing {
namespace {

// A straight road of `samples` samples 4 m apart along +z.
std::string straightRoad(int samples, const std::string& surface = "asphalt") {
  std::string out = "[";
  for (int i = 0; i < samples; ++i)
    out += (i ? ", " : "") + std::string("[0, 0, ") + std::to_string(4 * i) + ", 8, 0, \"" + surface + "\"]";
  return out + "]";
}

// A scene with one level holding a route of `route`'s keys, and `others` beside it in the level.
std::string levelScene(const std::string& route, const std::string& others = "",
                       const std::string& levelKeys = "") {
  return R"({"objects": [{"name": "Levels", "children": [{"name": "Level0")" + levelKeys +
         R"(, "children": [{"name": "Route", "route": {)" + route + "}}" +
         (others.empty() ? "" : ", " + others) + "]}]}]}";
}

const std::string kRoad = R"("road": )" + straightRoad(26) + R"(, "terrain": {"margin": 50, "cell": 4})";

std::string withRiver(const std::string& river) {
  return kRoad + R"(, "rivers": [)" + river + "]";
}

struct RefusalCase {
  const char* name;
  std::string data;
  std::string where;
  const char* reason;
  bool namesObject = true;  // the reason names the route's object
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class RouteRefusalTest : public ::testing::TestWithParam<RefusalCase> {
 protected:
  ProbeWorld world{{}};
};

TEST_P(RouteRefusalTest, RefusesWithFilePlaceObjectAndReason) {
  const RefusalCase& c = GetParam();
  world.writeScene("Case", c.data);
  const std::string file = world.sceneFile("Case").string();
  for (const bool live : {false, true}) {
    SceneObject scratch(world.engine(), "");
    try {
      SceneLoader(world.engine()).build(file, scratch, live);
      FAIL() << "accepted";
    } catch (const SceneDataError& e) {
      EXPECT_EQ(e.file(), file);
      EXPECT_EQ(e.where(), c.where);
      EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
      if (c.namesObject) {
        EXPECT_NE(e.reason().find("Levels/Level0"), std::string::npos) << e.reason();
      }
    }
  }
}

const std::string kRiverAt = "/objects/0/children/0/children/0/route/rivers/0";
const std::string kRoadAt = "/objects/0/children/0/children/0/route/road";

INSTANTIATE_TEST_SUITE_P(
    Faults, RouteRefusalTest,
    ::testing::Values(
        RefusalCase{"UnknownKey", levelScene(kRoad + R"(, "hills": 3)"),
                    "/objects/0/children/0/children/0/route/hills", "unknown key \"hills\""},
        RefusalCase{"NoRoad", levelScene(R"("terrain": {})"), "/objects/0/children/0/children/0/route/road",
                    "needs its road"},
        RefusalCase{"OneSample", levelScene(R"("road": [[0, 0, 0, 8, 0, "asphalt"]])"), kRoadAt,
                    "at least two road samples"},
        RefusalCase{"SampleOfFiveParts",
                    levelScene(R"("road": [[0, 0, 0, 8, 0, "asphalt"], [0, 0, 4, 8, 0]])"),
                    "/objects/0/children/0/children/0/route/road/1", "expected a road sample"},
        RefusalCase{"UnknownSurface",
                    levelScene(R"("road": [[0, 0, 0, 8, 0, "asphalt"], [0, 0, 4, 8, 0, "mud"]])"),
                    "/objects/0/children/0/children/0/route/road/1/5", "asphalt, gravel, dirt or snow"},
        RefusalCase{"FarAway",
                    levelScene(R"("road": [[0, 0, 0, 8, 0, "asphalt"], [2e5, 0, 4, 8, 0, "dirt"]])"),
                    "/objects/0/children/0/children/0/route/road/1/0", "position of \"Levels/Level0/Route\""},
        RefusalCase{
            "TooNarrow", levelScene(R"("road": [[0, 0, 0, 2, 0, "asphalt"], [0, 0, 4, 8, 0, "dirt"]])"),
            "/objects/0/children/0/children/0/route/road/0/3", "width of \"Levels/Level0/Route\" is from 3"},
        RefusalCase{"BankedTooSteeply",
                    levelScene(R"("road": [[0, 0, 0, 8, 0, "asphalt"], [0, 0, 4, 8, -20, "dirt"]])"),
                    "/objects/0/children/0/children/0/route/road/1/4",
                    "bank of \"Levels/Level0/Route\" is from -15"},
        RefusalCase{"SamplesTooClose",
                    levelScene(R"("road": [[0, 0, 0, 8, 0, "asphalt"], [0, 5, 0.3, 8, 0, "dirt"]])"),
                    "/objects/0/children/0/children/0/route/road/1", "found 0.3"},
        RefusalCase{"SamplesTooFar",
                    levelScene(R"("road": [[0, 0, 0, 8, 0, "asphalt"], [5, 0, 5, 8, 0, "dirt"]])"),
                    "/objects/0/children/0/children/0/route/road/1", "from 0.5 to 6 m apart"},
        RefusalCase{"TooManySamples", levelScene(R"("road": )" + straightRoad(20001)), kRoadAt,
                    "at most 20000 samples"},
        RefusalCase{"SideRoadsOverTheSamplesLeft",
                    levelScene(R"("road": )" + straightRoad(15000) + R"(, "sideRoads": [)" +
                               straightRoad(5001) + "]"),
                    "/objects/0/children/0/children/0/route/sideRoads/0", "at most 20000 samples"},
        RefusalCase{"MeshTooLarge",
                    levelScene(R"("road": [)" +
                               [] {
                                 // Round and round a circle 100 m across, 3 m a sample: 60 km of wide dirt.
                                 std::string out;
                                 for (int i = 0; i < 20000; ++i)
                                   out += std::string(i ? ", " : "") + "[" +
                                          std::to_string(100 * std::cos(0.03 * i)) + ", 0, " +
                                          std::to_string(100 * std::sin(0.03 * i)) + ", 30, 0, \"dirt\"]";
                                 return out;
                               }() +
                               "]"),
                    kRoadAt, "at most 1048576"},
        RefusalCase{
            "ReliefTooHigh", levelScene(R"("road": )" + straightRoad(3) + R"(, "terrain": {"relief": 500})"),
            "/objects/0/children/0/children/0/route/terrain/relief", "relief of \"Levels/Level0/Route\""},
        RefusalCase{
            "TrafficTooDense", levelScene(R"("road": )" + straightRoad(3) + R"(, "traffic": {"perKm": 40})"),
            "/objects/0/children/0/children/0/route/traffic/perKm", "perKm of \"Levels/Level0/Route\""},
        RefusalCase{"TrafficTooSlow",
                    levelScene(R"("road": )" + straightRoad(3) + R"(, "traffic": {"perKm": 5, "speed": 1})"),
                    "/objects/0/children/0/children/0/route/traffic/speed", "from 3 to 25 m/s"},
        RefusalCase{"TrafficUnknownKey",
                    levelScene(R"("road": )" + straightRoad(3) + R"(, "traffic": {"lanes": 2})"),
                    "/objects/0/children/0/children/0/route/traffic/lanes", "unknown key \"lanes\""},
        RefusalCase{"TrafficNotABlock", levelScene(R"("road": )" + straightRoad(3) + R"(, "traffic": 4)"),
                    "/objects/0/children/0/children/0/route/traffic", "expected"},
        RefusalCase{"CellTooSmall",
                    levelScene(R"("road": )" + straightRoad(3) + R"(, "terrain": {"cell": 0.5})"),
                    "/objects/0/children/0/children/0/route/terrain/cell", "from 1 to 16 m"},
        RefusalCase{"UnknownLook",
                    levelScene(R"("road": )" + straightRoad(3) + R"(, "terrain": {"look": "sand"})"),
                    "/objects/0/children/0/children/0/route/terrain/look", "\"grass\" or \"snow\""},
        RefusalCase{
            "HeightFieldTooLarge",
            levelScene(R"("road": )" + straightRoad(1500) + R"(, "terrain": {"cell": 1, "margin": 100})"),
            "/objects/0/children/0/children/0/route/terrain", "at most 4096 along a side"},
        RefusalCase{"RiverPastTheRoad",
                    levelScene(withRiver(R"({"at": 120, "width": 10, "bed": -5, "water": -4})")),
                    kRiverAt + "/at", "from 0 to 100 m"},
        RefusalCase{"RiverBedAboveItsWater",
                    levelScene(withRiver(R"({"at": 50, "width": 10, "bed": -3, "water": -4})")),
                    kRiverAt + "/bed", "bed lies below its water"},
        RefusalCase{"RiverTooNarrow",
                    levelScene(withRiver(R"({"at": 50, "width": 1, "bed": -5, "water": -4})")),
                    kRiverAt + "/width", "from 2 to 200 m"},
        RefusalCase{"RiverWithoutItsWater", levelScene(withRiver(R"({"at": 50, "width": 10, "bed": -5})")),
                    kRiverAt + "/water", "needs its \"water\""},
        RefusalCase{
            "BridgeWithoutAGap",
            levelScene(withRiver(R"({"at": 50, "width": 10, "bed": -5, "water": -4, "bridge": true})")),
            kRiverAt + "/bridge", "needs its \"gap\""},
        RefusalCase{
            "FordWithAGap",
            levelScene(withRiver(R"({"at": 50, "width": 10, "bed": -5, "water": -4, "gap": [45, 55]})")),
            kRiverAt + "/gap", "only a bridge"},
        RefusalCase{
            "GapAwayFromTheRiver",
            levelScene(withRiver(
                R"({"at": 50, "width": 10, "bed": -5, "water": -4, "bridge": true, "gap": [60, 70]})")),
            kRiverAt + "/gap", "around where the river crosses it"},
        RefusalCase{
            "GapPastTheRoad",
            levelScene(withRiver(
                R"({"at": 95, "width": 10, "bed": -5, "water": -4, "bridge": true, "gap": [90, 101]})")),
            kRiverAt + "/gap/1", "within the road"},
        RefusalCase{"RiverCrossingTheRoadTwice",
                    levelScene(R"("road": [)" +
                               [] {
                                 // Out along +z, a hairpin, and back along -z 12 m to the right, past the
                                 // river again.
                                 std::string out;
                                 for (int i = 0; i <= 25; ++i)
                                   out += "[0, 0, " + std::to_string(4 * i) + ", 8, 0, \"dirt\"], ";
                                 for (int k = 1; k < 12; ++k) {
                                   const double a = 3.14159265 * k / 12;
                                   out += "[" + std::to_string(6 - 6 * std::cos(a)) + ", 0, " +
                                          std::to_string(100 + 6 * std::sin(a)) + ", 8, 0, \"dirt\"], ";
                                 }
                                 for (int i = 0; i <= 25; ++i)
                                   out += std::string(i ? ", " : "") + "[12, 0, " +
                                          std::to_string(100 - 4 * i) + ", 8, 0, \"dirt\"]";
                                 return out;
                               }() +
                               R"(], "rivers": [{"at": 20, "width": 10, "bed": -5, "water": -4}])"),
                    kRiverAt, "runs into this river again"},
        RefusalCase{"LevelMoved", levelScene(kRoad, "", R"(, "position": [0, 0, 5])"),
                    "/objects/0/children/0/children/0/route", "\"Levels/Level0\" is at [0, 0, 5]"},
        RefusalCase{"LevelTurned", levelScene(kRoad, "", R"(, "rotation": [0, 90, 0])"),
                    "/objects/0/children/0/children/0/route", "turned [0, 90, 0]"},
        RefusalCase{"OnGroundWithoutARoute",
                    R"({"objects": [{"name": "Levels", "children": [{"name": "Level0", "children": [
                        {"name": "Tree", "onGround": true}]}]}]})",
                    "/objects/0/children/0/children/0/onGround",
                    "\"Levels/Level0/Tree\" stands on the ground"},
        RefusalCase{"KeysRelativeToNothing", levelScene(kRoad, R"({"name": "Intro", "camera": {"kind": "path",
                        "relativeTo": "Levels/Level0/Stop", "path": [{"time": 0, "position": [0, 2, -5]}]}})"),
                    "/objects/0/children/0/children/1/camera/relativeTo", "no object \"Levels/Level0/Stop\""},
        RefusalCase{
            "FixedCameraRelativeToAnObject",
            levelScene(kRoad, R"({"name": "Eye", "camera": {"kind": "fixed", "relativeTo": "Levels"}})"),
            "/objects/0/children/0/children/1/camera/relativeTo", "only a path camera", false}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

// The fixture route: a straight climb along +z over a bridge, a banked gravel bend to the right, a dirt
// straight along +x through a ford, a side street to the left, a tree, a marker on the road, a stop
// and a cut-scene written around it.
class RouteFixtureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.writeScene("Fixture", testworld::TestFolder::read(std::string(BUSGAME_SOURCE_DIR) +
                                                            "/tests/fixtures/route/Route.json"));
    root = std::make_unique<SceneObject>(world.engine(), "");
    SceneLoader(world.engine()).build(world.sceneFile("Fixture"), *root, true);
    route = routeAround(*root->find("Levels/Level0/Tree"));
    ASSERT_NE(route, nullptr);
  }

  ProbeWorld world{{}};
  std::unique_ptr<SceneObject> root;
  const Route* route = nullptr;
};

TEST_F(RouteFixtureTest, TheReaderFillsDistancesAndWhereRiversCross) {
  EXPECT_EQ(routeObjectAround(*root->find("Levels/Level0")), root->find("Levels/Level0/Route"));
  EXPECT_EQ(routeAround(*root->find("Levels")), nullptr);
  // The first straight climbs 4 m over 100: its length along the slope.
  EXPECT_NEAR(route->road[50].distance, std::hypot(100.0f, 4.0f), 1e-3);
  const River& bridge = route->rivers[0];
  EXPECT_NEAR(bridge.centre.z, route->at(60).centre.z, 1e-4);
  EXPECT_NEAR(bridge.centre.x, 0, 1e-4);
  // Square to the road running along +z: the river runs along x.
  EXPECT_NEAR(std::abs(bridge.direction.x), 1, 1e-4);
  // The ford is on the straight along +x: it runs along z.
  EXPECT_NEAR(std::abs(route->rivers[1].direction.z), 1, 1e-4);
  EXPECT_EQ(route->waterAt(0, 60), -4.0f);
  EXPECT_FALSE(route->waterAt(0, 40));
}

TEST_F(RouteFixtureTest, TheGroundSitsJustUnderTheRoadAndItsBanksBlendIntoTheLand) {
  const HeightField natural = naturalTerrain(*route);
  const HeightField& terrain = route->terrain;
  ASSERT_EQ(terrain.heights.size(), natural.heights.size());
  for (float d = 0; d < route->length(); d += 0.7f) {
    // Not at a bridge's abutments, where the ground falls into the gorge under the road's last metres, nor
    // in the ford's water.
    const River& bridge = route->rivers[0];
    if ((d > bridge.gapFrom - 2 && d < bridge.gapTo + 2) || std::abs(d - route->rivers[1].at) < 8) continue;
    const RoadPoint p = route->at(d);
    // Across the road the ground is under the surface, by about the sink, never showing through.
    const float edge = p.width / 2 + kRoadShoulder - 0.05f;
    for (const float across : {-edge, -3.0f, 0.0f, 3.0f, edge}) {
      const Vec3 forward = route->forwardAt(d);
      const float x = p.centre.x + forward.z * across, z = p.centre.z - forward.x * across;
      const auto road = route->roadHeightAt(x, z);
      ASSERT_TRUE(road) << d << " " << across;
      const float below = *road - terrain.heightAt(x, z);
      EXPECT_GT(below, 0.03f) << "at " << d << " m, " << across << " m across";
      EXPECT_LT(below, 0.25f) << "at " << d << " m, " << across << " m across";
    }
  }
  // Far from every road the land is the natural ground; near one, between the road's level and it.
  int far = 0, banked = 0;
  for (int r = 0; r < terrain.rows; r += 3) {
    for (int c = 0; c < terrain.columns; c += 3) {
      const float x = terrain.origin.x + static_cast<float>(c) * terrain.cell;
      const float z = terrain.origin.z + static_cast<float>(r) * terrain.cell;
      float offset = 0;
      const float along = route->distanceOf({x, 0, z}, &offset);
      const float side = std::abs(offset);
      // The side street runs along -x from 20 m up the road; the road's own ends are round.
      const float fromStreet = x < 0 ? std::abs(z - 20) : std::hypot(x, z - 20);
      if (std::min(side, fromStreet) > 4.5f + kVerge + kBankMost + 1 && along > 1 &&
          along < route->length() - 1) {
        ++far;
        EXPECT_EQ(terrain.sample(c, r), natural.sample(c, r)) << x << ", " << z;
      } else if (side > 7 && side < 20 && fromStreet > 30 && !route->inGap(along)) {
        ++banked;
        const float level = route->at(along).centre.y - kRoadSink;
        const float h = terrain.sample(c, r), n = natural.sample(c, r);
        EXPECT_GE(h, std::min(level, n) - 0.5f) << x << ", " << z;
        EXPECT_LE(h, std::max(level, n) + 0.5f) << x << ", " << z;
      }
    }
  }
  EXPECT_GT(far, 100);
  EXPECT_GT(banked, 20);
}

TEST_F(RouteFixtureTest, RiversAreCarvedAndABridgeGapHasNoRoad) {
  const River& bridge = route->rivers[0];
  // Along the river's line, away from the road, and under the bridge's gap: its bed.
  for (const float x : {-40.0f, -20.0f, 0.0f, 25.0f}) {
    EXPECT_NEAR(route->terrain.heightAt(x, 60), bridge.bed, 1e-3) << x;
  }
  // The water's edge a little past its half width, the banks rising from it.
  EXPECT_LT(route->terrain.heightAt(-30, 60 + bridge.width / 2 + 0.5f), bridge.water + 1.5f);
  EXPECT_FALSE(route->roadHeightAt(0, 60));
  EXPECT_EQ(route->groundAt(0, 60), route->terrain.heightAt(0, 60));
  EXPECT_TRUE(route->roadHeightAt(0, bridge.gapFrom - 0.5f));
  // No triangle of the road over the gap; the road reaches its ends.
  const RoadMesh& mesh = route->mesh;
  ASSERT_FALSE(mesh.indices.empty());
  const float gapFrom = route->at(bridge.gapFrom).centre.z, gapTo = route->at(bridge.gapTo).centre.z;
  bool reachesGap = false, leavesGap = false;
  for (std::size_t k = 0; k < mesh.indices.size(); k += 3) {
    Vec3 centroid;
    for (int v = 0; v < 3; ++v) centroid = centroid + mesh.positions[mesh.indices[k + v]] * (1.0f / 3);
    const bool overGap =
        std::abs(centroid.x) < 5 && centroid.z > gapFrom + 0.01f && centroid.z < gapTo - 0.01f;
    EXPECT_FALSE(overGap) << "a triangle at " << centroid.x << ", " << centroid.z;
    for (int v = 0; v < 3; ++v) {
      const Vec3 p = mesh.positions[mesh.indices[k + v]];
      if (std::abs(p.x) < 5 && std::abs(p.z - gapFrom) < 1e-3f) reachesGap = true;
      if (std::abs(p.x) < 5 && std::abs(p.z - gapTo) < 1e-3f) leavesGap = true;
    }
  }
  EXPECT_TRUE(reachesGap);
  EXPECT_TRUE(leavesGap);
  // At the ford the road runs on through the water.
  const Vec3 ford = route->rivers[1].centre;
  EXPECT_TRUE(route->roadHeightAt(ford.x, ford.z));
}

TEST_F(RouteFixtureTest, TheMeshIsBankedIntoTheBendAndRoughOffTheAsphalt) {
  // The main road alone: a side street's metres along are its own.
  Route main = *route;
  main.sideRoads.clear();
  main.buildIndex();
  const RoadMesh mesh = buildRoadMesh(main);
  ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
  ASSERT_EQ(mesh.surfaces.size(), mesh.positions.size());
  float bendLow = 0, bendHigh = 0, roughest = 0;
  int bendVertices = 0;
  for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
    const Vec3 p = mesh.positions[v];
    EXPECT_GT(mesh.normals[v].y, 0.9f);
    // Where the vertex lies on the road: the road's smooth surface there.
    const RoadPoint centre = route->at(mesh.along[v]);
    const float smooth = centre.centre.y - mesh.across[v] * std::tan(centre.bank * 3.14159265f / 180);
    const float bump = p.y - smooth;
    if (mesh.surfaces[v] == RoadSurface::Asphalt) {
      EXPECT_NEAR(bump, 0, 1e-4) << p.x << ", " << p.z;
    }
    if (mesh.surfaces[v] == RoadSurface::Dirt) roughest = std::max(roughest, std::abs(bump));
    EXPECT_LE(std::abs(bump), roughness(RoadSurface::Dirt) + 1e-4) << p.x << ", " << p.z;
    // In the middle of the bend to the right (banked 5 degrees), the right side is the low one.
    if (mesh.surfaces[v] == RoadSurface::Gravel && mesh.along[v] > 120 && mesh.along[v] < 140) {
      const float edge = 4 + kRoadShoulder;
      if (mesh.across[v] > edge - 0.01f) bendLow += p.y - centre.centre.y, ++bendVertices;
      if (mesh.across[v] < -edge + 0.01f) bendHigh += p.y - centre.centre.y;
    }
  }
  ASSERT_GT(bendVertices, 5);
  // tan 5 degrees over the half width and shoulder, a few centimetres of gravel either way.
  EXPECT_NEAR(bendLow / static_cast<float>(bendVertices), -4.5f * std::tan(5 * 3.14159265f / 180), 0.03f);
  EXPECT_NEAR(bendHigh / static_cast<float>(bendVertices), 4.5f * std::tan(5 * 3.14159265f / 180), 0.03f);
  // The dirt is bumped by centimetres a wheel feels, within its bound.
  EXPECT_GT(roughest, 0.02f);
  // Right of the road at its start is +x.
  float offset = 0;
  route->distanceOf({2, 0, 10}, &offset);
  EXPECT_GT(offset, 0);
}

TEST_F(RouteFixtureTest, ASideStreetLiesJustUnderTheRoadItJoins) {
  Route main = *route;
  main.sideRoads.clear();
  main.buildIndex();
  const std::size_t first = buildRoadMesh(main).positions.size();
  int joined = 0, apart = 0;
  for (std::size_t v = first; v < route->mesh.positions.size(); ++v) {
    const Vec3 p = route->mesh.positions[v];
    // The street's own surface: 0.8 m high, flat.
    if (main.roadHeightAt(p.x, p.z)) {
      ++joined;
      EXPECT_NEAR(p.y, 0.8f - kJoinSink, 1e-4) << p.x << ", " << p.z;
    } else {
      ++apart;
      EXPECT_NEAR(p.y, 0.8f, 1e-4) << p.x << ", " << p.z;
    }
  }
  EXPECT_GT(joined, 3);
  EXPECT_GT(apart, 20);
}

TEST_F(RouteFixtureTest, ObjectsOnTheGroundStandOnTheLandOrTheRoad) {
  const SceneObject& tree = *root->find("Levels/Level0/Tree");
  EXPECT_FLOAT_EQ(tree.position().y, route->terrain.heightAt(30, 30) + 1);
  EXPECT_FALSE(route->roadHeightAt(30, 30));
  // On the road 10 m up the climb of 4 m in 100: the road's surface, not the ground below it.
  const SceneObject& marker = *root->find("Levels/Level0/OnRoad");
  EXPECT_NEAR(marker.position().y, 0.4f, 1e-4);
  EXPECT_EQ(marker.position().x, 0);
  EXPECT_EQ(marker.position().z, 10);
}

TEST(RouteGroundTest, AnInstanceInATurnedGroupStandsOnTheGroundAtItsWorldPlace) {
  ProbeWorld world{{}};
  std::filesystem::create_directories(world.folder().assets() / "scenes" / "prefabs");
  testworld::TestFolder::write(
      world.folder().assets() / "scenes" / "prefabs" / "Post.json",
      R"({"object": {"name": "Post", "children": [{"name": "Top", "position": [0, 1, 0]}]}})");
  world.writeScene("Case",
                   levelScene(kRoad, R"({"name": "Group", "position": [20, 5, 0], "rotation": [0, 90, 0],
      "children": [{"instance": "prefabs/Post.json", "name": "Post", "onGround": true, "position": [0, 2, 10]}]})"));
  SceneObject root(world.engine(), "");
  SceneLoader(world.engine()).build(world.sceneFile("Case"), root, true);
  const Route& route = *routeAround(*root.find("Levels/Level0/Group"));
  // Turned a quarter to the right, the group's +z is the level's +x: the post stands 10 m on from it.
  const Vec3 post = root.find("Levels/Level0/Group/Post")->worldPosition();
  EXPECT_NEAR(post.x, 30, 1e-4);
  EXPECT_NEAR(post.z, 0, 1e-4);
  EXPECT_NEAR(post.y, route.terrain.heightAt(30, 0) + 2, 1e-4);
  // What stands on it keeps its place on it.
  EXPECT_NEAR(root.find("Levels/Level0/Group/Post/Top")->worldPosition().y, post.y + 1, 1e-4);
}

TEST_F(RouteFixtureTest, CutSceneKeysAreWrittenAroundTheirObject) {
  const SceneObject& stop = *root->find("Levels/Level0/Stop");
  const Camera& camera = *root->find("Levels/Level0/Intro")->camera;
  ASSERT_EQ(camera.path.size(), 2u);
  // The stop heads along +x (turned 90 degrees): its back (-z) is -x, its right (+x) is -z.
  const Vec3 at = stop.worldPosition();
  const struct {
    Vec3 got, want;
  } keys[] = {
      {camera.path[0].position, {at.x - 10, at.y + 2, at.z}},
      {camera.path[0].lookAt, {at.x, at.y + 1, at.z}},
      {camera.path[1].position, {at.x, at.y + 3, at.z - 5}},
  };
  for (const auto& k : keys) {
    EXPECT_NEAR(k.got.x, k.want.x, 1e-4);
    EXPECT_NEAR(k.got.y, k.want.y, 1e-4);
    EXPECT_NEAR(k.got.z, k.want.z, 1e-4);
  }
}

TEST_F(RouteFixtureTest, TheSameDataGivesTheSameLandToTheBit) {
  Route again = *route;
  const HeightField terrain = buildTerrain(again);
  ASSERT_EQ(terrain.heights.size(), route->terrain.heights.size());
  EXPECT_EQ(std::memcmp(terrain.heights.data(), route->terrain.heights.data(),
                        terrain.heights.size() * sizeof(float)),
            0);
  const RoadMesh mesh = buildRoadMesh(again);
  ASSERT_EQ(mesh.positions.size(), route->mesh.positions.size());
  EXPECT_EQ(
      std::memcmp(mesh.positions.data(), route->mesh.positions.data(), mesh.positions.size() * sizeof(Vec3)),
      0);
  // Another seed, other hills.
  again.terrainSettings.seed += 1;
  EXPECT_NE(buildTerrain(again).heights, route->terrain.heights);
}

// The levels of a scene are built side by side on threads of their own: each as it would be alone.
TEST(RouteLevelsTest, LevelsBuiltSideBySideAreEachAsBuiltAlone) {
  ProbeWorld world{{}};
  std::string levels;
  for (int k = 0; k < 4; ++k) {
    levels += std::string(k ? ", " : "") + R"({"name": "Level)" + std::to_string(k) +
              R"(", "children": [{"name": "Route", "route": {"road": )" +
              straightRoad(20 + 10 * k, k % 2 ? "dirt" : "asphalt") + R"(, "terrain": {"seed": )" +
              std::to_string(k) + R"(, "relief": 30, "margin": 60, "cell": 2}}}]})";
  }
  world.writeScene("Case", R"({"objects": [{"name": "Levels", "children": [)" + levels + "]}]}");
  SceneObject root(world.engine(), "");
  SceneLoader(world.engine()).build(world.sceneFile("Case"), root, true);
  for (const auto& level : root.find("Levels")->children()) {
    const Route& built = *level->findChild("Route")->route;
    ASSERT_FALSE(built.terrain.heights.empty());
    EXPECT_EQ(buildTerrain(built).heights, built.terrain.heights) << level->name();
    const RoadMesh alone = buildRoadMesh(built);
    ASSERT_EQ(alone.positions.size(), built.mesh.positions.size()) << level->name();
    EXPECT_EQ(std::memcmp(alone.positions.data(), built.mesh.positions.data(),
                          alone.positions.size() * sizeof(Vec3)),
              0)
        << level->name();
  }
}

}  // namespace
}  // namespace engine::testing
