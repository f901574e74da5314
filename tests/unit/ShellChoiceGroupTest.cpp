// A row of buttons that marks its chosen one: from the index a tap passes, or following the quality
// level or the control mode in force; its data refused where it names what it cannot follow or mark.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/SceneDataError.h"
#include "engine/SceneLoader.h"
#include "game/shell/ChoiceGroup.h"
#include "tests/unit/TestWorld.h"

namespace game {
namespace {

using nlohmann::json;
using testworld::startedGame;
using testworld::TestWorld;

// Three buttons, the middle one marked by the scene, and the group's fields.
json rowWith(const json& fields) {
  json buttons = json::array();
  for (int k = 0; k < 3; ++k) {
    json b = {{"name", "B" + std::to_string(k)}, {"ui", {{"kind", "button"}}}};
    if (k == 1) b["ui"]["selected"] = true;
    buttons.push_back(b);
  }
  json group = fields;
  group["members"] = {"Row/B0", "Row/B1", "Row/B2"};
  return {{"name", "Boot"},
          {"objects",
           {{{"name", "Row"},
             {"components", {{{"class", "ChoiceGroup"}, {"fields", group}}}},
             {"children", buttons}}}}};
}

std::vector<bool> marks(TestWorld& world) {
  return {world.ui("Row/B0").selected, world.ui("Row/B1").selected, world.ui("Row/B2").selected};
}

TEST(ChoiceGroup, ATapMovesTheMarkAndAnIndexOutsideTheRowClearsIt) {
  TestWorld world{startedGame({{"Boot", rowWith(json::object())}})};
  world.frames(2);
  EXPECT_EQ(marks(world), (std::vector<bool>{false, true, false})) << "the scene's own mark stands";
  auto& group = world.component<ChoiceGroup>("Row");
  group.Choose(2);
  EXPECT_EQ(marks(world), (std::vector<bool>{false, false, true}));
  group.Choose(3);
  EXPECT_EQ(marks(world), (std::vector<bool>{false, false, false}));
  group.Choose(0);
  group.Choose(-1);
  EXPECT_EQ(marks(world), (std::vector<bool>{false, false, false}));
}

// The mark follows the setting whoever changes it; with `values` shorter than the row, the members
// past its end stand for nothing and a value no member stands for marks none.
TEST(ChoiceGroup, AFollowingGroupMarksTheMemberThatStandsForTheSettingInForce) {
  struct Case {
    const char* follows;
    json values;
    int setting;
    std::vector<bool> expected;
    bool tilt = false;
  };
  const std::vector<Case> cases = {
      {"quality", json::array(), 2, {false, false, true}},
      {"quality", json::array(), 4, {false, false, false}},
      {"quality", {5, 0}, 0, {false, true, false}},
      {"quality", {5, 0}, 2, {false, false, false}},
      {"control-mode", {0, 2}, 2, {false, true, false}},
      {"control-mode", {0, 2}, 0, {true, false, false}},
      {"control-mode", json::array(), 1, {false, true, false}},
      // The settings' steering row: mode 2 by the tilt is a choice of its own, and only of that row.
      {"steering", {0, 2, 3}, 2, {false, false, true}, true},
      {"steering", {0, 2, 3}, 2, {false, true, false}},
      {"steering", {0, 2, 3}, 0, {true, false, false}, true},
      {"control-mode", {0, 2}, 2, {false, true, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.follows) + " " + c.values.dump() + " at " + std::to_string(c.setting));
    json fields = {{"follows", c.follows}};
    if (!c.values.empty()) fields["values"] = c.values;
    TestWorld world{startedGame({{"Boot", rowWith(fields)}})};
    world.frames(1);
    if (std::string(c.follows) == "quality") {
      world.engine().graphics().setQualityLevel(c.setting);
    } else {
      world.engine().run().mobileControlMode = c.setting;
      world.engine().run().tiltSteering = c.tilt;
    }
    world.frames(1);
    EXPECT_EQ(marks(world), c.expected);
  }
}

TEST(ChoiceGroup, WhatItCannotFollowOrMarkIsRefusedAtItsField) {
  struct Case {
    const char* name;
    const char* pointer;
    json value;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"an unknown source", "/objects/0/components/0/fields/follows", "colour", "expected taps, quality"},
      {"a member that is no button", "/objects/0/components/0/fields/members/1", "Row", "a button element"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json data = rowWith(json::object());
    data["objects"][0]["ui"] = {{"kind", "panel"}};
    data[json::json_pointer(c.pointer)] = c.value;
    TestWorld world{testworld::gameScenes({{"Bad", data}})};
    engine::SceneObject root(world.engine(), "");
    try {
      engine::SceneLoader(world.engine()).build(world.sceneFile("Bad"), root, false);
      ADD_FAILURE() << "accepted";
    } catch (const engine::SceneDataError& e) {
      EXPECT_EQ(e.where(), c.pointer);
      EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
    }
  }
}

}  // namespace
}  // namespace game
