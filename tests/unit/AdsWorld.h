#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/GameClasses.h"
#include "game/ads/AdsManager.h"
#include "game/shell/SceneList.h"
#include "sdk/ads/SimulatedAdNetwork.h"
#include "sdk/consent/LocalConsentModule.h"
#include "sdk/crash/LocalCrashReporter.h"

namespace adstest {

using nlohmann::json;
using sdk::ads::AdFormat;

// The game's classes and scene list on scene files the test writes (scenes it leaves out hold one
// empty object), played against the three local SDKs the way the host runs them: after every frame
// the ad network moves to the frame's real time, and its reports run at the start of the next frame.
//
// Nothing starts until start(), so a test can set the device, the SDKs and the field values first.
class AdsWorld {
 public:
  // The boot scene of most tests: the first ad manager with these field values, and whatever else
  // the test adds.
  static json bootScene(const json& managerFields, std::vector<json> more = {}) {
    json objects = json::array();
    objects.push_back(
        {{"name", "AdsManager"}, {"components", {{{"class", "AdsManager"}, {"fields", managerFields}}}}});
    for (auto& o : more) objects.push_back(std::move(o));
    return {{"name", "Boot"}, {"objects", objects}};
  }
  static json object(const std::string& name, const std::string& component) {
    return {{"name", name}, {"components", {{{"class", component}}}}};
  }

  // Unit ids the tests give their slots, so a request names the slot that made it.
  static std::string unit(const std::string& name) { return "test-unit/" + name; }

  explicit AdsWorld(const std::map<std::string, json>& scenes, sdk::ads::SimulatedAdSettings settings = {}) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "assets" / "scenes");
    for (const auto& scene : game::sceneList()) {
      auto given = scenes.find(scene.name);
      const json data = given != scenes.end()
                            ? given->second
                            : json{{"name", scene.name}, {"objects", {{{"name", "Empty"}}}}};
      std::ofstream(dir_ / "assets" / "scenes" / scene.file) << data.dump();
    }
    log.setStderr(false);
    game::registerGameClasses(registry_);
    engine = std::make_unique<engine::Engine>(
        registry_, log, engine::EngineSettings{dir_ / "assets", dir_ / "data", game::sceneList()});
    network = std::make_unique<sdk::ads::SimulatedAdNetwork>(settings, post());
    consent = std::make_unique<sdk::consent::LocalConsentModule>(dir_ / "data", post());
    crash = std::make_unique<sdk::crash::LocalCrashReporter>(dir_ / "data" / "crashes");
    engine->services().provide<sdk::ads::AdsSdk>(network.get());
    engine->services().provide<sdk::consent::ConsentModule>(consent.get());
    engine->services().provide<sdk::crash::CrashReporter>(crash.get());
  }

  ~AdsWorld() {
    // Components reach the SDKs while they go, so the engine goes first; the crash reporter's worker
    // may still write to the log, so the log outlives the SDKs.
    engine.reset();
    network.reset();
    consent.reset();
    crash.reset();
    std::filesystem::remove_all(dir_);
  }
  AdsWorld(const AdsWorld&) = delete;
  AdsWorld& operator=(const AdsWorld&) = delete;

  // Boot scene loaded, frame 0 run at time 0.
  void start() {
    engine->start();
    frame();
  }

  void frame() {
    engine->runFrame();
    network->advance(engine->clock().realTime());
    crash->endFrame();
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) frame();
  }
  void seconds(double realSeconds) { frames(static_cast<int>(std::lround(realSeconds * 60.0))); }
  // Runs frames until `done` holds (checked after each), at most `limit` of them; false if it never did.
  bool until(const std::function<bool()>& done, int limit = 60 * 30) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frame();
    }
    return done();
  }

  game::AdsManager& manager() { return *game::AdsManager::instance; }
  bool run(const std::string& operation) { return manager().runOperation(operation); }
  int scene() const { return engine->scenes().activeSceneIndex(); }
  double now() const { return engine->clock().gameTime(); }
  int requests(AdFormat format) const { return network->requestCount(format); }
  int requests(AdFormat format, const std::string& unitId) const {
    return network->requestCount(format, unitId);
  }
  int allRequests() const {
    int total = 0;
    for (int f = 0; f < sdk::ads::kAdFormatCount; ++f)
      total += network->requestCount(static_cast<AdFormat>(f));
    return total;
  }
  bool logged(engine::LogLevel level, const std::string& part) const {
    for (const auto& line : log.linesSince(0)) {
      if (line.level == level && line.text.find(part) != std::string::npos) return true;
    }
    return false;
  }

  // The lines the game wrote (the engine's own debug lines left out).
  std::vector<engine::LogLine> gameLines() const {
    std::vector<engine::LogLine> out;
    for (auto& line : log.linesSince(0)) {
      if (line.level != engine::LogLevel::Debug) out.push_back(line);
    }
    return out;
  }

  // The player closes the ad on screen: the network answers after this frame, the manager hears it
  // at the start of the next.
  void closeAd() {
    ASSERT_TRUE(network->closeShowing());
    frames(2);
  }

  std::atomic<int> reportsPosted{0};
  std::atomic<int> reportsPostedOffMainThread{0};
  std::atomic<int> reportsRun{0};
  std::atomic<int> reportsRunOffMainThread{0};

  engine::Log log;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<sdk::ads::SimulatedAdNetwork> network;
  std::unique_ptr<sdk::consent::LocalConsentModule> consent;
  std::unique_ptr<sdk::crash::LocalCrashReporter> crash;

 private:
  // Every report is counted where it is posted and where it runs, so a test can show that reports
  // posted on a worker thread reach the game on the main thread only.
  sdk::PostToMain post() {
    return [this](std::function<void()> work) {
      ++reportsPosted;
      if (std::this_thread::get_id() != mainThread_) ++reportsPostedOffMainThread;
      engine->mainThread().post([this, work = std::move(work)] {
        ++reportsRun;
        if (std::this_thread::get_id() != mainThread_) ++reportsRunOffMainThread;
        work();
      });
    };
  }
  static std::filesystem::path scratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) c = (c == '/') ? '_' : c;
    return std::filesystem::temp_directory_path() /
           ("busgame-ads-" + std::to_string(::getpid()) + "-" + name);
  }

  const std::thread::id mainThread_ = std::this_thread::get_id();
  std::filesystem::path dir_ = scratchDir();
  engine::ClassRegistry registry_;
};

}  // namespace adstest
