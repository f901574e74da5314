// A scene change as the player waits for it, in the game's own setup (every module of the game, the
// physics among them): from the request to the end of the new scene's first frame, the old scene's
// teardown included. The request comes between two frames, as a tap does; the frame that ends with
// the switch and the new scene's first frame are both timed. Medians of many changes (median_ms), with
// the first change of the run apart (first_ms: it also makes what the renderer keeps across scenes,
// meshes and textures), and the median of the new scene's frames once it is in (frame_ms), which two
// of the change's time are anyway. A second variant (Drawn) draws every frame offscreen on the
// software rasterizer at 1280 x 720 through the game's window, each waited for to its last pixel, so
// the window's reaction to the new scene counts too. The scene file's size and the objects it makes
// are counters, and the main thread's processor time of a change (cpu_ms, a median too).
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "host/WindowModule.h"
#include "tests/support/TempFolder.h"
#include "window/GameWindow.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kChanges = 25;
// Frames the scene left behind runs before the change is asked for: whatever its start does is done.
constexpr int kSettleFrames = 10;

double millis(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The main thread's own processor time: on a machine shared with other work it moves far less than
// the wall clock does (the rasterizer's threads are not in it).
double threadMillis() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::size_t countObjects(const engine::SceneObject& object) {
  std::size_t n = 0;
  for (const auto& child : object.children()) n += 1 + countObjects(*child);
  return n;
}

// The game, started and in its menu, with or without its window drawing offscreen.
class Game {
 public:
  explicit Game(bool drawn) : host_(bench::gameSettings(data_.path()), host::gameModules()) {
    host_.start();
    if (drawn) {
      // The game's own window, as a run without a display opens it: offscreen, 1280 x 720.
      host::WindowModule& module = *host_.module<host::WindowModule>();
      std::string problem;
      if (!module.open(host::WindowModule::Kind::Offscreen, problem)) throw std::runtime_error(problem);
      window_ = module.window();
    }
    enter("Menu");
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  engine::Engine& engine() { return host_.engine(); }

  // One frame of the game loop: the player's input, the game, the picture to its last pixel.
  void frame() {
    if (window_) window_->handleEvents(engine());
    host_.runFrame();
    if (engine().failed()) throw std::runtime_error("a scene failed to load");
    if (window_) {
      window_->show(engine());
      glFinish();
    }
  }

  // Asks for the scene between frames and runs the frames to the end of its first one.
  void change(const std::string& scene) {
    if (!engine().scenes().load(scene)) throw std::runtime_error("no scene " + scene);
    frame();  // ends with the switch
    if (engine().scenes().activeSceneName() != scene) throw std::runtime_error(scene + " did not load");
    frame();  // the new scene's first frame: its starts
  }

  void enter(const std::string& scene) {
    change(scene);
    for (int i = 0; i < kSettleFrames; ++i) frame();
  }

 private:
  testsupport::TempFolder data_{"sceneloadbench"};
  host::GameHost host_;
  window::GameWindow* window_ = nullptr;  // the window module's
};

void sceneLoad(benchmark::State& state, const std::string& scene, const std::string& from, bool drawn) {
  std::vector<double> times, cpu, frames;
  double first = 0;
  std::size_t objects = 0;
  try {
    Game game(drawn);
    for (auto _ : state) {
      for (int i = 0; i < kChanges; ++i) {
        game.enter(from);
        const auto start = Clock::now();
        const double cpuStart = threadMillis();
        game.change(scene);
        const double ms = millis(Clock::now() - start);
        const double cpuMs = threadMillis() - cpuStart;
        if (i == 0) {
          first = ms;
          objects = countObjects(game.engine().scenes().sceneRoot());
        } else {
          times.push_back(ms);
          cpu.push_back(cpuMs);
        }
        // The scene's frames once it is in, for comparison: the change costs two of them anyway.
        for (int f = 0; f < kSettleFrames; ++f) {
          const auto at = Clock::now();
          game.frame();
          frames.push_back(millis(Clock::now() - at));
        }
      }
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  state.counters["median_ms"] = bench::median(times);
  state.counters["min_ms"] = *std::min_element(times.begin(), times.end());
  state.counters["cpu_ms"] = bench::median(cpu);
  state.counters["first_ms"] = first;
  state.counters["frame_ms"] = bench::median(frames);
  state.counters["objects"] = static_cast<double>(objects);
  const fs::path file = fs::path(BUSGAME_SOURCE_DIR) / "scenes" / (scene + ".json");
  state.counters["file_kb"] = static_cast<double>(fs::file_size(file)) / 1024.0;
}

void BM_SceneLoad(benchmark::State& state, const char* scene, const char* from) {
  sceneLoad(state, scene, from, false);
}
void BM_SceneLoadDrawn(benchmark::State& state, const char* scene, const char* from) {
  sceneLoad(state, scene, from, true);
}

// Into each route scene from the menu, into the menu from a route scene, and a route scene again
// from itself (a level restarted, or the next one chosen: the heaviest change, 7,500 to 10,000 objects
// torn down and as many built).
#define SCENE_LOADS(bench)                                                                                \
  BENCHMARK_CAPTURE(bench, HolderBus, "HolderBus", "Menu")->Iterations(1)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(bench, HolderBusSnow, "HolderBusSnow", "Menu")                                        \
      ->Iterations(1)                                                                                     \
      ->Unit(benchmark::kMillisecond);                                                                    \
  BENCHMARK_CAPTURE(bench, Menu, "Menu", "HolderBus")->Iterations(1)->Unit(benchmark::kMillisecond);      \
  BENCHMARK_CAPTURE(bench, HolderBusRestart, "HolderBus", "HolderBus")                                    \
      ->Iterations(1)                                                                                     \
      ->Unit(benchmark::kMillisecond);                                                                    \
  BENCHMARK_CAPTURE(bench, HolderBusSnowRestart, "HolderBusSnow", "HolderBusSnow")                        \
      ->Iterations(1)                                                                                     \
      ->Unit(benchmark::kMillisecond)
SCENE_LOADS(BM_SceneLoad);
SCENE_LOADS(BM_SceneLoadDrawn);

}  // namespace
