// Every shipped scene (the hand-kept boot scene and what the generator writes) stays inside the
// ranges scene data is held to, with the shipped settings; and the hostile values that once turned a
// level's bridge, and the bus on it, to NaN are refused in that same level, naming the plank.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/SceneDataError.h"
#include "engine/SceneLoader.h"
#include "host/GameHost.h"
#include "tests/support/TempFolder.h"
#include "tests/unit/TestWorld.h"

namespace {

using nlohmann::json;

TEST(ShippedScenes, EverySceneLoadsWithTheShippedSettings) {
  testsupport::TempFolder data("shipped-scenes");
  host::GameHostSettings settings = host::GameHostSettings::forGame();
  settings.assets = BUSGAME_SOURCE_DIR;
  settings.dataDir = data.path();
  settings.logToStderr = false;
  host::GameHost host(std::move(settings), {});
  try {
    host.loadFieldSettings();
    host.checkScenes();
  } catch (const engine::SceneDataError& e) {
    FAIL() << e.what();
  }
}

// The JSON pointer of the object at scene path `path` ("Levels/Level2/Bridge/Segment0").
std::optional<std::string> objectPointer(const json& objects, const std::string& at, std::string_view path) {
  const std::size_t slash = path.find('/');
  const std::string_view name = path.substr(0, slash);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].value("name", "") != name) continue;
    const std::string here = at + "/" + std::to_string(i);
    if (slash == std::string_view::npos) return here;
    if (!objects[i].contains("children")) return std::nullopt;
    return objectPointer(objects[i]["children"], here + "/children", path.substr(slash + 1));
  }
  return std::nullopt;
}

TEST(ShippedScenes, AHostilePlankOfALevelBridgeIsRefusedNamingIt) {
  std::ifstream in(std::string(BUSGAME_SOURCE_DIR) + "/scenes/HolderBus.json");
  const json shipped = json::parse(in);
  const std::string plank = "Levels/Level2/Bridge/Segment0";
  const auto pointer = objectPointer(shipped.at("objects"), "/objects", plank);
  ASSERT_TRUE(pointer) << plank;

  const struct {
    const char* value;  // under the plank
    double hostile;
    const char* rule;
  } cases[] = {
      {"/position/1", 1e30, "position of \"Levels/Level2/Bridge/Segment0\" is from -100000 to 100000 m"},
      {"/body/joints/0/anchor/2", -1e30,
       "anchor of \"Levels/Level2/Bridge/Segment0\" is from -100000 to 100000 m"},
      {"/body/mass", 1e30, "mass of \"Levels/Level2/Bridge/Segment0\" is 0, or from 0.1 to 100000 kg"},
  };
  testworld::TestWorld world(testworld::gameScenes({}));
  std::filesystem::copy(std::string(BUSGAME_SOURCE_DIR) + "/scenes/prefabs",
                        world.folder().assets() / "scenes" / "prefabs",
                        std::filesystem::copy_options::recursive);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    json data = shipped;
    const std::string at = *pointer + c.value;
    data[json::json_pointer(at)] = c.hostile;
    world.writeScene("Level", data);
    engine::SceneObject scratch(world.engine(), "");
    try {
      engine::SceneLoader(world.engine()).build(world.sceneFile("Level"), scratch, false);
      ADD_FAILURE() << "accepted";
    } catch (const engine::SceneDataError& e) {
      EXPECT_EQ(e.file(), world.sceneFile("Level").string());
      EXPECT_EQ(e.where(), at);
      EXPECT_NE(e.reason().find(c.rule), std::string::npos) << e.reason();
    }
  }
}

}  // namespace
