#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/SceneObject.h"
#include "game/ads/AdmobAdManager.h"
#include "game/ads/AdsManager.h"
#include "game/ads/Adsloadingadaptive.h"
#include "game/ads/CallAds.h"
#include "game/ads/adsloading.h"
#include "sdk/local/ads/SimulatedAdNetwork.h"
#include "tests/unit/TestWorld.h"

namespace admobtest {

using nlohmann::json;
using sdk::ads::AdFormat;

// The test world with a boot scene holding both ad managers (the second with its four panels), a menu
// scene with a facade and the two ad-loading overlays, and a third scene, played against the simulated
// ad network alone.
class AdmobFixture : public ::testing::Test, public testworld::TestWorld {
 protected:
  AdmobFixture() : TestWorld(setup()) {}

  // Field values of the manager that replace the scene's, as config/fields.json gives them.
  void set(const std::string& field, json value) { engine().overrideField("AdmobAdManager", field, value); }

  // Boots the boot scene against a network with these settings.
  void boot(sdk::ads::SimulatedAdSettings settings = {}) {
    provideAdNetwork(settings);
    TestWorld::boot();
  }
  // Boots and runs until the SDK is ready and the first load of every kind has been answered.
  void bootReady(sdk::ads::SimulatedAdSettings settings = {}) {
    boot(settings);
    frames(60);
    ASSERT_TRUE(log().contains("startInit"));
  }

  game::AdmobAdManager& manager() { return *game::AdmobAdManager::instance; }
  float timeScale() { return engine().clock().timeScale(); }
  static bool active(const engine::SceneObject* object) { return object && object->activeSelf(); }

 private:
  static testworld::WorldSetup setup() {
    testworld::WorldSetup s;
    s.registerClasses = [](engine::ClassRegistry& registry) {
      registry.add<game::AdmobAdManager>("AdmobAdManager");
      registry.add<game::CallAds>("CallAds");
      registry.add<game::adsloading>("adsloading");
      registry.add<game::Adsloadingadaptive>("Adsloadingadaptive");
      registry.add<game::AdsManager>("AdsManager");
    };
    s.scenes = {{"Boot", "Boot.json"}, {"Menu", "Menu.json"}, {"Other", "Other.json"}};
    s.sceneFiles.emplace("Boot", R"({"name": "Boot", "objects": [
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
    s.sceneFiles.emplace("Menu", R"({"name": "Menu", "objects": [
      {"name": "Facade", "components": [{"class": "CallAds"}]},
      {"name": "Overlay", "active": false, "components": [{"class": "adsloading"}]},
      {"name": "TopOverlay", "active": false, "components": [{"class": "Adsloadingadaptive"}]}]})");
    s.sceneFiles.emplace("Other", R"({"name": "Other", "objects": [{"name": "Nothing"}]})");
    return s;
  }
};

}  // namespace admobtest
