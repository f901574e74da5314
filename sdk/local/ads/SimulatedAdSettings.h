#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "sdk/ads/AdTypes.h"

namespace sdk::ads {

// How the simulated ad network behaves. Plain fields so tests can set them directly; the network
// validates them whenever it takes them.
struct SimulatedAdSettings {
  // Real seconds from the first initialize() until the SDK is ready.
  double initDelay = 0.25;
  // Real seconds from a load request to its answer.
  double latency = 0.5;
  // Per format; switched off, even the published test units answer no-fill.
  std::array<bool, kAdFormatCount> fill = {true, true, true, true, true};
  // Chance that a request for one of the game's own units fills (test units always fill).
  double fillRate = 1.0;
  // Every load fails with a network error.
  bool offline = false;
  // Seeds the fill-rate draws, so a run with a fill rate is repeatable.
  std::uint64_t seed = 1;
  // Reports are posted from a worker thread, as a real SDK does.
  bool threaded = false;
  // Screen size in the SDK's width unit; adaptive and smart banners are sized from it.
  int screenWidth = 780;
  int screenHeight = 360;

  bool fills(AdFormat format) const { return fill[static_cast<std::size_t>(format)]; }
  void setFill(AdFormat format, bool on) { fill[static_cast<std::size_t>(format)] = on; }

  // A bad setting: `where()` is its JSON pointer in the settings object ("" for the object itself).
  class Refused : public std::invalid_argument {
   public:
    Refused(std::string where, const std::string& reason)
        : std::invalid_argument(reason), where_(std::move(where)) {}
    const std::string& where() const { return where_; }

   private:
    std::string where_;
  };

  // Throws Refused naming the first bad field.
  void validate() const;

  // Reads the keys initDelay, latency, fill (an object of format name -> bool), fillRate, offline,
  // seed, threaded, screenWidth, screenHeight; keys that are absent keep their value from `base`.
  // Unknown keys and bad values throw Refused naming the key (and where it is).
  static SimulatedAdSettings fromJson(const nlohmann::json& json, SimulatedAdSettings base);
  static SimulatedAdSettings fromJson(const nlohmann::json& json);
};

}  // namespace sdk::ads
