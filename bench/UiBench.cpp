// What the window's UI pass adds to a frame of a route level: laying out the scene's UI and deciding
// which driving controls show (both walk the scene every frame), laying out the minimap of a long
// winding road (every frame), and painting the sprite atlas once at start.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "bench/BenchGame.h"
#include "engine/Engine.h"
#include "engine/Route.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "tests/support/TempFolder.h"
#include "window/input/TouchControls.h"
#include "window/rendering/Minimap.h"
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

// A 2.5 km road winding through bends and back (the longest level's length), sampled every 2 m, with
// a town's worth of side roads, seen 260 m across on a 200 px map from its middle.
void BM_MinimapOfALongWindingRoad(benchmark::State& state) {
  engine::Route route;
  engine::Vec3 at{0, 0, 0};
  float heading = 0, along = 0;
  for (int i = 0; i <= 1250; ++i) {
    engine::RoadPoint p;
    p.centre = at;
    p.distance = along;
    route.road.push_back(p);
    heading += 0.02f * std::sin(static_cast<float>(i) * 0.01f);
    at = {at.x + 2 * std::sin(heading), 0, at.z + 2 * std::cos(heading)};
    along += 2;
  }
  for (int k = 0; k < 8; ++k) {
    route.sideRoads.emplace_back();
    const engine::Vec3 from = route.road[static_cast<std::size_t>(40 + 20 * k)].centre;
    for (int i = 0; i <= 60; ++i) {
      engine::RoadPoint p;
      p.centre = {from.x + 2.0f * static_cast<float>(i), 0, from.z};
      p.distance = 2.0f * static_cast<float>(i);
      route.sideRoads.back().push_back(p);
    }
  }
  const engine::Vec3 bus = route.road[200].centre, stop = route.road[300].centre;
  std::size_t pieces = 0;
  for (auto _ : state) {
    const window::MinimapPlan plan =
        window::Minimap::plan(&route, bus, {0, 0, 1}, stop, 260, window::ScreenRect{0, 0, 200, 200});
    pieces = plan.road.size() + plan.way.size() + plan.sideRoads.size();
    benchmark::DoNotOptimize(plan.road.data());
  }
  state.counters["lines"] = static_cast<double>(pieces);
}
BENCHMARK(BM_MinimapOfALongWindingRoad)->Unit(benchmark::kMicrosecond);

void BM_PaintSpriteAtlas(benchmark::State& state) {
  for (auto _ : state) {
    window::SpriteAtlas atlas;
    benchmark::DoNotOptimize(atlas.pixels().data());
  }
}
BENCHMARK(BM_PaintSpriteAtlas)->Unit(benchmark::kMillisecond);

}  // namespace
