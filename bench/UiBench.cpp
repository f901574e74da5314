// What the window's UI pass adds to a frame of a route level: laying out the scene's UI and deciding
// which driving controls show (both walk the scene every frame), and painting the sprite atlas once
// at start.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "bench/BenchGame.h"
#include "engine/Engine.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "tests/support/TempFolder.h"
#include "window/input/TouchControls.h"
#include "window/ui/SpriteAtlas.h"

namespace {

namespace fs = std::filesystem;

// The game on the shipped scenes, in the first city level with the bus free.
class RouteLevel {
 public:
  RouteLevel() {
    host_ = std::make_unique<host::GameHost>(bench::gameSettings(folder_.path()), host::gameModules());
    host_->start();
    host_->engine().scenes().load(2);
    host_->runFrame();
    host_->runFrame();
    // Past the intro and the instruction, then aboard.
    for (auto [className, operation] :
         {std::pair{"Holder", "dely1"}, std::pair{"Holder", "okay"}, std::pair{"PlayerTrigger", "Door"}}) {
      const auto found = host_->engine().components(className);
      if (found.size() != 1) throw std::runtime_error("no route level");
      host_->engine().runOperation(*found.front(), operation);
      host_->runFrame();
    }
  }
  ~RouteLevel() { host_.reset(); }
  engine::Engine& engine() { return host_->engine(); }

 private:
  testsupport::TempFolder folder_{"uibench"};
  std::unique_ptr<host::GameHost> host_;
};

void BM_UiLayoutAndControlsOfARouteLevel(benchmark::State& state) {
  RouteLevel level;
  const window::UiLayout screen(2400, 1080);
  const window::ControlsLayout layout;
  const auto shown = screen.layout(level.engine().scenes());
  if (window::TouchControls::modeFor(level.engine().scenes(), level.engine().run(), layout, shown,
                                     screen.screen()) != window::ControlsMode::Buttons) {
    state.SkipWithError("the bus is not being driven");
    return;
  }
  state.counters["elements"] = static_cast<double>(shown.size());
  for (auto _ : state) {
    const auto placed = screen.layout(level.engine().scenes());
    const window::ControlsMode mode = window::TouchControls::modeFor(
        level.engine().scenes(), level.engine().run(), layout, placed, screen.screen());
    benchmark::DoNotOptimize(mode);
    benchmark::DoNotOptimize(placed.data());
  }
}
BENCHMARK(BM_UiLayoutAndControlsOfARouteLevel)->Unit(benchmark::kMicrosecond);

void BM_PaintSpriteAtlas(benchmark::State& state) {
  for (auto _ : state) {
    window::SpriteAtlas atlas;
    benchmark::DoNotOptimize(atlas.pixels().data());
  }
}
BENCHMARK(BM_PaintSpriteAtlas)->Unit(benchmark::kMillisecond);

}  // namespace
