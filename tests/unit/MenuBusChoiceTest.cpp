// The garage and the test-drive yard take the buses from the engine's bus table: the selection's arrows
// hide the next arrow at the table's last bus, whatever its length, and the yard's vehicle drives as
// the chosen bus of the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/BusTable.h"
#include "engine/ProgressStore.h"
#include "engine/SceneObject.h"
#include "game/menu/PlayerSelectionController.h"
#include "host/BusSettings.h"
#include "tests/unit/TestWorld.h"

namespace game {
namespace {

using testworld::gameScenes;
using testworld::TestWorld;

engine::BusTable tableOf(std::size_t count) {
  std::vector<engine::BusInfo> buses(count);
  for (std::size_t i = 0; i < count; ++i) buses[i].ownershipKey = "Bus" + std::to_string(i) + "Owned";
  engine::BusTable table;
  table.set(std::move(buses), {});
  return table;
}

// A garage of `count` buses and one model more than the table holds: the table, not the scene's
// arrays, says where browsing ends.
std::string garage(std::size_t count) {
  std::string models, players, keys;
  for (std::size_t i = 0; i <= count; ++i) {
    const std::string n = std::to_string(i);
    models += R"(, {"name": "Bus)" + n + R"("})";
    players += std::string(i ? ", " : "") + "\"Bus" + n + "\"";
    keys += std::string(i ? ", " : "") + "\"Bus" + n + "Owned\"";
  }
  return R"({"name": "Boot", "objects": [{"name": "Next"}, {"name": "Prev"})" + models +
         R"(, {"name": "Selection", "components": [{"class": "PlayerSelectionController", "fields": {"players": [)" +
         players + R"(], "nextarrow": "Next", "prevarrow": "Prev", "CarPrefName": [)" + keys + "]}}]}]}";
}

TEST(MenuBusChoice, TheNextArrowHidesAtTheTablesLastBusAndBrowsingStopsThere) {
  for (const std::size_t count : {1u, 2u, 4u, 5u}) {
    SCOPED_TRACE(std::to_string(count) + " buses");
    TestWorld world{gameScenes({{"Boot", garage(count)}})};
    world.engine().buses() = tableOf(count);
    world.boot();
    auto& selection = world.component<PlayerSelectionController>("Selection");
    for (std::size_t i = 0; i < count; ++i) {
      SCOPED_TRACE("bus " + std::to_string(i));
      EXPECT_EQ(PlayerSelectionController::currentPlayer, static_cast<std::int32_t>(i));
      EXPECT_EQ(world.object("Next").activeSelf(), i + 1 < count);
      EXPECT_EQ(world.object("Prev").activeSelf(), i > 0);
      EXPECT_TRUE(world.object("Bus" + std::to_string(i)).activeSelf());
      selection.Next();
    }
    // Past the last bus nothing moves.
    EXPECT_EQ(PlayerSelectionController::currentPlayer, static_cast<std::int32_t>(count - 1));
    EXPECT_FALSE(world.object("Bus" + std::to_string(count)).activeSelf());
    EXPECT_EQ(world.engine().store().read("CurrentPlayer"), static_cast<std::int32_t>(count - 1));
  }
}

constexpr const char* kYard = R"({"name": "Boot", "objects": [{"name": "Bus", "position": [0, 1.95, 0],
  "body": {"shape": "box", "size": [2.5, 3.2, 11], "mass": 8000},
  "vehicle": {"topSpeed": 16, "brakingDistance": 30, "turningCircle": 22, "wheelBase": 6.5},
  "components": [{"class": "TestDriveBus"}]}]})";

// The yard's vehicle drives as the saved bus of the table; a saved index the table does not hold
// leaves the scene's drive (the first bus's).
TEST(MenuBusChoice, TheTestDriveYardsVehicleDrivesAsTheChosenBus) {
  engine::BusTable shipped;
  host::BusSettings::load(BUSGAME_SOURCE_DIR, shipped);
  ASSERT_GE(shipped.size(), 2u);
  const struct {
    std::int32_t saved;
    float topSpeed, acceleration, brakingDistance, turningCircle, steerRate;
  } cases[] = {
      {static_cast<std::int32_t>(shipped.size() - 1), shipped.buses().back().drive.topSpeed,
       shipped.buses().back().drive.acceleration, shipped.buses().back().drive.brakingDistance,
       shipped.buses().back().drive.turningCircle, shipped.buses().back().drive.steerRate},
      {static_cast<std::int32_t>(shipped.size()), 16, 1.8f, 30, 22, 1.5f},
      {-1, 16, 1.8f, 30, 22, 1.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("saved bus " + std::to_string(c.saved));
    TestWorld world{gameScenes({{"Boot", kYard}})};
    world.engine().buses() = shipped;
    world.engine().store().write("CurrentPlayer", c.saved);
    world.boot();
    const engine::DriveSettings& d = world.object("Bus").vehicle->drive;
    EXPECT_FLOAT_EQ(d.topSpeed, c.topSpeed);
    EXPECT_FLOAT_EQ(d.acceleration, c.acceleration);
    EXPECT_FLOAT_EQ(d.brakingDistance, c.brakingDistance);
    EXPECT_FLOAT_EQ(d.turningCircle, c.turningCircle);
    EXPECT_FLOAT_EQ(d.steerRate, c.steerRate);
  }
}

}  // namespace
}  // namespace game
