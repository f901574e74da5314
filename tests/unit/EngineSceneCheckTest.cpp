// The start's check of every scene file, which reads the files side by side: the shipped scenes pass
// (each read on a thread of its own, on the game's classes), and of several bad files the one told is
// the first of the scene list, as one file after another would find.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/RoadMeshBuilder.h"
#include "engine/SceneDataError.h"
#include "engine/SceneLoader.h"
#include "engine/SceneObject.h"
#include "engine/TerrainBuilder.h"
#include "tests/unit/TestWorld.h"

namespace {

namespace fs = std::filesystem;

// The game's scene list over a copy of the shipped scenes and prefabs.
class ShippedScenesCopy : public ::testing::Test {
 protected:
  ShippedScenesCopy() {
    const fs::path scenes = world.folder().assets() / "scenes";
    fs::copy(fs::path(BUSGAME_SOURCE_DIR) / "scenes", scenes,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  testworld::TestWorld world{testworld::gameScenes({})};
};

TEST_F(ShippedScenesCopy, ThreadedCheckPassesTheShippedScenes) {
  try {
    world.engine().checkScenes();
  } catch (const engine::SceneDataError& e) {
    FAIL() << e.what();
  }
}

TEST_F(ShippedScenesCopy, ThreadedCheckTellsTheFirstBadSceneOfTheList) {
  // The last scene of the list is broken, and one before it: the earlier one is told, though the
  // later one may be found first.
  world.writeScene("HolderBusSnow", R"({"name": "HolderBusSnow", "objects": [{"name": "A", "colour": 1}]})");
  world.writeScene("Menu", R"({"name": "Menu", "objects": [{"name": "B", "shade": 1}]})");
  try {
    world.engine().checkScenes();
    FAIL() << "accepted";
  } catch (const engine::SceneDataError& e) {
    EXPECT_EQ(e.file(), world.sceneFile("Menu").string());
    EXPECT_EQ(e.where(), "/objects/0/shade");
  }
}

// A live load builds each level's land on a thread of its own while it reads the rest: each comes out
// as built alone, after the load, would.
TEST_F(ShippedScenesCopy, ThreadedLiveLoadBuildsEachLevelsLandAsBuiltAloneWould) {
  engine::SceneObject root(world.engine(), "");
  engine::SceneLoader(world.engine()).build(world.sceneFile("HolderBus"), root, true);
  const engine::SceneObject* levels = root.find("Levels");
  ASSERT_NE(levels, nullptr);
  int routes = 0;
  for (const auto& level : levels->children()) {
    for (const auto& child : level->children()) {
      if (!child->route) continue;
      ++routes;
      const engine::Route& route = *child->route;
      const engine::HeightField alone = engine::buildTerrain(route);
      EXPECT_EQ(route.terrain.columns, alone.columns) << level->name();
      EXPECT_EQ(route.terrain.heights, alone.heights) << level->name();
      const engine::RoadMesh mesh = engine::buildRoadMesh(route);
      EXPECT_EQ(route.mesh.indices, mesh.indices) << level->name();
      ASSERT_EQ(route.mesh.positions.size(), mesh.positions.size()) << level->name();
      for (std::size_t i = 0; i < mesh.positions.size(); i += 97) {
        EXPECT_EQ(route.mesh.positions[i].y, mesh.positions[i].y) << level->name() << " vertex " << i;
      }
    }
  }
  EXPECT_EQ(routes, 5);
}

}  // namespace
