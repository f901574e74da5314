#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "game/ads/AdmobAdManager.h"
#include "game/ads/AdsManager.h"
#include "game/ads/Adsloadingadaptive.h"
#include "game/ads/CallAds.h"
#include "game/ads/adsloading.h"
#include "sdk/ads/SimulatedAdNetwork.h"

namespace admobtest {

using nlohmann::json;
using sdk::ads::AdFormat;

// A boot scene holding both ad managers (the second with its four panels), a menu scene with a facade
// and the two ad-loading overlays, and a third scene, played against the simulated ad network: after every
// frame the network moves to the frame's real time, and its reports run at the start of the next frame, as in
// the game.
class AdmobFixture : public ::testing::Test {
 protected:
  AdmobFixture() {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "assets/scenes");
    write("Boot.json", R"({"name": "Boot", "objects": [
      {"name": "AdmobAdManager",
       "components": [{"class": "AdmobAdManager", "fields": {
         "blackScreen": "AdmobAdManager/blackScreen",
         "loadingAdPanel": "AdmobAdManager/loadingAdPanel",
         "rewardGarentedPanel": "AdmobAdManager/rewardGarentedPanel",
         "failToLoadAdPanel": "AdmobAdManager/failToLoadAdPanel",
         "nextSceneName": "Menu",
         "wantToShowVideoAd": true,
         "wantToShowRewardedInterstitialAd": true,
         "showAppOpenAd": true}}],
       "children": [
         {"name": "blackScreen", "active": false},
         {"name": "loadingAdPanel", "active": false},
         {"name": "rewardGarentedPanel", "active": false},
         {"name": "failToLoadAdPanel", "active": false}]},
      {"name": "AdsManager", "components": [{"class": "AdsManager"}]}]})");
    write("Menu.json", R"({"name": "Menu", "objects": [
      {"name": "Facade", "components": [{"class": "CallAds"}]},
      {"name": "Overlay", "active": false, "components": [{"class": "adsloading"}]},
      {"name": "TopOverlay", "active": false, "components": [{"class": "Adsloadingadaptive"}]}]})");
    write("Other.json", R"({"name": "Other", "objects": [{"name": "Nothing"}]})");
    registry_.add<game::AdmobAdManager>("AdmobAdManager");
    registry_.add<game::CallAds>("CallAds");
    registry_.add<game::adsloading>("adsloading");
    registry_.add<game::Adsloadingadaptive>("Adsloadingadaptive");
    registry_.add<game::AdsManager>("AdsManager");
    log.setStderr(false);
    engine = std::make_unique<engine::Engine>(
        registry_, log,
        engine::EngineSettings{dir_ / "assets",
                               dir_ / "data",
                               {{"Boot", "Boot.json"}, {"Menu", "Menu.json"}, {"Other", "Other.json"}}});
  }

  ~AdmobFixture() override {
    // Components reach the network while they go, so the engine goes first.
    engine.reset();
    network.reset();
    std::filesystem::remove_all(dir_);
  }

  // Field values of the manager that replace the scene's, as config/fields.json gives them.
  void set(const std::string& field, json value) { engine->overrideField("AdmobAdManager", field, value); }

  // Boots the boot scene against a network with these settings.
  void boot(sdk::ads::SimulatedAdSettings settings = {}) {
    network = std::make_unique<sdk::ads::SimulatedAdNetwork>(
        settings, [e = engine.get()](std::function<void()> work) { e->mainThread().post(std::move(work)); });
    engine->services().provide<sdk::ads::AdsSdk>(network.get());
    engine->start();
    frame();
  }
  // Boots and runs until the SDK is ready and the first load of every kind has been answered.
  void bootReady(sdk::ads::SimulatedAdSettings settings = {}) {
    boot(settings);
    frames(60);
    ASSERT_TRUE(log.contains("startInit"));
  }

  void frame() {
    engine->runFrame();
    network->advance(engine->clock().realTime() + networkAhead_);
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) frame();
  }
  void seconds(double realSeconds) { frames(static_cast<int>(std::lround(realSeconds * 60.0))); }
  // The network's clock jumps ahead (an ad held this long expires) without the game seeing the time.
  void skipNetworkTime(double realSeconds) {
    networkAhead_ += realSeconds;
    network->advance(engine->clock().realTime() + networkAhead_);
  }

  game::AdmobAdManager& manager() { return *game::AdmobAdManager::instance; }
  float timeScale() { return engine->clock().timeScale(); }
  static bool active(const engine::SceneObject* object) { return object && object->activeSelf(); }
  int requests(AdFormat format) const { return network->requestCount(format); }
  // The player closes the ad on screen; its closed event runs at the start of the next frame.
  void closeAd() {
    ASSERT_TRUE(network->closeShowing());
    frames(2);
  }

  engine::Log log;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<sdk::ads::SimulatedAdNetwork> network;

 private:
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / "assets/scenes" / name) << text;
  }

  static std::filesystem::path scratchDir() {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : test) c = c == '/' ? '_' : c;
    return std::filesystem::temp_directory_path() /
           ("busgame-admob-" + std::to_string(::getpid()) + "-" + test);
  }

  std::filesystem::path dir_ = scratchDir();
  engine::ClassRegistry registry_;
  double networkAhead_ = 0.0;
};

}  // namespace admobtest
