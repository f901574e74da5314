// A scene file's bytes, built as the start-up check builds every scene: on a scratch root, with the
// game's classes registered, shared assets left alone. Bad data must come back as a SceneDataError;
// anything else that escapes, and any fault on the way, is a finding.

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
#include "fuzz/ScratchFolder.h"
#include "game/GameClasses.h"
#include "game/shell/SceneList.h"

namespace {

struct World {
  World() : folder("scene_loader") {
    std::filesystem::create_directories(folder.root() / "assets" / "scenes");
    std::filesystem::create_directories(folder.root() / "data");
    log.setStderr(false);
    game::registerGameClasses(registry);
    engine = std::make_unique<engine::Engine>(
        registry, log,
        engine::EngineSettings{folder.root() / "assets", folder.root() / "data", game::sceneList()});
  }

  fuzz::ScratchFolder folder;
  engine::Log log;
  engine::ClassRegistry registry;
  std::unique_ptr<engine::Engine> engine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  const std::filesystem::path file = world.folder.root() / "assets" / "scenes" / "Fuzz.json";
  fuzz::ScratchFolder::write(file, std::string_view(reinterpret_cast<const char*>(data), size));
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
