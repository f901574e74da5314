#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "game/ads/AdsManager.h"
#include "sdk/local/ads/SimulatedAdNetwork.h"
#include "tests/unit/TestWorld.h"

namespace adstest {

using nlohmann::json;
using sdk::ads::AdFormat;

// The test world with the game's classes and scenes and the three local SDKs, plus the first ad
// manager's scene data and operations.
class AdsWorld : public testworld::TestWorld {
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

  explicit AdsWorld(const std::map<std::string, json>& scenes, sdk::ads::SimulatedAdSettings settings = {})
      : TestWorld(setup(scenes, settings)) {}

  game::AdsManager& manager() { return *game::AdsManager::instance; }
  bool run(const std::string& operation) { return manager().runOperation(operation); }

 private:
  static testworld::WorldSetup setup(const std::map<std::string, json>& scenes,
                                     const sdk::ads::SimulatedAdSettings& settings) {
    testworld::WorldSetup s;
    for (const auto& [name, data] : scenes) s.sceneFiles.emplace(name, data);
    s.sdks = true;
    s.adSettings = settings;
    return s;
  }
};

}  // namespace adstest
