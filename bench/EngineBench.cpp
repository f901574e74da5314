// The frame loop's own cost: one frame of a scene the size of a route level, and one DelayedCall from
// scheduling to firing. The game's components do more per frame; this is what the engine adds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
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
#include "engine/Scheduler.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A trivial per-frame component; "Tick" is what its DelayedCalls run.
class Ticker : public engine::Component {
 public:
  std::int64_t frames = 0;
  std::int64_t ticks = 0;
  double rearm = 0;  // when set, every tick schedules the next one this far ahead

  static void bind(engine::Binder<Ticker>& b) { b.op("Tick", &Ticker::Tick); }
  void onFrame() override { ++frames; }
  void Tick() {
    ++ticks;
    if (rearm > 0) invoke<&Ticker::Tick>(rearm);
  }
};

constexpr int kGroups = 20;
constexpr int kChildrenPerGroup = 49;  // 20 groups + 980 children = 1,000 objects
constexpr int kTickerEvery = 5;        // 200 of them carry a Ticker
constexpr int kPendingCalls = 1000;

// An engine on a temporary assets folder holding one scene of `kGroups` groups of objects.
class BenchWorld {
 public:
  BenchWorld() {
    fs::create_directories(folder_ / "assets" / "scenes");
    std::ofstream(folder_ / "assets" / "scenes" / "Level.json") << levelScene();
    registry_.add<Ticker>("Ticker");
    log_.setStderr(false);
    engine_ = std::make_unique<engine::Engine>(
        registry_, log_,
        engine::EngineSettings{folder_ / "assets", folder_ / "data", {{"Level", "Level.json"}}});
    engine_->start();
    engine_->runFrame();
    for (engine::Component* c : engine_->components("Ticker")) tickers_.push_back(static_cast<Ticker*>(c));
  }
  ~BenchWorld() { engine_.reset(); }
  BenchWorld(const BenchWorld&) = delete;
  BenchWorld& operator=(const BenchWorld&) = delete;

  engine::Engine& engine() { return *engine_; }
  const std::vector<Ticker*>& tickers() const { return tickers_; }

 private:
  static std::string levelScene() {
    std::string out = R"({"name": "Level", "objects": [)";
    int index = 0;
    const auto object = [&index](const std::string& name, const std::string& children) {
      const bool ticker = index++ % kTickerEvery == 0;
      return R"({"name": ")" + name + R"(", "position": [1, 2, 3])" +
             (ticker ? R"(, "components": [{"class": "Ticker"}])" : "") +
             (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
    };
    for (int g = 0; g < kGroups; ++g) {
      std::string children;
      for (int c = 0; c < kChildrenPerGroup; ++c) {
        children += (c ? ", " : "") + object("Item" + std::to_string(c), "");
      }
      out += (g ? ", " : "") + object("Group" + std::to_string(g), children);
    }
    return out + "]}";
  }

  testsupport::TempFolder folder_{"enginebench"};
  engine::ClassRegistry registry_;
  engine::Log log_;
  std::unique_ptr<engine::Engine> engine_;
  std::vector<Ticker*> tickers_;
};

// One frame: 1,000 objects, 200 per-frame components, 1,000 DelayedCalls pending far ahead.
void BM_EngineFrame(benchmark::State& state) {
  BenchWorld world;
  for (int i = 0; i < kPendingCalls; ++i) {
    world.tickers()[i % world.tickers().size()]->invoke<&Ticker::Tick>(1e6 + i);
  }
  for (auto _ : state) world.engine().runFrame();
  if (world.engine().scheduler().pendingCount() != kPendingCalls) state.SkipWithError("calls fired");
  state.counters["objects"] = kGroups * (kChildrenPerGroup + 1);
  state.counters["components"] = static_cast<double>(world.tickers().size());
}
BENCHMARK(BM_EngineFrame);

// The same frame with calls due: 1,000 calls spread over 200 frames, each re-armed when it fires,
// so about five fire in every frame.
void BM_EngineFrameWithCallsFiring(benchmark::State& state) {
  BenchWorld world;
  constexpr double kSpread = 200.0 / 60.0;
  for (Ticker* t : world.tickers()) t->rearm = kSpread;
  for (int i = 0; i < kPendingCalls; ++i) {
    world.tickers()[i % world.tickers().size()]->invoke<&Ticker::Tick>(kSpread * (i + 1) / kPendingCalls);
  }
  std::int64_t before = 0;
  for (Ticker* t : world.tickers()) before += t->ticks;
  for (auto _ : state) world.engine().runFrame();
  std::int64_t fired = -before;
  for (Ticker* t : world.tickers()) fired += t->ticks;
  state.counters["calls fired per frame"] =
      benchmark::Counter(static_cast<double>(fired) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EngineFrameWithCallsFiring);

// One DelayedCall from scheduling to firing, among 1,000 pending ones.
void BM_DelayedCallScheduleAndFire(benchmark::State& state) {
  BenchWorld world;
  for (int i = 0; i < kPendingCalls; ++i) {
    world.tickers()[i % world.tickers().size()]->invoke<&Ticker::Tick>(1e6 + i);
  }
  Ticker& ticker = *world.tickers().front();
  engine::Scheduler& scheduler = world.engine().scheduler();
  for (auto _ : state) {
    ticker.invoke<&Ticker::Tick>(0.0);
    scheduler.runDueCalls();
  }
  if (ticker.ticks != static_cast<std::int64_t>(state.iterations()))
    state.SkipWithError("a call did not fire");
}
BENCHMARK(BM_DelayedCallScheduleAndFire);

}  // namespace
