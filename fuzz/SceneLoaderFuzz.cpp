// A scene file's bytes, built as the start-up check builds every scene: on a scratch root, with the
// game's classes registered, shared assets left alone. Bad data must come back as a SceneDataError;
// anything else that escapes, and any fault on the way, is a finding. A few fixed prefabs lie beside
// the scene (the seeds named prefab-* instance them), so instances, their overrides and their paths
// are fuzzed too; the scene file itself may be named as a prefab, and is refused as one.
//
// What the check accepts is then loaded for real in an engine of its own with the physics world
// listening, and run for a third of a second with the gas held, the wheel turned and the driver's
// stick pushed: bodies fall and collide, joints hold, a bus drives, a walker walks, volumes report,
// cameras fly. After that run every object's position, rotation and body velocity must be finite; the
// first that is not is named and the run aborts, a finding like any fault. The components are left
// out of that run (the game's own would need the SDKs and play a whole game): the physics blocks
// are the built-in parts, not components, and the fixed prefabs keep theirs.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneDataError.h"
#include "engine/SceneLoader.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "game/GameClasses.h"
#include "game/shell/SceneList.h"
#include "physics/PhysicsWorld.h"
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

// Frames of the physics run: the first moves no clock, each other is one physics step.
constexpr int kFrames = 21;

struct World {
  World() : folder(testsupport::TempFolder::inMemory("fuzz-scene_loader")) {
    std::filesystem::create_directories(assets() / "scenes" / "prefabs");
    testsupport::TempFolder::write(assets() / "scenes" / "prefabs" / "Lamp.json", kLamp);
    testsupport::TempFolder::write(assets() / "scenes" / "prefabs" / "Stop.json", kStop);
    std::filesystem::create_directories(folder.path() / "data");
    std::filesystem::create_directories(folder.path() / "run-data");
    log.setStderr(false);
    game::registerGameClasses(registry);
    engine = std::make_unique<engine::Engine>(
        registry, log, engine::EngineSettings{assets(), folder.path() / "data", game::sceneList()});
  }
  std::filesystem::path assets() const { return folder.path() / "assets"; }

  testsupport::TempFolder folder;
  engine::Log log;
  engine::ClassRegistry registry;
  std::unique_ptr<engine::Engine> engine;
};

using nlohmann::json;

// The scene without its own components and the button calls that name them.
void leaveOutComponents(json& entry) {
  if (!entry.is_object()) return;
  entry.erase("components");
  if (auto ui = entry.find("ui"); ui != entry.end() && ui->is_object()) {
    for (const char* calls : {"onClick", "onPress", "onRelease"}) ui->erase(calls);
  }
  if (auto children = entry.find("children"); children != entry.end() && children->is_array()) {
    for (json& child : *children) leaveOutComponents(child);
  }
}

bool finite(engine::Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Aborts naming the first object under `object` whose pose or velocity is not finite.
void checkFinite(const engine::SceneObject& object, int steps) {
  const char* what = !finite(object.position())                      ? "position"
                     : !finite(object.rotation())                    ? "rotation"
                     : object.body && !finite(object.body->velocity) ? "velocity"
                                                                     : nullptr;
  if (what) {
    const engine::Vec3 p = object.position();
    std::fprintf(stderr,
                 "scene_loader: the %s of \"%s\" is not finite after %d physics steps (at %g, %g, %g)\n",
                 what, object.path().c_str(), steps, p.x, p.y, p.z);
    std::abort();
  }
  for (const auto& child : object.children()) checkFinite(*child, steps);
}

void runPhysics(World& world, std::string_view bytes) {
  json scene = json::parse(bytes, nullptr, false);
  if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) return;
  for (json& entry : scene["objects"]) leaveOutComponents(entry);
  const std::filesystem::path file = world.assets() / "scenes" / "Run.json";
  testsupport::TempFolder::write(file, scene.dump());

  engine::Log log;
  log.setStderr(false);
  engine::Engine live(
      world.registry, log,
      engine::EngineSettings{world.assets(), world.folder.path() / "run-data", {{"Run", "Run.json"}}});
  physics::PhysicsWorld physics(live);
  physics.attach();
  try {
    live.start();
  } catch (const engine::SceneDataError&) {
    // Without its components the scene may no longer hold together (an override of a class it no
    // longer has): nothing to run.
    physics.detach();
    return;
  }
  for (int frame = 0; frame < kFrames && !live.failed(); ++frame) {
    engine::Input& input = live.input();
    input.driving().gas = frame < kFrames / 2;
    input.driving().brake = frame >= kFrames / 2;
    input.driving().right = frame % 4 < 2;
    input.joystick() = {0.7f, 1.0f};
    live.runFrame();
  }
  checkFinite(live.scenes().sceneRoot(), static_cast<int>(physics.steps()));
  checkFinite(live.scenes().keptRoot(), static_cast<int>(physics.steps()));
  physics.detach();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  const std::filesystem::path file = world.assets() / "scenes" / "Fuzz.json";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  testsupport::TempFolder::write(file, bytes);
  bool loaded = false;
  try {
    engine::SceneObject scratch(*world.engine, "");
    engine::SceneLoader(*world.engine).build(file, scratch, false);
    loaded = true;
  } catch (const engine::SceneDataError&) {
    // The loader said what is wrong: the expected end for most inputs.
  }
  if (loaded) runPhysics(world, bytes);
  // The log keeps every line; an input's lines are of no use to the next.
  world.log.clear();
  return 0;
}
