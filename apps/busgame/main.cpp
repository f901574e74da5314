// busgame: the program. The game in a window where there is a display; headless otherwise, or when
// asked: a play script, or the game for a while with the log on screen (and a picture of its last frame
// with --screenshot).

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/DataDirLock.h"
#include "engine/Engine.h"
#include "engine/SceneDataError.h"
#include "host/FrameLoop.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "host/LevelDescription.h"
#include "host/WindowModule.h"
#include "script/ExitStatus.h"
#include "script/ScriptRunner.h"
#include "window/GameWindow.h"

namespace fs = std::filesystem;

namespace {

// Where the save lives unless --data-dir says otherwise: the platform's per-user data folder.
fs::path defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / "busgame";
  }
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "busgame";
  return {};
}

// The build copies scenes/ and config/ into "assets" beside the program; nothing else is looked at,
// so a run never picks up a source tree by accident.
fs::path defaultAssets() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path() / "assets";
}

// Boot and menu for `seconds` of game time at 60 frames a second, as fast as the machine allows or
// paced to the wall clock.
int runFree(host::GameHost& host, double seconds, bool paced) {
  const auto frames = std::llround(seconds * 60.0);
  const auto begin = std::chrono::steady_clock::now();
  const auto frameTime = std::chrono::duration<double>(engine::Clock::kHeadlessFrame);
  host::FrameLoop loop(host);
  for (long long i = 0; i <= frames; ++i) {
    const host::FrameLoop::Outcome outcome = loop.headlessFrame();
    if (outcome == host::FrameLoop::Outcome::Failed) {
      std::fprintf(stderr,
                   "error: the engine failed in frame %lld (a scene could not be loaded; see the log)\n", i);
      return script::kExitBadData;
    }
    if (outcome == host::FrameLoop::Outcome::Quit) break;
    if (paced) {
      std::this_thread::sleep_until(begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                frameTime * static_cast<double>(i + 1)));
    }
  }
  return script::kExitOk;
}

// The levels of the route modes asked for (both when none is named), as a table or as JSON. Reads
// the scene files and the settings only: no data folder, no window, no frame.
int describeLevels(const fs::path& assets, const std::vector<std::string>& asked, bool json) {
  host::GameHostSettings settings = host::GameHostSettings::forGame();
  settings.assets = assets;
  settings.logToStderr = false;
  try {
    host::GameHost host(std::move(settings), {});
    host.loadFieldSettings();
    std::vector<host::LevelDescription> levels;
    for (const std::string& mode : asked.empty() ? std::vector<std::string>{"city", "snow"} : asked) {
      for (auto& level : host::LevelDescription::ofScene(host.engine(), mode))
        levels.push_back(std::move(level));
    }
    const std::string text =
        json ? host::LevelDescription::json(levels) : host::LevelDescription::table(levels);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return script::kExitOk;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return script::kExitBadData;
  }
}

// The game in a window until the player closes it or the game quits, frames paced by the display.
int runWindow(host::GameHost& host, window::GameWindow& window) {
  host::FrameLoop loop(host, &window);
  for (;;) {
    switch (loop.windowFrame()) {
      case host::FrameLoop::Outcome::Running:
      case host::FrameLoop::Outcome::Held:  // the desktop's window never holds the game
        continue;
      case host::FrameLoop::Outcome::Failed:
        std::fprintf(stderr, "error: the engine failed (a scene could not be loaded; see the log)\n");
        return script::kExitBadData;
      case host::FrameLoop::Outcome::Quit:
      case host::FrameLoop::Outcome::Closed:
        return script::kExitOk;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"busgame: a bus-route driving game"};
  bool headless = false;
  std::string scriptFile, dataDir, assets, logFile;
  bool verbose = false;
  double seconds = 15.0;
  std::string screenshotFile;
  auto* headlessFlag =
      app.add_flag("--headless", headless, "Run without a window, as fast as the machine allows");
  auto* scriptOption = app.add_option("--script", scriptFile, "Play this script and exit with its result")
                           ->check(CLI::ExistingFile)
                           ->needs(headlessFlag);
  double cruise = 0;
  auto* cruiseOption =
      app.add_option(
             "--cruise", cruise,
             "With --script: the cruising speed in m/s of every `drive to` that gives none (default 8)")
          ->check(CLI::PositiveNumber & CLI::Range(0.0, 40.0))
          ->needs(scriptOption);
  app.add_option("--data-dir", dataDir,
                 "Folder of the save (default: $XDG_DATA_HOME/busgame or ~/.local/share/busgame)");
  app.add_option("--assets", assets,
                 "Folder holding scenes/ and config/ (default: assets beside the program)");
  app.add_option("--log", logFile, "Append the log to this file");
  app.add_option("--seconds", seconds, "Without a script: how long to run, in seconds of game time")
      ->check(CLI::NonNegativeNumber);
  app.add_flag("-v,--verbose", verbose, "Debug lines on the screen too");
  app.add_option("--screenshot", screenshotFile,
                 "Run headless for --seconds, then write a picture of the last frame to this PNG file")
      ->excludes("--script");

  std::vector<std::string> describeModes;
  bool json = false;
  auto* describe =
      app.add_option("--describe-levels", describeModes,
                     "Print what each route level is like (city, snow, or both when not named) and exit")
          ->expected(0, 1)
          ->check(CLI::IsMember({"city", "snow"}))
          ->excludes("--script")
          ->excludes("--screenshot");
  app.add_flag("--json", json, "With --describe-levels: JSON instead of a table")->needs(describe);

  auto modules = host::gameModules();
  for (const auto& m : modules) m->addOptions(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int rc = app.exit(e);
    return rc == 0 ? script::kExitOk : script::kExitBadScript;
  }

  if (describe->count() > 0) {
    const fs::path from = assets.empty() ? defaultAssets() : fs::path(assets);
    if (!fs::is_directory(from)) {
      std::fprintf(stderr, "error: no assets folder at %s; give one with --assets\n", from.c_str());
      return script::kExitBadData;
    }
    // Named with no mode, CLI11 gives the option one empty value.
    std::erase(describeModes, std::string());
    return describeLevels(from, describeModes, json);
  }

  host::GameHostSettings settings = host::GameHostSettings::forGame();
  settings.assets = assets.empty() ? defaultAssets() : fs::path(assets);
  settings.dataDir = dataDir.empty() ? defaultDataDir() : fs::path(dataDir);
  settings.logFile = logFile;
  settings.verbose = verbose;
  if (settings.dataDir.empty()) {
    std::fprintf(stderr,
                 "error: no data folder: neither XDG_DATA_HOME nor HOME is set; give one with --data-dir\n");
    return script::kExitBadScript;
  }
  if (!fs::is_directory(settings.assets)) {
    std::fprintf(stderr, "error: no assets folder at %s; give one with --assets\n", settings.assets.c_str());
    return script::kExitBadData;
  }
  std::error_code ec;
  fs::create_directories(settings.dataDir, ec);
  if (ec) {
    std::fprintf(stderr, "error: cannot make the data folder %s: %s\n", settings.dataDir.c_str(),
                 ec.message().c_str());
    return script::kExitBadData;
  }
  // Held to the end of main; a play script's lives, forked from here, share it.
  engine::DataDirLock dataDirLock;
  std::string lockProblem;
  switch (dataDirLock.acquire(settings.dataDir, lockProblem)) {
    case engine::DataDirLock::Result::Locked:
      break;
    case engine::DataDirLock::Result::Busy:
      std::fprintf(stderr, "error: %s\n", lockProblem.c_str());
      return script::kExitDataDirBusy;
    case engine::DataDirLock::Result::Failed:
      std::fprintf(stderr, "error: %s\n", lockProblem.c_str());
      return script::kExitBadData;
  }

  if (!scriptFile.empty()) {
    std::ifstream in(scriptFile);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "error: cannot read the script %s\n", scriptFile.c_str());
      return script::kExitBadScript;
    }
    // The script's own messages tell what happened; the log goes to --log (and to the screen with -v).
    settings.logToStderr = verbose;
    script::ScriptOptions options;
    if (cruiseOption->count() > 0) options.cruise = cruise;
    script::ScriptRunner scriptRunner(std::move(settings), std::move(modules),
                                      script::ModuleCommands::forGame(), options);
    return scriptRunner.run(text.str(), scriptFile);
  }

  // A picture is taken offscreen; the game otherwise opens its window where there is a display.
  if (!screenshotFile.empty()) headless = true;
  const bool windowed = !headless && window::displayAvailable();
  if (!headless && !windowed) {
    std::printf(
        "busgame: no display (DISPLAY and WAYLAND_DISPLAY are unset); running headless at real time for %g "
        "s\n",
        seconds);
    std::fflush(stdout);
  }
  try {
    host::GameHost host(std::move(settings), std::move(modules));
    host.start();
    if (windowed) {
      host::WindowModule& windows = *host.module<host::WindowModule>();
      std::string problem;
      if (windows.open(host::WindowModule::Kind::Screen, problem)) {
        window::GameWindow* gameWindow = windows.window();
        if (!gameWindow->audioProblem().empty()) {
          std::printf("busgame: no sound (%s); playing on silent\n", gameWindow->audioProblem().c_str());
          std::fflush(stdout);
        }
        return runWindow(host, *gameWindow);
      }
      std::printf("busgame: no window (%s); running headless at real time for %g s\n", problem.c_str(),
                  seconds);
      std::fflush(stdout);
    }
    const int status = runFree(host, seconds, !headless);
    if (status != script::kExitOk || screenshotFile.empty()) return status;
    std::string problem;
    if (!host.module<host::WindowModule>()->screenshot(screenshotFile, problem)) {
      std::fprintf(stderr, "error: %s\n", problem.c_str());
      return script::kExitBadData;
    }
    return script::kExitOk;
  } catch (const engine::SceneDataError& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return script::kExitBadData;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return script::kExitBadData;
  }
}
