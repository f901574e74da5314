// A scene file's bytes, built as the start-up check builds every scene: on a scratch root, with the
// game's classes registered, shared assets left alone. Bad data must come back as a SceneDataError;
// anything else that escapes, and any fault on the way, is a finding. A few fixed prefabs lie beside
// the scene (the seeds named prefab-* instance them), so instances, their overrides and their paths
// are fuzzed too; the scene file itself may be named as a prefab, and is refused as one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneDataError.h"
#include "engine/SceneLoader.h"
#include "engine/SceneObject.h"
#include "game/GameClasses.h"
#include "game/shell/SceneList.h"
#include "tests/support/TempFolder.h"

namespace {

// A lamp, and a stop that holds two lamps (one with its fields set) and a pole.
constexpr std::string_view kLamp = R"({"object": {"name": "Lamp", "position": [0, 3, 0],
  "visual": {"shape": "cylinder", "size": [0.2, 3, 0.2], "color": "#ffeeaa", "taper": 0.4},
  "components": [{"class": "FillTween", "fields": {"duration": 0.5}}],
  "children": [{"name": "Bulb", "visual": {"shape": "sphere", "size": [0.4, 0.4, 0.4]}}]}})";
constexpr std::string_view kStop = R"({"object": {"name": "Stop", "tag": "Stop", "children": [
  {"name": "Pole", "body": {"shape": "box", "size": [0.2, 2, 0.2], "mass": 0}},
  {"instance": "prefabs/Lamp.json", "name": "Left", "position": [-1, 3, 0]},
  {"instance": "prefabs/Lamp.json", "name": "Right", "position": [1, 3, 0],
   "set": {"": {"FillTween": {"duration": 2}}}}]}})";

struct World {
  World() : folder(testsupport::TempFolder::inMemory("fuzz-scene_loader")) {
    std::filesystem::create_directories(folder.path() / "assets" / "scenes" / "prefabs");
    testsupport::TempFolder::write(folder.path() / "assets" / "scenes" / "prefabs" / "Lamp.json", kLamp);
    testsupport::TempFolder::write(folder.path() / "assets" / "scenes" / "prefabs" / "Stop.json", kStop);
    std::filesystem::create_directories(folder.path() / "data");
    log.setStderr(false);
    game::registerGameClasses(registry);
    engine = std::make_unique<engine::Engine>(
        registry, log,
        engine::EngineSettings{folder.path() / "assets", folder.path() / "data", game::sceneList()});
  }

  testsupport::TempFolder folder;
  engine::Log log;
  engine::ClassRegistry registry;
  std::unique_ptr<engine::Engine> engine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  const std::filesystem::path file = world.folder.path() / "assets" / "scenes" / "Fuzz.json";
  testsupport::TempFolder::write(file, std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    engine::SceneObject scratch(*world.engine, "");
    engine::SceneLoader(*world.engine).build(file, scratch, false);
  } catch (const engine::SceneDataError&) {
    // The loader said what is wrong: the expected end for most inputs.
  }
  // The log keeps every line; an input's lines are of no use to the next.
  world.log.clear();
  return 0;
}
