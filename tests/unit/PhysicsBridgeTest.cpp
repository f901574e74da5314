// The route scenes' own bridges (as tools/scenegen/route/level.py lays them out along their roads) in the
// physics world: hung over their river between two bank blocks, they sag under a load, hold a bus and
// swing less under the drags the bridge components give them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "physics/PhysicsWorld.h"
#include "tests/unit/PhysicsFixture.h"

namespace engine::testing {
namespace {

using nlohmann::json;

json cityScene() {
  std::ifstream in(std::string(BUSGAME_SOURCE_DIR) + "/scenes/HolderBus.json");
  return json::parse(in);
}

// Where level `level`'s bridge hangs: the middle of the line between its banks, at the banks' height,
// and the road's heading there (the bridge object's place and yaw, its planks laid along its +z).
struct BridgePlace {
  Vec3 middle;
  float yaw = 0;
  Vec3 across;  // to the right of the road, level
};

BridgePlace bridgePlace(int level, int planks) {
  const json scene = cityScene();
  for (const json& object : scene["objects"]) {
    if (object["name"] != "Levels") continue;
    for (const json& child : object["children"][level]["children"]) {
      if (child.value("name", "") != "Bridge") continue;
      const json& at = child["position"];
      const float yaw = child["rotation"][1].get<float>();
      // The planks' middle: halfway along the last plank's far end, which sits on the far bank.
      const json& last = child["children"][planks - 1];
      const Quat turn = Quat::fromEuler({0, yaw, 0});
      const Vec3 lastAt{0, last["position"][1].get<float>(), last["position"][2].get<float>()};
      const Vec3 farEnd =
          lastAt + Quat::fromEuler({last["rotation"][0].get<float>(), 0, 0}).rotate({0, 0, 1.0f});
      const Vec3 half = turn.rotate({0, 0, farEnd.z / 2});
      // The planks' tops are level with the banks: the bridge object sits half a plank below them.
      return {{at[0].get<float>() + half.x, at[1].get<float>() + 0.15f, at[2].get<float>() + half.z},
              yaw,
              turn.rotate({1, 0, 0})};
    }
  }
  ADD_FAILURE() << "level " << level << " has no bridge";
  return {};
}

// Level `level` of the city scene with only its bridge and its bank blocks, active, and `extra`
// objects beside it.
std::string bridgeScene(int level, const std::vector<json>& extra, float drag) {
  const json scene = cityScene();
  json kept = json::array();
  for (const json& object : scene["objects"]) {
    if (object["name"] != "Levels") continue;
    for (const json& child : object["children"][level]["children"]) {
      // An instance of a prefab may go by its prefab's name and have none of its own here.
      const std::string name = child.value("name", "");
      if (name != "Ground" && name != "GroundFar" && name != "Bridge") continue;
      json copy = child;
      if (name == "Bridge") {
        for (json& plank : copy["children"]) {
          plank["body"]["drag"] = drag;
          plank["body"]["angularDrag"] = drag;
        }
      }
      kept.push_back(copy);
    }
  }
  json levelObject = {{"name", "Level" + std::to_string(level)}, {"children", kept}};
  json levels = json::array();
  for (int k = 0; k < level; ++k) levels.push_back({{"name", "Level" + std::to_string(k)}});
  levels.push_back(levelObject);
  json objects = json::array({json{{"name", "Levels"}, {"children", levels}}});
  for (const json& e : extra) objects.push_back(e);
  return json{{"objects", objects}}.dump();
}

json boxAt(const std::string& name, Vec3 at, Vec3 size, float mass, float yaw = 0) {
  return {{"name", name},
          {"position", {at.x, at.y, at.z}},
          {"rotation", {0, yaw, 0}},
          {"body", {{"shape", "box"}, {"size", {size.x, size.y, size.z}}, {"mass", mass}}}};
}

using PhysicsBridgeTest = PhysicsFixture;

// A 2000 kg box dropped on the middle of the ten-plank bridge pushes it down; the swing of the
// middle plank between 2 s and 4 s after the drop (the range of its height), by the planks' drag:
//
//   drag         0       0.05    49      60
//   sag (m)      0.061   0.061   0.054   0.053
//   swing (m)    0.031   0.036   0.0027  0.0027
//
// so the drags the bridge components set (49 before the bus crosses, 60 after) all but stop it. (Its
// joints hold within millimetres: the sag is what the chain's slack lets it hang.)
TEST_F(PhysicsBridgeTest, AHeavyBoxSagsTheBridgeAndTheComponentsDragsDampItsSwing) {
  const std::string middle = "Levels/Level1/Bridge/Segment5";
  struct Row {
    float drag, sag, swing;
  };
  std::vector<Row> rows;
  for (const float drag : {0.0f, 0.05f, 49.0f, 60.0f}) {
    SCOPED_TRACE(drag);
    const BridgePlace place = bridgePlace(1, 10);
    loadScene(
        bridgeScene(1, {boxAt("Load", place.middle + Vec3{0, 1.0f, 0}, {2, 1, 2}, 2000, place.yaw)}, drag));
    const float start = object(middle).position().y;
    float lowest = start, high = -100, low = 100;
    for (int step = 0; step < 240; ++step) {
      world->frames(1);
      const float y = object(middle).position().y;
      lowest = std::min(lowest, y);
      if (step >= 120) {
        high = std::max(high, y);
        low = std::min(low, y);
      }
    }
    rows.push_back({drag, start - lowest, high - low});
    // It sags under the load, and the load stays on it, well above the river.
    EXPECT_GT(start - lowest, 0.05f);
    EXPECT_GT(object("Load").position().y - place.middle.y, -1.5f);
  }
  for (std::size_t i = 2; i < rows.size(); ++i) {
    EXPECT_LT(rows[i].swing, rows[0].swing / 10)
        << rows[i].drag << ": " << rows[i].swing << " vs " << rows[0].swing;
  }
  EXPECT_GT(rows[0].swing, 0.005f);
}

// The point where plank `i` ends on its side `sign` (+1 toward the far bank), in the bridge's frame.
Vec3 plankEnd(const SceneObject& plank, float sign) {
  return plank.position() + Quat::fromEuler(plank.rotation()).rotate({0, 0, sign * 1.0f});
}

// A bus of 8000 kg let go on the middle of either city bridge (10 and 30 planks): the bridge holds it
// above the water (its floor ends some 0.3 m and 0.9 m below the banks), and its planks stay end to
// end and fast to the banks.
TEST_F(PhysicsBridgeTest, TheRouteBridgesHoldABus) {
  struct Case {
    int level;
    int planks;
  };
  for (const Case c : {Case{1, 10}, Case{2, 30}}) {
    SCOPED_TRACE(c.level);
    const BridgePlace place = bridgePlace(c.level, c.planks);
    loadScene(bridgeScene(
        c.level, {boxAt("Bus", place.middle + Vec3{0, 1.7f, 0}, {2.5f, 3.2f, 11}, 8000, place.yaw)}, 0));
    const std::string bridge = "Levels/Level" + std::to_string(c.level) + "/Bridge/Segment";
    const Vec3 nearBank = plankEnd(object(bridge + "0"), -1);
    const Vec3 farBank = plankEnd(object(bridge + std::to_string(c.planks - 1)), 1);
    world->frames(600);
    // The bus's floor (1.6 m below its centre) some way down into the gorge, far from the water (4.5 m).
    const Vec3 bus = object("Bus").position();
    EXPECT_GT(bus.y - 1.6f - place.middle.y, -2.5f);
    // Still on the planks (8 m wide), upright.
    const Vec3 off = bus - place.middle;
    EXPECT_LT(std::fabs(off.x * place.across.x + off.z * place.across.z), 1.0f);
    EXPECT_LT(std::fabs(object("Bus").rotation().z), 10.0f);
    float widest = 0;
    for (int i = 0; i + 1 < c.planks; ++i) {
      const Vec3 gap = plankEnd(object(bridge + std::to_string(i)), 1) -
                       plankEnd(object(bridge + std::to_string(i + 1)), -1);
      widest = std::max(widest, std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z));
    }
    EXPECT_LT(widest, 0.1f);
    const Vec3 nearNow = plankEnd(object(bridge + "0"), -1) - nearBank;
    const Vec3 farNow = plankEnd(object(bridge + std::to_string(c.planks - 1)), 1) - farBank;
    EXPECT_LT(std::fabs(nearNow.y) + std::fabs(nearNow.z), 0.1f);
    EXPECT_LT(std::fabs(farNow.y) + std::fabs(farNow.z), 0.1f);
  }
}

}  // namespace
}  // namespace engine::testing
