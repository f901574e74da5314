/*
 * Runs the game's engine for a test on a throwaway assets folder. The constructor writes a file
 * for each listed scene, registers the classes and starts the engine; the test then steps frames
 * and looks up objects and components by path and log lines by their text. The destructor takes
 * the engine down and deletes the folder.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "game/GameClasses.h"
#include "game/shell/SceneList.h"

namespace game::testing {

// The game's real classes and scene list on a temporary assets folder whose scene files the test
// writes. Scenes the test leaves out hold a single empty object, so any load of them succeeds.
class ShellWorld {
 public:
  explicit ShellWorld(const std::map<std::string, std::string>& sceneFiles) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterised tests have slashes in their names; A/B.C/0 becomes A_B.C_0, one folder instead
    // of nested ones.
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    folder_ = std::filesystem::path(::testing::TempDir()) / "shell" / name;
    // Clears what an earlier run that was cut short may have left under the same name.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "assets" / "scenes");
    for (const auto& scene : sceneList()) {
      // The map is keyed by the scene's file name, not by its scene name.
      auto given = sceneFiles.find(scene.file);
      std::ofstream(folder_ / "assets" / "scenes" / scene.file)
          << (given != sceneFiles.end()
                  ? given->second
                  : R"({"name": ")" + scene.name + R"(", "objects": [{"name": "Empty"}]})");
    }
    log_.setStderr(false);
    registerGameClasses(registry_);
    engine_ = std::make_unique<engine::Engine>(
        registry_, log_, engine::EngineSettings{folder_ / "assets", folder_ / "data", sceneList()});
    engine_->start();
  }
  ~ShellWorld() {
    // The engine goes before the folder whose paths it was given.
    engine_.reset();
    std::filesystem::remove_all(folder_);
  }
  ShellWorld(const ShellWorld&) = delete;
  ShellWorld& operator=(const ShellWorld&) = delete;

  engine::Engine& engine() { return *engine_; }
  engine::Log& log() { return log_; }

  void frames(int count) {
    for (int i = 0; i < count; ++i) engine_->runFrame();
  }
  int scene() const { return engine_->scenes().activeSceneIndex(); }

  // The object at `path`; fails the test (and throws it out) when there is none.
  engine::SceneObject& object(const std::string& path) {
    engine::SceneObject* found = engine_->scenes().findObject(path);
    if (!found) throw std::runtime_error("no object \"" + path + "\" in the scene");
    return *found;
  }
  engine::UiElement& ui(const std::string& path) { return *object(path).ui; }

  template <class T>
  T& component(const std::string& path) {
    T* found = object(path).getComponent<T>();
    if (!found) throw std::runtime_error("no such component on \"" + path + "\"");
    return *found;
  }

  // Searches the log from its first line, so a match may come from any earlier frame, start-up
  // included.
  bool logged(engine::LogLevel level, const std::string& part) const {
    for (const auto& line : log_.linesSince(0)) {
      if (line.level == level && line.text.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::filesystem::path folder_;
  // The engine is built on the log and the registry, so both are declared before it and destroyed
  // after it.
  engine::Log log_;
  engine::ClassRegistry registry_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace game::testing
