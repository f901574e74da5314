#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "host/HostModule.h"

namespace host {

struct GameHostSettings {
  std::filesystem::path assets;   // holds scenes/ and config/
  std::filesystem::path dataDir;  // the save
  std::string logFile;            // appended to when set
  bool logToStderr = true;
  bool verbose = false;  // debug lines on stderr too
  // The game's classes and scenes; tests put small ones of their own here.
  std::function<void(engine::ClassRegistry&)> registerClasses;
  std::vector<engine::SceneInfo> scenes;

  // The game's own classes and scene list.
  static GameHostSettings forGame();
};

// The program around the engine: owns the log, the class registry, the engine and the host modules,
// and runs the start-up in a fixed order, so that bad data stops the program before anything is
// written to the data folder: the settings (config/fields.json, graphics.json, buses.json), every scene file
// read once, then the modules (which may keep files of their own there), then the boot scene.
class GameHost {
 public:
  // Throws std::runtime_error when the log file cannot be opened.
  GameHost(GameHostSettings settings, std::vector<std::unique_ptr<HostModule>> modules);
  ~GameHost();
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  engine::Log& log() { return *log_; }
  const engine::ClassRegistry& registry() const { return *registry_; }
  engine::Engine& engine() { return *engine_; }
  const GameHostSettings& settings() const { return settings_; }
  const std::vector<std::unique_ptr<HostModule>>& modules() const { return modules_; }
  template <class M>
  M* module() const {
    for (const auto& m : modules_) {
      if (auto* typed = dynamic_cast<M*>(m.get())) return typed;
    }
    return nullptr;
  }

  // The start-up steps, each once and in this order; each throws engine::SceneDataError. The first
  // reads config/fields.json, config/graphics.json and config/buses.json.
  void loadFieldSettings();
  void checkScenes();
  void configureModules();
  void boot();
  // All four.
  void start();

  // One frame of the engine, then every module's after-frame hook.
  void runFrame(double realDelta = engine::Clock::kHeadlessFrame);

  static constexpr const char* kFieldsFile = "config/fields.json";

 private:
  GameHostSettings settings_;
  std::unique_ptr<engine::Log> log_;
  std::unique_ptr<engine::ClassRegistry> registry_;
  // Before the engine, so they outlive it: components may still reach the services they provide while
  // the engine takes the scenes down.
  std::vector<std::unique_ptr<HostModule>> modules_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace host
