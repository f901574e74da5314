// Whole levels played through the real game, headless: every tests/scripts/playthrough_*.play runs
// through the script runner as the tests run it (its lives in child processes, the game's modules,
// physics included). The figure that matters is how many times faster than real time the game plays,
// logic and physics together: the game time the lives went through over the wall time it took.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "script/ExitStatus.h"
#include "script/ScriptRunner.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> playthroughScripts() {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(fs::path(BUSGAME_SOURCE_DIR) / "tests" / "scripts")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("playthrough_") && name.ends_with(".play")) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return text.str();
}

void BM_Playthrough(benchmark::State& state) {
  const std::vector<fs::path> scripts = playthroughScripts();
  if (scripts.empty()) {
    state.SkipWithError("no tests/scripts/playthrough_*.play");
    return;
  }
  double played = 0, wall = 0;
  for (auto _ : state) {
    for (const fs::path& script : scripts) {
      state.PauseTiming();
      auto data = std::make_unique<testsupport::TempFolder>("playthrough");
      script::ScriptRunner runner(bench::gameSettings(data->path()), host::gameModules());
      const std::string text = readText(script);
      state.ResumeTiming();

      const auto begin = std::chrono::steady_clock::now();
      const int status = runner.run(text, script.filename().string());
      wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

      state.PauseTiming();
      data.reset();
      if (status != script::kExitOk) {
        state.SkipWithError((script.filename().string() + " did not pass").c_str());
        return;
      }
      played += runner.played().seconds;
      state.ResumeTiming();
    }
  }
  state.counters["game_seconds"] = played / static_cast<double>(state.iterations());
  state.counters["x_real_time"] = wall > 0 ? played / wall : 0;
}
BENCHMARK(BM_Playthrough)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
