// The garage's per-bus and per-variant arrays in scenes/Menu.json follow config/buses.json: the same
// counts in the same order, so a bus or variant index means the same thing in the menu and the route
// levels.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "game/menu/CameraRot.h"

namespace {

using nlohmann::json;

json readJson(const std::string& relative) {
  std::ifstream in(std::string(BUSGAME_SOURCE_DIR) + "/" + relative);
  EXPECT_TRUE(in.good()) << relative;
  return json::parse(in);
}

// The fields of the one component of `cls` in the scene, wherever it sits.
const json* componentFields(const json& objects, const std::string& cls) {
  for (const auto& object : objects) {
    if (auto it = object.find("components"); it != object.end()) {
      for (const auto& c : *it) {
        if (c.at("class") == cls) return &c.at("fields");
      }
    }
    if (auto it = object.find("children"); it != object.end()) {
      if (const json* found = componentFields(*it, cls)) return found;
    }
  }
  return nullptr;
}

TEST(MenuBusTable, TheGaragesArraysFollowTheBusTable) {
  const json table = readJson("config/buses.json");
  const json scene = readJson("scenes/Menu.json");
  const json* selection = componentFields(scene.at("objects"), "PlayerSelectionController");
  const json* menu = componentFields(scene.at("objects"), "MenuController");
  ASSERT_NE(selection, nullptr);
  ASSERT_NE(menu, nullptr);

  const json& buses = table.at("buses");
  ASSERT_FALSE(buses.empty());
  for (const char* field : {"players", "CarPrice", "CarPrefName", "_CarStats"}) {
    EXPECT_EQ(selection->at(field).size(), buses.size()) << field;
  }
  for (std::size_t k = 0; k < buses.size(); ++k) {
    SCOPED_TRACE("bus " + std::to_string(k));
    EXPECT_EQ(selection->at("CarPrice")[k], buses[k].at("price"));
    EXPECT_EQ(selection->at("CarPrefName")[k], buses[k].at("ownershipKey"));
    EXPECT_EQ(selection->at("_CarStats")[k].at("Stats"), buses[k].at("stats"));
    EXPECT_EQ(selection->at("_CarStats")[k].at("CarName"), buses[k].at("name"));
    EXPECT_EQ(selection->at("players")[k], "Garage/Buses/Bus" + std::to_string(k));
  }

  const struct {
    const char* field;
    const char* list;
    std::string entry;  // what entry j is called in the scene, before its index
  } variants[] = {
      {"playerTruckTR", "roofs", "Garage/Roofs/Roof"},
      {"playerFrontBumper", "frontBumpers", "Garage/FrontBumpers/FrontBumper"},
      {"playerBackBumper", "backBumpers", "Garage/BackBumpers/BackBumper"},
      {"FlagT", "flags", "flag_"},
      {"avatar", "avatars", "avatar_"},
  };
  for (const auto& v : variants) {
    SCOPED_TRACE(v.field);
    const json& entries = menu->at(v.field);
    ASSERT_EQ(entries.size(), table.at(v.list).size());
    for (std::size_t j = 0; j < entries.size(); ++j) EXPECT_EQ(entries[j], v.entry + std::to_string(j));
  }
}

// The test-drive yard dresses its bus from the same saved indices, so its lists follow the table too.
TEST(MenuBusTable, TheTestDriveYardsListsFollowTheBusTable) {
  const json table = readJson("config/buses.json");
  const json scene = readJson("scenes/GamePlay.json");
  const json* bus = componentFields(scene.at("objects"), "TestDriveBus");
  ASSERT_NE(bus, nullptr);
  const struct {
    const char* field;
    const char* list;
    std::string entry;
  } lists[] = {
      {"buses", "buses", "Bus/Bodies/Body"},
      {"roofs", "roofs", "Bus/Roofs/Roof"},
      {"frontBumpers", "frontBumpers", "Bus/FrontBumpers/FrontBumper"},
      {"backBumpers", "backBumpers", "Bus/BackBumpers/BackBumper"},
      {"FlagT", "flags", "flag_"},
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(l.field);
    const json& entries = bus->at(l.field);
    ASSERT_EQ(entries.size(), table.at(l.list).size());
    for (std::size_t j = 0; j < entries.size(); ++j) EXPECT_EQ(entries[j], l.entry + std::to_string(j));
  }
}

TEST(MenuClampAngle, BringsOneTurnBackThenHoldsWithinTheLimits) {
  const struct {
    float angle, expected;
  } cases[] = {
      {370.0f, 10.0f}, {-370.0f, -10.0f}, {100.0f, 80.0f}, {-30.0f, -20.0f},
      {80.0f, 80.0f},  {-20.0f, -20.0f},  {45.0f, 45.0f},  {730.0f, 80.0f},  // one turn only: 370 is past 80
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(game::ClampAngle(c.angle, -20.0f, 80.0f), c.expected) << c.angle;
}

}  // namespace
