// The flag material of the garage and of the test-drive yard is checked against the scene's own
// materials when the scene is read: a name the scene does not declare is refused at its field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/SceneDataError.h"
#include "engine/SceneLoader.h"
#include "tests/unit/TestWorld.h"

namespace {

using nlohmann::json;

json readScene(const std::string& name) {
  std::ifstream in(std::string(BUSGAME_SOURCE_DIR) + "/scenes/" + name + ".json");
  EXPECT_TRUE(in.good()) << name;
  return json::parse(in);
}

// The JSON pointer of field `field` of the one component of `cls`, wherever its object sits.
std::optional<std::string> fieldPointer(const json& objects, const std::string& at, const std::string& cls,
                                        const std::string& field) {
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const json& object = objects[i];
    const std::string here = at + "/" + std::to_string(i);
    if (auto it = object.find("components"); it != object.end()) {
      for (std::size_t c = 0; c < it->size(); ++c) {
        if ((*it)[c].at("class") == cls)
          return here + "/components/" + std::to_string(c) + "/fields/" + field;
      }
    }
    if (auto it = object.find("children"); it != object.end()) {
      if (auto found = fieldPointer(*it, here + "/children", cls, field)) return found;
    }
  }
  return std::nullopt;
}

TEST(MenuMaterialField, AFlagMaterialTheSceneDoesNotDeclareIsRefusedAtItsField) {
  const struct {
    const char* scene;
    const char* cls;
  } cases[] = {{"Menu", "MenuController"}, {"GamePlay", "TestDriveBus"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    json data = readScene(c.scene);
    const auto pointer = fieldPointer(data.at("objects"), "/objects", c.cls, "FlagM");
    ASSERT_TRUE(pointer);

    testworld::TestWorld world(testworld::gameScenes({{"Good", data}}));
    // The scene's instances name prefabs under the scenes folder.
    std::filesystem::copy(std::string(BUSGAME_SOURCE_DIR) + "/scenes/prefabs",
                          world.folder().assets() / "scenes" / "prefabs",
                          std::filesystem::copy_options::recursive);
    engine::SceneObject good(world.engine(), "");
    EXPECT_NO_THROW(engine::SceneLoader(world.engine()).build(world.sceneFile("Good"), good, false));

    data[json::json_pointer(*pointer)] = "NoSuchFlag";
    world.writeScene("Bad", data);
    engine::SceneObject bad(world.engine(), "");
    try {
      engine::SceneLoader(world.engine()).build(world.sceneFile("Bad"), bad, false);
      ADD_FAILURE() << "accepted";
    } catch (const engine::SceneDataError& e) {
      EXPECT_EQ(e.file(), world.sceneFile("Bad").string());
      EXPECT_EQ(e.where(), *pointer);
      EXPECT_NE(e.reason().find("no material \"NoSuchFlag\""), std::string::npos) << e.reason();
    }
  }
}

}  // namespace
