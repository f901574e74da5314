// config/buses.json: the garage's buses read once into the engine's bus table. A bad entry is refused
// with the file, the place and the reason, leaving the table as it was; the shipped table reads with
// the first bus driving exactly as its drive block says and every other bus rising from it by its
// stats, never below the first.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "engine/BusTable.h"
#include "engine/SceneDataError.h"
#include "host/BusSettings.h"
#include "tests/unit/TestWorld.h"

namespace host {
namespace {

using nlohmann::json;
using testworld::TestFolder;

// Two buses, the least a table with a drive rule to apply can show.
const json kGood = json::parse(R"({
  "buses": [
    {"name": "A", "ownershipKey": "Bus0Owned", "price": 0, "stats": [0.2, 0.2, 0.2, 0.2],
     "livery": {"paint": "#f2b807", "stripe": "#1a1a1f", "pattern": "band"}},
    {"name": "B", "ownershipKey": "Bus1Owned", "price": 10, "stats": [0.4, 0.2, 0.2, 0.2],
     "livery": {"paint": "#d13b2f", "stripe": "#2659cc", "pattern": "twin"}}
  ],
  "statNames": ["Speed", "Power", "Brakes", "Handling"],
  "roofs": ["r"], "frontBumpers": ["f"], "backBumpers": ["b"], "flags": ["x"], "avatars": ["d"],
  "drive": {"topSpeed": 16, "reverseSpeed": 4, "acceleration": 1.8, "brakingDistance": 30, "turningCircle": 22,
            "steerRate": 1.5, "wheels": 4, "wheelBase": 6.5, "wheelRadius": 0.55, "groundClearance": 0.35}
})");

json readShipped() {
  std::ifstream in(std::string(BUSGAME_SOURCE_DIR) + "/" + BusSettings::kFile);
  return json::parse(in);
}

// One fault: a JSON patch on the good table.
struct Refusal {
  const char* name;
  const char* patch;
  const char* where;
  const char* reason;  // part of the reason
};
void PrintTo(const Refusal& c, std::ostream* os) {
  *os << c.name;
}

class BusSettingsRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(BusSettingsRefusal, RefusesWithFilePlaceAndReasonAndLeavesTheTable) {
  const Refusal& c = GetParam();
  const json bad = kGood.patch(json::parse(c.patch));
  engine::BusTable table;
  BusSettings::read(kGood, BusSettings::kFile, table);
  try {
    BusSettings::read(bad, BusSettings::kFile, table);
    FAIL() << "accepted";
  } catch (const engine::SceneDataError& e) {
    EXPECT_EQ(e.file(), BusSettings::kFile);
    EXPECT_EQ(e.where(), c.where);
    EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
  }
  EXPECT_EQ(table.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BusSettingsRefusal,
    ::testing::Values(
        Refusal{"UnknownKey", R"([{"op": "add", "path": "/colours", "value": 1}])", "/colours",
                "unknown key"},
        Refusal{"NoDrive", R"([{"op": "remove", "path": "/drive"}])", "", "\"drive\" is missing"},
        Refusal{"NoBuses", R"([{"op": "replace", "path": "/buses", "value": []}])", "/buses",
                "at least one bus"},
        Refusal{"BusNotAnObject", R"([{"op": "replace", "path": "/buses/1", "value": 3}])", "/buses/1",
                "expected an object"},
        Refusal{"BusKeyMissing", R"([{"op": "remove", "path": "/buses/1/livery"}])", "/buses/1",
                "\"livery\" is missing"},
        Refusal{"BusKeyUnknown", R"([{"op": "add", "path": "/buses/1/colour", "value": "#ffffff"}])",
                "/buses/1/colour", "unknown key"},
        Refusal{"EmptyName", R"([{"op": "replace", "path": "/buses/0/name", "value": ""}])", "/buses/0/name",
                "the bus's name"},
        Refusal{"SameOwnershipKey",
                R"([{"op": "replace", "path": "/buses/1/ownershipKey", "value": "Bus0Owned"}])",
                "/buses/1/ownershipKey", "bus 0's key already"},
        Refusal{"NegativePrice", R"([{"op": "replace", "path": "/buses/1/price", "value": -1}])",
                "/buses/1/price", "from 0 to 2147483647"},
        Refusal{"PriceOutOfRange", R"([{"op": "replace", "path": "/buses/1/price", "value": 2147483648}])",
                "/buses/1/price", "from 0 to 2147483647"},
        Refusal{"FractionalPrice", R"([{"op": "replace", "path": "/buses/1/price", "value": 9.5}])",
                "/buses/1/price", "whole number"},
        Refusal{"StatsShort", R"([{"op": "remove", "path": "/buses/1/stats/3"}])", "/buses/1/stats",
                "a list of 4 stats"},
        Refusal{"StatAboveOne", R"([{"op": "replace", "path": "/buses/1/stats/2", "value": 1.5}])",
                "/buses/1/stats/2", "from 0 to 1"},
        Refusal{"StatNotANumber", R"([{"op": "replace", "path": "/buses/1/stats/0", "value": "fast"}])",
                "/buses/1/stats/0", "expected a number"},
        Refusal{"StatTheRuleNeedsMissing", R"([{"op": "replace", "path": "/statNames/3", "value": "Grip"}])",
                "/statNames", "\"Handling\""},
        Refusal{"StatNameTwice", R"([{"op": "replace", "path": "/statNames/1", "value": "Speed"}])",
                "/statNames/1", "in the list already"},
        Refusal{"VariantListEmpty", R"([{"op": "replace", "path": "/flags", "value": []}])", "/flags",
                "at least one"},
        Refusal{"PaintNotAColour", R"([{"op": "replace", "path": "/buses/1/livery/paint", "value": "red"}])",
                "/buses/1/livery/paint", "#rrggbb"},
        Refusal{"StripeWithAlpha",
                R"([{"op": "replace", "path": "/buses/0/livery/stripe", "value": "#1a1a1fff"}])",
                "/buses/0/livery/stripe", "#rrggbb"},
        Refusal{"UnknownPattern",
                R"([{"op": "replace", "path": "/buses/1/livery/pattern", "value": "zigzag"}])",
                "/buses/1/livery/pattern", "band, twin, skirt or none"},
        Refusal{"DriveKeyMissing", R"([{"op": "remove", "path": "/drive/steerRate"}])", "/drive",
                "\"steerRate\" is missing"},
        Refusal{"DriveKeyUnknown", R"([{"op": "add", "path": "/drive/grip", "value": 1}])", "/drive/grip",
                "unknown key"},
        Refusal{"StandingTopSpeed", R"([{"op": "replace", "path": "/drive/topSpeed", "value": 0}])",
                "/drive/topSpeed", "topSpeed is from 1 to 100 m/s"},
        // The bounds of a scene's vehicle block, from the same table.
        Refusal{"WheelOfAMiningLorry", R"([{"op": "replace", "path": "/drive/wheelRadius", "value": 50}])",
                "/drive/wheelRadius", "wheelRadius is from 0.1 to 2 m"},
        Refusal{"FiveWheels", R"([{"op": "replace", "path": "/drive/wheels", "value": 5}])", "/drive/wheels",
                "4 or 6 wheels"},
        Refusal{"TightCircle", R"([{"op": "replace", "path": "/drive/turningCircle", "value": 12}])",
                "/drive/turningCircle", "at least twice the wheel base"},
        // In range itself, the first bus's top speed rises past any bus's with the second's Speed.
        Refusal{"RisesPastTopSpeed",
                R"([{"op": "replace", "path": "/drive/topSpeed", "value": 90},
                    {"op": "replace", "path": "/buses/1/stats/0", "value": 1.0}])",
                "/buses/1/stats", "topSpeed is from 1 to 100 m/s"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(BusSettings, NotJsonIsRefusedAtItsByteAndAnAbsentFileLeavesTheTableEmpty) {
  TestFolder folder;
  engine::BusTable table;
  BusSettings::load(folder.assets(), table);
  EXPECT_TRUE(table.empty());
  TestFolder::write(folder.assets() / BusSettings::kFile, R"({"buses": [)");
  try {
    BusSettings::load(folder.assets(), table);
    FAIL() << "accepted";
  } catch (const engine::SceneDataError& e) {
    EXPECT_EQ(e.file(), BusSettings::kFile);
    EXPECT_NE(e.reason().find("not valid JSON"), std::string::npos) << e.reason();
  }
}

// Every field of a drive, by name, for comparing two of them setting by setting.
struct DriveField {
  const char* name;
  float engine::DriveSettings::*field;
};
constexpr DriveField kRisingFields[] = {{"topSpeed", &engine::DriveSettings::topSpeed},
                                        {"acceleration", &engine::DriveSettings::acceleration},
                                        {"brakingDistance", &engine::DriveSettings::brakingDistance},
                                        {"turningCircle", &engine::DriveSettings::turningCircle},
                                        {"steerRate", &engine::DriveSettings::steerRate}};
// Which way is better: a higher top speed, acceleration and steering rate; a shorter braking distance
// and a tighter turning circle.
bool better(const char* name, float a, float b) {
  const std::string n = name;
  return n == "brakingDistance" || n == "turningCircle" ? a < b : a > b;
}

TEST(BusSettings, TheShippedTableReadsWithTheFirstBusDrivingAsItsBlockAndNoneWorse) {
  const json shipped = readShipped();
  engine::BusTable table;
  BusSettings::load(BUSGAME_SOURCE_DIR, table);
  ASSERT_EQ(table.size(), shipped["buses"].size());
  ASSERT_GE(table.size(), 2u);
  const json& block = shipped["drive"];
  const engine::DriveSettings& first = table.buses()[0].drive;
  for (const DriveField& f : kRisingFields)
    EXPECT_FLOAT_EQ(first.*f.field, block[f.name].get<float>()) << f.name;
  EXPECT_FLOAT_EQ(first.reverseSpeed, block["reverseSpeed"].get<float>());
  EXPECT_EQ(first.wheels, block["wheels"].get<int>());
  EXPECT_FLOAT_EQ(first.wheelBase, block["wheelBase"].get<float>());
  EXPECT_FLOAT_EQ(first.wheelRadius, block["wheelRadius"].get<float>());
  EXPECT_FLOAT_EQ(first.groundClearance, block["groundClearance"].get<float>());

  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE("bus " + std::to_string(i));
    const engine::BusInfo& bus = table.buses()[i];
    const json& entry = shipped["buses"][i];
    EXPECT_EQ(bus.name, entry["name"]);
    EXPECT_EQ(bus.ownershipKey, entry["ownershipKey"]);
    EXPECT_EQ(bus.price, entry["price"]);
    EXPECT_EQ(bus.stats, entry["stats"].get<std::vector<float>>());
    for (const DriveField& f : kRisingFields)
      EXPECT_FALSE(better(f.name, first.*f.field, bus.drive.*f.field)) << f.name << " below the first bus's";
    EXPECT_EQ(bus.drive.wheelBase, first.wheelBase);
    EXPECT_GE(bus.drive.turningCircle, 2 * bus.drive.wheelBase);
  }
  // The last bus is the best in the shipped table: a bought bus is a better bus.
  const engine::DriveSettings& last = table.buses().back().drive;
  for (const DriveField& f : kRisingFields)
    EXPECT_TRUE(better(f.name, last.*f.field, first.*f.field)) << f.name;
}

// The rule itself: the first bus's own stats give its drive exactly; raising one stat improves only
// the settings that stat stands for, more for a higher stat; a stat below the first bus's changes nothing.
TEST(BusDriveRule, EachStatRaisesItsOwnSettingsAndNothingFallsBelowTheFirstBus) {
  engine::DriveSettings first;
  const engine::DriveStats base{0.4f, 0.4f, 0.4f, 0.4f};
  const engine::DriveSettings same = engine::BusTable::riseFrom(first, base, base);
  for (const DriveField& f : kRisingFields) EXPECT_EQ(same.*f.field, first.*f.field) << f.name;

  const struct {
    const char* stat;
    float engine::DriveStats::*field;
    std::vector<std::string> rises;
  } stats[] = {{"Speed", &engine::DriveStats::speed, {"topSpeed"}},
               {"Power", &engine::DriveStats::power, {"acceleration"}},
               {"Brakes", &engine::DriveStats::brakes, {"brakingDistance"}},
               {"Handling", &engine::DriveStats::handling, {"turningCircle", "steerRate"}}};
  for (const auto& s : stats) {
    SCOPED_TRACE(s.stat);
    engine::DriveSettings previous = first;
    for (const float value : {0.0f, 0.3f, 0.5f, 0.7f, 1.0f}) {
      engine::DriveStats raised = base;
      raised.*s.field = value;
      const engine::DriveSettings d = engine::BusTable::riseFrom(first, base, raised);
      for (const DriveField& f : kRisingFields) {
        const bool rises = std::find(s.rises.begin(), s.rises.end(), f.name) != s.rises.end();
        if (value <= 0.4f || !rises) {
          EXPECT_EQ(d.*f.field, first.*f.field) << f.name << " at " << value;
        } else {
          EXPECT_TRUE(better(f.name, d.*f.field, previous.*f.field)) << f.name << " at " << value;
        }
      }
      previous = d;
    }
  }
}

// A first bus already turning on twice its wheel base keeps that circle: Handling cannot take a bus
// past the lock the wheels have.
TEST(BusDriveRule, TheTurningCircleStaysAtLeastTwiceTheWheelBase) {
  engine::DriveSettings first;
  first.turningCircle = 2 * first.wheelBase + 0.5f;
  const engine::DriveSettings d = engine::BusTable::riseFrom(first, {0, 0, 0, 0}, {1, 1, 1, 1});
  EXPECT_FLOAT_EQ(d.turningCircle, 2 * first.wheelBase);
  EXPECT_FLOAT_EQ(d.topSpeed, first.topSpeed * 1.5f);
  EXPECT_FLOAT_EQ(d.brakingDistance, first.brakingDistance / 1.5f);
}

}  // namespace
}  // namespace host
