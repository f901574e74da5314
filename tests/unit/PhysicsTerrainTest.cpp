// A level's route as the ground of the physics world: its terrain (a height field) and its road (a
// triangle mesh) come and go with the route object, stand where the data puts them, carry bodies, the
// bus and the driver on foot; off the road the ground holds the bus back without trapping it; and
// nothing falling or flung at them goes through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "physics/BusVehicle.h"
#include "physics/CharacterController.h"
#include "physics/PhysicsWorld.h"
#include "physics/TerrainCollider.h"
#include "tests/support/HandRoute.h"
#include "tests/unit/PhysicsFixture.h"

namespace engine::testing {
namespace {

constexpr float kRestY = 1.6f + 0.35f;  // a bus's centre above the road it stands on
constexpr float kRoadY = 10.0f;

// Flat at the road's height left of the road (x < 0); to the right rising 1 in 4, so that the
// heights' range is not centred on the road: a field laid out about the wrong middle would be metres off.
float hillside(float x, float /*z*/) {
  return kRoadY + std::max(0.0f, x - 12.0f) * 0.25f;
}

// 400 m of straight road along +z from the origin, at kRoadY.
Route straightRoad(const std::function<float(float, float)>& land = hillside,
                   const std::string& look = "grass") {
  return testsupport::HandRoute({0, kRoadY, 0}).straight(400).build(land, 4.0f, 120.0f, look);
}

std::string box(const std::string& name, Vec3 at, float size = 1.0f) {
  const std::string s = std::to_string(size);
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + ", " + std::to_string(at.y) +
         ", " + std::to_string(at.z) + R"(], "body": {"shape": "box", "size": [)" + s + ", " + s + ", " + s +
         R"(], "mass": 10}})";
}

std::string bus(Vec3 at, float yaw = 0) {
  return R"({"name": "Bus", "tag": "Player", "position": [)" + std::to_string(at.x) + ", " +
         std::to_string(at.y) + ", " + std::to_string(at.z) + R"(], "rotation": [0, )" + std::to_string(yaw) +
         R"(, 0], "body": {"shape": "box", "size": [2.5, 3.2, 11], "mass": 8000}, "vehicle": {"topSpeed": 16, )"
         R"("brakingDistance": 30, "turningCircle": 22, "wheelBase": 6.5, "groundClearance": 0.35}})";
}

const std::string kRouteObject = R"({"name": "Route", "active": false})";
const std::string kWatcher =
    R"({"name": "Watcher", "components": [{"class": "Probe", "fields": {"label": "Watcher"}}]})";

class PhysicsTerrainTest : public PhysicsFixture {
 protected:
  // The scene's objects beside an inactive route object, then the route laid on it and switched on.
  void loadOn(const Route& route, std::vector<std::string> objects) {
    objects.insert(objects.begin(), kRouteObject);
    objects.push_back(kWatcher);
    load(objects);
    object("Route").route = route;
    object("Route").setActive(true);
  }
  void seconds(float s) { world->frames(static_cast<int>(std::lround(s * 60))); }
  DrivingControls& controls() { return world->engine().input().driving(); }
  const Route& route() { return *object("Route").route; }
  std::size_t falls() { return world->journal().framesOf("Watcher", "fall:Bus").size(); }
};

// Switched on, the route's terrain and road carry what stands on them, where the data says (the road
// at its height, the flat land at its own); switched off they are gone and things fall; on again they
// are back, and the floor under the world is measured from the terrain's lowest point.
TEST_F(PhysicsTerrainTest, TheRoutesGroundComesAndGoesWithItsObject) {
  loadOn(straightRoad(), {box("OnRoad", {0, kRoadY + 3, 100}), box("OnLand", {-30, kRoadY + 3, 100}),
                          box("OnHill", {40, hillside(40, 0) + 0.6f, 100})});
  // Laid along the slope, so that it stays where it is put.
  object("OnHill").setRotation({0, 0, std::atan(0.25f) * 180 / 3.14159265f});
  EXPECT_EQ(physics->routeCount(), 1u);
  const float lowest = *std::min_element(route().terrain.heights.begin(), route().terrain.heights.end());
  EXPECT_FLOAT_EQ(physics->floorHeight(), lowest - physics::PhysicsWorld::kFloorDepth);
  seconds(3);
  EXPECT_NEAR(object("OnRoad").position().y, kRoadY + 0.5f, 0.03f);
  EXPECT_NEAR(object("OnLand").position().y, kRoadY + 0.5f, 0.03f);
  // On the slope (1 in 4) a box's centre stands 0.5 / cos above the ground under it.
  const Vec3 hill = object("OnHill").position();
  EXPECT_NEAR(hill.x, 40, 0.5f);
  EXPECT_NEAR(hill.y, hillside(hill.x, hill.z) + 0.5f / std::cos(std::atan(0.25f)), 0.03f);

  object("Route").setActive(false);
  EXPECT_EQ(physics->routeCount(), 0u);
  EXPECT_EQ(physics->floorHeight(), -std::numeric_limits<float>::infinity());
  seconds(1);
  EXPECT_LT(object("OnRoad").position().y, kRoadY - 2);

  object("Route").setActive(true);
  object("OnRoad").setPosition({0, kRoadY + 3, 100});
  seconds(3);
  EXPECT_NEAR(object("OnRoad").position().y, kRoadY + 0.5f, 0.03f);
}

// Each cell of the land is two flat triangles, split along the diagonal from (column + 1, row) to
// (column, row + 1), as the window must split it to draw what is driven on. One cell of 4 m, its far
// corner 0.5 m up: 3 m in along both sides the land is 0.25 m high split that way, 0.375 m the other.
TEST_F(PhysicsTerrainTest, TheLandsCellsAreSplitAlongTheirRisingDiagonal) {
  Route route;
  route.terrain.cell = 4;
  route.terrain.columns = route.terrain.rows = 2;
  route.terrain.heights = {0, 0, 0, 0.5f};
  loadOn(route, {box("Box", {3, 0.7f, 3}, 0.1f)});
  seconds(2);
  // On the far triangle the land rises 0.5 m over u + v = 1 to 2; the box's centre is 0.05 m above it
  // across the slope.
  const Vec3 p = object("Box").position();
  const float u = p.x / 4, v = p.z / 4;
  ASSERT_GT(u + v, 1.2f) << p.x << ", " << p.y << ", " << p.z;
  EXPECT_NEAR(p.y, (u + v - 1) * 0.5f + 0.05f * std::sqrt(1 + 2 * 0.125f * 0.125f), 0.02f);
}

// The bus stands on its wheels on the road's triangles and drives on them at its full speed, also
// where the land laid in under the road reaches a little above it; the same bus on the land beside it
// (as high as the road) is held back, more in snow than on grass, but keeps a good pace; half its
// wheels off the road, half as much. It never gets so slow it cannot get back.
TEST_F(PhysicsTerrainTest, OffTheRoadTheGroundHoldsTheBusBackButNeverTrapsIt) {
  const auto flat = [](float, float) { return kRoadY; };
  struct Case {
    const char* name;
    float x;  // where it starts, across the road
    const char* look;
    float raise;             // metres the land is raised by, under the road too
    float fastest, slowest;  // its speed after 12 s of full gas
  };
  const Case cases[] = {
      {"on the road", 0, "grass", 0, 16, 15},
      {"on the road, the land 5 cm above it", 0, "grass", 0.1f, 16, 15},
      {"half its wheels off the road", 4.2f, "grass", 0, 16, 10},
      {"on grass", -20, "grass", 0, physics::TerrainCollider::kGrass.topSpeed, 7},
      {"on snow", -20, "snow", 0, physics::TerrainCollider::kSnow.topSpeed, 5},
  };
  float before = std::numeric_limits<float>::max();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Route route = straightRoad(flat, c.look);
    for (float& h : route.terrain.heights) h += c.raise;
    loadOn(route, {bus({c.x, kRoadY + kRestY + c.raise, 20})});
    seconds(2);
    EXPECT_NEAR(object("Bus").position().y, kRoadY + kRestY + (c.x == 0 ? 0 : c.raise), 0.03f);
    controls().gas = true;
    seconds(12);
    const float speed = object("Bus").vehicle->speed;
    EXPECT_LE(speed, c.fastest + 0.1f);
    EXPECT_GE(speed, c.slowest);
    // Each case goes no farther than the one before it (the slowed ones by many metres).
    const float went = object("Bus").position().z - 20;
    EXPECT_LT(went, before + 1);
    before = went;
    // Reversing off the ground goes at the bus's own reverse speed.
    controls().gas = false;
    controls().brake = true;
    seconds(12);
    EXPECT_LT(object("Bus").vehicle->speed, -3.5f);
    controls().brake = false;
  }
}

// Driven off the road down a bank onto lower land and turned back, the bus climbs back onto the road.
TEST_F(PhysicsTerrainTest, ABusThatLeftTheRoadDownItsBankDrivesBackUpOntoIt) {
  const auto lower = [](float, float) { return kRoadY - 1.0f; };
  loadOn(straightRoad(lower), {bus({-18, kRoadY - 1 + kRestY, 50}, 90)});
  seconds(2);
  controls().gas = true;
  bool onRoad = false;
  for (int frame = 0; frame < 20 * 60 && !onRoad; ++frame) {
    world->frames(1);
    const Vec3 at = object("Bus").position();
    onRoad = std::abs(at.x) < 2 && at.y > kRoadY + kRestY - 0.2f;
  }
  EXPECT_TRUE(onRoad) << object("Bus").position().x << ", " << object("Bus").position().y;
}

// What the bus reports its wheels roll on, for the window's dust and the surface sounds: the road's
// surface, the land's look off it, a soft zone's own ground and a river's water over whatever is
// under them; most wheels decide, a tie the one named last; nothing while every wheel is in the air.
TEST_F(PhysicsTerrainTest, TheBusTellsWhatMostOfItsWheelsRollOn) {
  const auto flat = [](float, float) { return kRoadY; };
  const auto zone = [](const char* ground) {
    return std::string(R"({"name": "Zone", "position": [0, )") + std::to_string(kRoadY + 0.5f) +
           R"(, 20], "trigger": {"shape": "box", "size": [8, 1, 30], "surface": {"rollingResistance": 0.1, "ground": ")" +
           ground + R"("}}})";
  };
  struct Case {
    const char* name;
    RoadSurface surface;
    const char* look;
    float x;            // where the bus stands, across the road
    std::string extra;  // more objects
    bool river;         // a ford under the bus, its water above the road
    GroundType expected;
  };
  const Case cases[] = {
      {"asphalt", RoadSurface::Asphalt, "grass", 0, "", false, GroundType::Asphalt},
      {"gravel", RoadSurface::Gravel, "grass", 0, "", false, GroundType::Gravel},
      {"dirt", RoadSurface::Dirt, "grass", 0, "", false, GroundType::Dirt},
      {"a snowy road", RoadSurface::Snow, "snow", 0, "", false, GroundType::Snow},
      {"grass off the road", RoadSurface::Asphalt, "grass", -20, "", false, GroundType::Grass},
      {"snow off the road", RoadSurface::Asphalt, "snow", -20, "", false, GroundType::Snow},
      {"half on the road, half on grass", RoadSurface::Asphalt, "grass", 4.2f, "", false, GroundType::Grass},
      {"a mud zone on the road", RoadSurface::Dirt, "grass", 0, zone("mud"), false, GroundType::Mud},
      {"a ford's zone", RoadSurface::Gravel, "grass", 0, zone("water"), false, GroundType::Water},
      {"a zone of no ground of its own", RoadSurface::Gravel, "grass", 0, zone("none"), false,
       GroundType::Gravel},
      {"a mud zone beside the road", RoadSurface::Asphalt, "grass", -20, zone("mud"), false,
       GroundType::Grass},
      {"a river over the road", RoadSurface::Asphalt, "grass", 0, "", true, GroundType::Water},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::HandRoute hand({0, kRoadY, 0});
    hand.surface(c.surface).straight(400);
    if (c.river) hand.river(20, 30, kRoadY + 0.4f, 0);
    std::vector<std::string> objects{bus({c.x, kRoadY + kRestY, 20})};
    if (!c.extra.empty()) objects.push_back(c.extra);
    loadOn(hand.build(flat, 4.0f, 120.0f, c.look), objects);
    seconds(1);
    EXPECT_EQ(object("Bus").vehicle->groundType, c.expected);
  }
  // Dropped from high up, it touches nothing until it lands.
  loadOn(straightRoad(), {bus({0, kRoadY + kRestY + 20, 20})});
  world->frames(3);
  EXPECT_EQ(object("Bus").vehicle->groundType, GroundType::None);
  seconds(4);
  EXPECT_EQ(object("Bus").vehicle->groundType, GroundType::Asphalt);
}

// Stopped on a hillside of 1 in 4, steeper than its pull takes at speed, the bus climbs it from a
// standstill at a crawl, as in its lowest gear.
TEST_F(PhysicsTerrainTest, ABusStoppedOnAHillsideClimbsItAtACrawl) {
  loadOn(straightRoad(), {bus({40, hillside(40, 0) + kRestY + 0.5f, 100}, 90)});
  seconds(1);
  const float from = object("Bus").position().x;
  controls().gas = true;
  seconds(12);
  EXPECT_GT(object("Bus").position().x, from + 12) << from;
  EXPECT_GT(object("Bus").vehicle->speed, 1.0f);
  EXPECT_LT(object("Bus").vehicle->speed, physics::BusVehicle::kCrawlSpeed);
}

// Whatever comes down on the land stays on it: a bus dropped from high up onto the slope or onto a
// ridge's crease, or flung at it sideways, a small box dropped from a kilometre up. Every frame its
// centre is above the ground under it; at the end it lies there (a bus stood on its end is 5.5 m
// high), not fallen off the world.
TEST_F(PhysicsTerrainTest, NothingFallsOrIsFlungThroughTheLand) {
  // A ridge along z at x = 80 (on a line of the grid), falling 1 in 2 to each side, beside the slope.
  const auto ridge = [](float x, float z) {
    return hillside(x, z) + std::max(0.0f, 20 - std::abs(x - 80) * 0.5f);
  };
  struct Case {
    const char* name;
    std::string thing;
    Vec3 at;
    Vec3 velocity;
    float seconds;
  };
  const Case cases[] = {
      {"a bus dropped 300 m onto the slope", bus({40, 0, 100}), {40, 320, 100}, {}, 15},
      {"a bus dropped 300 m onto the ridge", bus({80, 0, 200}), {80, 340, 200}, {}, 15},
      {"a bus flung at the slope", bus({30, 0, 100}), {30, 25, 100}, {60, -40, 10}, 6},
      {"a bus flung along the ridge", bus({70, 0, 100}), {70, 45, 100}, {20, -30, 50}, 6},
      {"a small box dropped 1 km onto the slope", box("Bus", {50, 0, 300}, 0.3f), {50, 1000, 300}, {}, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loadOn(straightRoad(ridge), {c.thing});
    SceneObject& thing = object("Bus");
    thing.setPosition(c.at);
    physics->setVelocity(thing, c.velocity, {0.3f, 0.2f, 0.1f});
    float deepest = std::numeric_limits<float>::max();
    for (int frame = 0; frame < static_cast<int>(c.seconds * 60); ++frame) {
      world->frames(1);
      const Vec3 p = thing.position();
      if (route().terrain.contains(p.x, p.z))
        deepest = std::min(deepest, p.y - route().terrain.heightAt(p.x, p.z));
    }
    EXPECT_GT(deepest, 0.0f);
    EXPECT_EQ(falls(), 0u);
    const Vec3 p = thing.position();
    EXPECT_LT(p.y - route().terrain.heightAt(p.x, p.z), 6.0f);
  }
}

// A bridge's plank, hinged at both ends to its abutments, hangs on its joints where its ends lie in the
// bank: the land does not push it about. Let go of its joints, it meets the land again and comes to
// rest on it.
TEST_F(PhysicsTerrainTest, AHeldPlankIsLeftToItsJointsAndLetGoLandsOnTheLand) {
  const std::string plank =
      R"({"name": "Plank", "position": [-20, 10.05, 100], "body": {"shape": "box", "size": [2, 0.3, 4], "mass": 150,
          "joints": [{"to": "Near", "anchor": [0, 0, -2], "axis": [1, 0, 0]}, {"to": "Far", "anchor": [0, 0, 2], "axis": [1, 0, 0]}]}},
         {"name": "Near", "position": [-20, 10.05, 97.5], "body": {"shape": "box", "size": [2, 0.3, 1], "mass": 0}},
         {"name": "Far", "position": [-20, 10.05, 102.5], "body": {"shape": "box", "size": [2, 0.3, 1], "mass": 0}})";
  loadOn(straightRoad(), {plank});
  seconds(2);
  EXPECT_NEAR(object("Plank").position().y, 10.05f, 0.01f);
  object("Near").setActive(false);
  object("Far").setActive(false);
  seconds(3);
  EXPECT_NEAR(object("Plank").position().y, kRoadY + 0.15f, 0.03f);
}

// The driver on foot walks on both: across the land, onto the road and over it, and up the hillside,
// always on the ground under it.
TEST_F(PhysicsTerrainTest, TheDriverWalksOnTheLandAndTheRoad) {
  const std::string walker =
      R"({"name": "Driver", "position": [-8, 11, 100], "body": {"shape": "capsule", "size": [0.6, 1.8, 0.6], "mass": 70},
          "walker": {"speed": 2, "turnSpeed": 360}})";
  loadOn(straightRoad(), {walker});
  SceneObject& driver = object("Driver");
  world->engine().input().joystick() = {1, 0};
  for (int second = 0; second < 16; ++second) {
    SCOPED_TRACE(second);
    seconds(1);
    const Vec3 p = driver.position();
    const float ground = std::abs(p.x) <= 4 ? kRoadY : route().terrain.heightAt(p.x, p.z);
    EXPECT_NEAR(p.y - 0.9f, ground, 0.15f) << p.x;
  }
  // 16 s at 2 m/s, from 8 m left of the road to 24 m right of it, the last 12 of them uphill.
  EXPECT_GT(driver.position().x, 22.0f);
  EXPECT_TRUE(physics->characterOf(driver)->grounded());
}

// A part of the route's ground whose data does not hold together is left out with an error line
// naming the route; the other part still carries what stands on it, and nothing stands on the part
// left out.
TEST_F(PhysicsTerrainTest, ABrokenPartOfTheGroundIsLeftOutAndNamed) {
  struct Case {
    const char* name;
    void (*spoil)(Route&);
    bool roadStays;  // else the land does
  };
  const Case cases[] = {
      {"a height short", [](Route& r) { r.terrain.heights.pop_back(); }, true},
      {"a height that is not a number",
       [](Route& r) { r.terrain.heights[7] = std::numeric_limits<float>::quiet_NaN(); }, true},
      {"a triangle past the corners",
       [](Route& r) { r.mesh.indices[4] = static_cast<std::uint32_t>(r.mesh.positions.size()); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Route route = straightRoad([](float, float) { return kRoadY - 1; });
    c.spoil(route);
    loadOn(route, {box("OnRoad", {0, kRoadY + 3, 100}), box("OnLand", {-30, kRoadY + 3, 100})});
    const auto errors = world->errors();
    EXPECT_EQ(
        std::count_if(errors.begin(), errors.end(),
                      [](const std::string& line) { return line.find("\"Route\"") != std::string::npos; }),
        1);
    seconds(2);
    if (c.roadStays) {
      EXPECT_NEAR(object("OnRoad").position().y, kRoadY + 0.5f, 0.03f);
      EXPECT_LT(object("OnLand").position().y, kRoadY - 5);
    } else {
      // The land a metre below the road, and cut in under it.
      EXPECT_NEAR(object("OnLand").position().y, kRoadY - 1 + 0.5f, 0.03f);
      EXPECT_NEAR(object("OnRoad").position().y, kRoadY - testsupport::HandRoute::kCutBelow + 0.5f, 0.03f);
    }
  }
}

// Past the edge of the land there is nothing: the bus driven off it falls and is reported once, 50 m
// below the land's lowest point.
TEST_F(PhysicsTerrainTest, ABusDrivenOffTheEdgeOfTheLandFallsOffTheWorld) {
  loadOn(straightRoad(), {bus({0, kRoadY + kRestY, 380})});
  controls().gas = true;
  seconds(30);
  EXPECT_EQ(falls(), 1u);
  EXPECT_LT(object("Bus").position().y, physics->floorHeight() + 1);
}

}  // namespace
}  // namespace engine::testing
