#pragma once

// The one world the unit tests play in: an engine on a temporary assets folder of the test's own,
// the classes the test names, the scene files it writes (the rest as empty scenes), and, when asked
// for, the three local SDKs run the way the host runs them. Pieces only a few tests need (the
// engine's probe components, the ad-manager scenes, the runner's probe) sit on top of it in their
// own headers.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "sdk/SdkHandOff.h"
#include "sdk/local/ads/SimulatedAdNetwork.h"
#include "sdk/local/consent/LocalConsentModule.h"
#include "sdk/local/crash/LocalCrashReporter.h"
#include "tests/support/TempFolder.h"

namespace testworld {

// Scene data as the test has it: text, or JSON.
struct SceneText {
  SceneText(const char* data) : text(data) {}
  SceneText(std::string data) : text(std::move(data)) {}
  SceneText(const nlohmann::json& data) : text(data.dump(2)) {}
  std::string text;
};

// A temporary folder holding assets/scenes, assets/config (with an empty fields.json) and data/ (the
// save), named after the running test and unique to it; removed afterwards.
class TestFolder {
 public:
  TestFolder();

  const std::filesystem::path& root() const { return root_.path(); }
  std::filesystem::path assets() const { return root_ / "assets"; }
  std::filesystem::path data() const { return root_ / "data"; }
  std::filesystem::path logFile() const { return root_ / "game.log"; }

  void writeScene(const std::string& file, const SceneText& scene) const;
  void writeFields(const nlohmann::json& fields) const;
  bool saveIsEmpty() const { return std::filesystem::is_empty(data()); }

  static void write(const std::filesystem::path& file, const std::string& text);
  static std::string read(const std::filesystem::path& file);

 private:
  testsupport::TempFolder root_;
};

struct WorldSetup {
  // Registers the classes scene data may name; the game's own unless the test gives its.
  std::function<void(engine::ClassRegistry&)> registerClasses;
  // The scene list, in build order; the game's own unless the test gives its.
  std::optional<std::vector<engine::SceneInfo>> scenes;
  // Scene data by scene name; listed scenes left out hold one empty object, so any load succeeds.
  std::map<std::string, SceneText> sceneFiles;
  // The simulated ad network, local consent and local crash reporter, as the host provides them.
  bool sdks = false;
  sdk::ads::SimulatedAdSettings adSettings;
  // Starts the engine (first scene loaded, no frame run) as soon as the world is built.
  bool startAtOnce = false;
};

// The game's classes and scene list with these scene files.
WorldSetup gameScenes(std::map<std::string, SceneText> files);
// The same, started at once.
WorldSetup startedGame(std::map<std::string, SceneText> files);

// Nothing starts until start() or boot(), so a test can set the device, the SDKs and field values first.
// With an ad network, the network moves to the frame's real time after every frame, and its reports run
// at the start of the next frame, as in the game.
class TestWorld {
 public:
  explicit TestWorld(WorldSetup setup);
  virtual ~TestWorld();
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  // Each SDK service on its own, for tests that want only some of them; before start().
  void provideAdNetwork(const sdk::ads::SimulatedAdSettings& settings = {});
  void provideConsent();
  void provideCrashReporter();

  engine::Engine& engine() { return *engine_; }
  const engine::Engine& engine() const { return *engine_; }
  engine::Log& log() { return log_; }
  const engine::Log& log() const { return log_; }
  const engine::ClassRegistry& registry() const { return registry_; }
  const TestFolder& folder() const { return folder_; }
  sdk::ads::SimulatedAdNetwork& network() { return *network_; }
  const sdk::ads::SimulatedAdNetwork& network() const { return *network_; }
  sdk::consent::LocalConsentModule& consent() { return *consent_; }
  sdk::crash::LocalCrashReporter& crash() { return *crash_; }

  // Scene files by scene name (listed scenes keep their file, others are "<name>.json").
  void writeScene(const std::string& scene, const SceneText& data);
  std::filesystem::path sceneFile(const std::string& scene) const;

  // The first scene loaded; no frame run yet.
  void start();
  // The first scene loaded and its first frame run.
  void boot();
  void frame();
  void frames(int count);
  void seconds(double realSeconds);
  // Runs frames until `done` holds (checked before each), at most `limit` of them; false if it never did.
  bool until(const std::function<bool()>& done, int limit = 60 * 30);
  // The ad network's clock jumps ahead (an ad held this long expires) without the game seeing the time.
  void skipNetworkTime(double realSeconds);

  std::int64_t frameCount() const { return engine_->clock().frameCount(); }
  int scene() const { return engine_->scenes().activeSceneIndex(); }
  double now() const { return engine_->clock().gameTime(); }

  // The object at `path`; throws the test out when there is none.
  engine::SceneObject& object(const std::string& path);
  engine::UiElement& ui(const std::string& path) { return *object(path).ui; }
  template <class T>
  T& component(const std::string& path) {
    T* found = object(path).getComponent<T>();
    if (!found) throw std::runtime_error("no such component on \"" + path + "\"");
    return *found;
  }

  bool logged(engine::LogLevel level, const std::string& part) const;
  // The lines the game wrote (the engine's own debug lines left out).
  std::vector<engine::LogLine> gameLines() const;
  // The text of every error line.
  std::vector<std::string> errors() const;

  int requests(sdk::ads::AdFormat format) const { return network_->requestCount(format); }
  int requests(sdk::ads::AdFormat format, const std::string& unitId) const {
    return network_->requestCount(format, unitId);
  }
  int allRequests() const;
  // The player closes the ad on screen: the network answers after this frame, the game hears it at
  // the start of the next.
  void closeAd();

  // Every SDK report is counted where it is posted and where it runs, so a test can show that reports
  // posted on a worker thread reach the game on the main thread only.
  std::atomic<int> reportsPosted{0};
  std::atomic<int> reportsPostedOffMainThread{0};
  std::atomic<int> reportsRun{0};
  std::atomic<int> reportsRunOffMainThread{0};

 private:
  sdk::PostToMain post();

  const std::thread::id mainThread_ = std::this_thread::get_id();
  TestFolder folder_;
  std::vector<engine::SceneInfo> scenes_;
  // The crash reporter's worker may still write to the log while it goes, so the log outlives the SDKs.
  engine::Log log_;
  engine::ClassRegistry registry_;
  std::unique_ptr<sdk::ads::SimulatedAdNetwork> network_;
  std::unique_ptr<sdk::consent::LocalConsentModule> consent_;
  std::unique_ptr<sdk::crash::LocalCrashReporter> crash_;
  std::unique_ptr<engine::Engine> engine_;
  double networkAhead_ = 0.0;
};

}  // namespace testworld
