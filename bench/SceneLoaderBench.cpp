// What building a scene from its file costs, its scenery placed as prefab instances (one short entry
// each) or written out in full: the same tree either way, as big as a route scene's scenery. And a
// scene of five route levels as the game's are made (winding roads 0.6 to 2.5 km long over hills, two
// bridges, trees set on the ground), built for play: its land and road meshes too.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// Five levels, each a road winding left and right but always onward (so it never meets itself), rising
// and falling, a level longer and hillier than the one before; levels 1 and 2 bridge a river where the
// road runs straight on; trees stand on the ground either side.
constexpr int kRouteLevels = 5;
constexpr int kTreesPerLevel = 400;

std::string routes() {
  std::string out = R"({"objects": [{"name": "Levels", "children": [)";
  for (int k = 0; k < kRouteLevels; ++k) {
    const double length = 600 + 475 * k, step = 2;
    std::string road;
    double x = 0, z = 0, heading = 0;
    const char* surfaces[] = {"asphalt", "gravel", "dirt"};
    std::vector<std::array<double, 3>> centre;
    for (double s = 0; s <= length; s += step) {
      heading = 1.2 * std::sin(s / 120 + k);
      const double y = (5 + 10 * k) * std::sin(s / 250);
      const char* surface = k < 2 ? "asphalt" : surfaces[static_cast<int>(s / 300) % 3];
      road += (s > 0 ? ",\n" : "") + std::string("[") + std::to_string(x) + ", " + std::to_string(y) + ", " +
              std::to_string(z) + ", 7, " + std::to_string(3 * std::cos(s / 120 + k)) + ", \"" + surface +
              "\"]";
      centre.push_back({x, y, z});
      x += step * std::sin(heading);
      z += step * std::cos(heading);
    }
    std::string rivers;
    if (k == 1 || k == 2) {
      // Where the road heads straight along +z: s / 120 + k a whole turn of pi.
      const double at = (3 * 3.14159265358979 - k) * 120;
      const double y = centre[static_cast<std::size_t>(at / step)][1];
      rivers = R"(, "rivers": [{"at": )" + std::to_string(at) + R"(, "width": 20, "bed": )" +
               std::to_string(y - 8) + R"(, "water": )" + std::to_string(y - 6) +
               R"(, "bridge": true, "gap": [)" + std::to_string(at - 12) + ", " + std::to_string(at + 12) +
               "]}]";
    }
    out += std::string(k ? ",\n" : "") + R"({"name": "Level)" + std::to_string(k) + R"(", "active": )" +
           (k == 0 ? "true" : "false") + R"(, "children": [{"name": "Route", "route": {"road": [)" + road +
           "]" + rivers + R"(, "terrain": {"seed": )" + std::to_string(k + 1) + R"(, "relief": )" +
           std::to_string(25 + 20 * k) + R"(, "scale": 400, "margin": 300, "cell": 4, "look": "grass"}}})";
    for (int t = 0; t < kTreesPerLevel; ++t) {
      const auto& c = centre[static_cast<std::size_t>(t) * (centre.size() - 1) / kTreesPerLevel];
      out += R"(,
{"instance": "prefabs/Tree.json", "name": "Tree)" +
             std::to_string(t) + R"(", "onGround": true, "position": [)" +
             std::to_string(c[0] + (t % 2 ? 15 : -15)) + ", 0, " + std::to_string(c[2]) + "]}";
    }
    out += "]}";
  }
  return out + "]}]}";
}

class LoaderWorld {
 public:
  LoaderWorld() {
    fs::create_directories(scenes() / "prefabs");
    std::ofstream(scenes() / "prefabs" / "Tree.json") << R"({"object": )" << kTreeObject << "}";
    std::ofstream(scenes() / "Instances.json") << instances();
    std::ofstream(scenes() / "WrittenOut.json") << writtenOut();
    std::ofstream(scenes() / "Routes.json") << routes();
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

// The route levels built for play: read, their land and meshes built (the levels side by side), the
// trees set on it. The land's cells and the meshes' triangles of all five are counters.
void BM_SceneLoadRoutes(benchmark::State& state) {
  LoaderWorld world;
  const fs::path path = world.scenes() / "Routes.json";
  double cells = 0, triangles = 0;
  for (auto _ : state) {
    auto root = std::make_unique<engine::SceneObject>(world.engine(), "");
    engine::SceneLoader(world.engine()).build(path, *root, true);
    state.PauseTiming();
    cells = triangles = 0;
    for (const auto& level : root->find("Levels")->children()) {
      const engine::Route& route = *level->findChild("Route")->route;
      cells += static_cast<double>(route.terrain.heights.size());
      triangles += static_cast<double>(route.mesh.indices.size() / 3);
    }
    root.reset();
    state.ResumeTiming();
  }
  state.counters["terrain_cells"] = cells;
  state.counters["road_triangles"] = triangles;
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(path));
}
BENCHMARK(BM_SceneLoadRoutes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
