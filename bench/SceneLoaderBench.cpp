// What building a scene from its file costs, its scenery placed as prefab instances (one short entry
// each) or written out in full: the same tree either way, as big as a route scene's scenery.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/SceneObject.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class Sway : public engine::Component {
 public:
  float speed = 1;
  std::string label;
  static void bind(engine::Binder<Sway>& b) { b.field("speed", &Sway::speed).field("label", &Sway::label); }
};

constexpr int kInstances = 3000;
constexpr int kSetEvery = 10;  // every tenth tree has its own sway

// A tree: trunk, crown and a shadow, four objects.
const char* kTreeObject = R"({"name": "Tree", "tag": "Scenery", "components": [{"class": "Sway",
    "fields": {"speed": 1, "label": "tree"}}], "children": [
  {"name": "Trunk", "visual": {"shape": "cylinder", "size": [0.4, 2, 0.4], "color": "#6b4a2b"}},
  {"name": "Crown", "position": [0, 2.5, 0], "visual": {"shape": "cylinder", "size": [2, 3, 2],
   "color": "#2f7a32", "taper": 1, "detail": 1}},
  {"name": "Shadow", "visual": {"shape": "plane", "size": [2, 0, 2], "color": "#00000040", "detail": 2}}]})";

std::string position(int i) {
  return "[" + std::to_string(i % 97 * 3) + ", 0, " + std::to_string(i / 97 * 4) + "]";
}

std::string instances() {
  std::string out = R"({"objects": [)";
  for (int i = 0; i < kInstances; ++i) {
    out += std::string(i ? ",\n" : "") + R"({"instance": "prefabs/Tree.json", "name": "Tree)" +
           std::to_string(i) + R"(", "position": )" + position(i) +
           (i % kSetEvery == 0 ? R"(, "set": {"": {"Sway": {"speed": 2}}})" : "") + "}";
  }
  return out + "]}";
}

std::string writtenOut() {
  std::string out = R"({"objects": [)";
  std::string tree = kTreeObject;
  const std::string head = R"({"name": "Tree", "tag": "Scenery", "components": [{"class": "Sway",
    "fields": {"speed": 1,)";
  for (int i = 0; i < kInstances; ++i) {
    std::string copy = tree;
    copy.replace(0, head.size(),
                 R"({"name": "Tree)" + std::to_string(i) + R"(", "position": )" + position(i) +
                     R"(, "tag": "Scenery", "components": [{"class": "Sway", "fields": {"speed": )" +
                     (i % kSetEvery == 0 ? "2" : "1") + ",");
    out += (i ? ",\n" : "") + copy;
  }
  return out + "]}";
}

class LoaderWorld {
 public:
  LoaderWorld() {
    fs::create_directories(scenes() / "prefabs");
    std::ofstream(scenes() / "prefabs" / "Tree.json") << R"({"object": )" << kTreeObject << "}";
    std::ofstream(scenes() / "Instances.json") << instances();
    std::ofstream(scenes() / "WrittenOut.json") << writtenOut();
    registry_.add<Sway>("Sway");
    log_.setStderr(false);
    engine_ = std::make_unique<engine::Engine>(
        registry_, log_,
        engine::EngineSettings{folder_ / "assets", folder_ / "data", {{"Instances", "Instances.json"}}});
  }
  ~LoaderWorld() { engine_.reset(); }
  LoaderWorld(const LoaderWorld&) = delete;
  LoaderWorld& operator=(const LoaderWorld&) = delete;

  fs::path scenes() const { return folder_ / "assets" / "scenes"; }
  engine::Engine& engine() { return *engine_; }

 private:
  testsupport::TempFolder folder_{"loaderbench"};
  engine::ClassRegistry registry_;
  engine::Log log_;
  std::unique_ptr<engine::Engine> engine_;
};

std::size_t countObjects(const engine::SceneObject& o) {
  std::size_t n = 1;
  for (const auto& child : o.children()) n += countObjects(*child);
  return n;
}

// Reading, parsing and building the tree; the tree is taken down outside the timing.
void buildScene(benchmark::State& state, const char* file) {
  LoaderWorld world;
  const fs::path path = world.scenes() / file;
  std::size_t objects = 0;
  for (auto _ : state) {
    auto root = std::make_unique<engine::SceneObject>(world.engine(), "");
    engine::SceneLoader(world.engine()).build(path, *root, false);
    state.PauseTiming();
    objects = countObjects(*root) - 1;
    root.reset();
    state.ResumeTiming();
  }
  if (objects != kInstances * 4) state.SkipWithError("the tree is not the scenery");
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(path));
}

void BM_SceneLoadScenery_Instances(benchmark::State& state) {
  buildScene(state, "Instances.json");
}
BENCHMARK(BM_SceneLoadScenery_Instances)->Unit(benchmark::kMillisecond);

void BM_SceneLoadScenery_WrittenOut(benchmark::State& state) {
  buildScene(state, "WrittenOut.json");
}
BENCHMARK(BM_SceneLoadScenery_WrittenOut)->Unit(benchmark::kMillisecond);

}  // namespace
