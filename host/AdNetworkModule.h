#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineListeners.h"
#include "host/HostModule.h"
#include "sdk/ads/AdTypes.h"

namespace sdk::ads {
class SimulatedAdNetwork;
}

namespace host {

// The ads SDK the game plays against when no real one is there: the simulated ad network. Built before
// the first scene from config/adnetwork.json (a missing file means the built-in defaults) with the
// command line's --ads-* options over it, handed to the game through the engine's services, and moved
// on after every frame. Headless default: every format fills after a short latency.
class AdNetworkModule final : public HostModule, private engine::FrameListener {
 public:
  static constexpr const char* kNetworkFile = "config/adnetwork.json";
  // How long a rewarded ad runs: a player who watches it this long (real time) earns its reward.
  static constexpr double kRewardedSeconds = 5.0;

  AdNetworkModule();
  ~AdNetworkModule() override;

  void addOptions(CLI::App& app) override;
  void configure(GameHost& host) override;

  // Null until configure has run.
  sdk::ads::SimulatedAdNetwork* network() const { return network_.get(); }

 private:
  // The network answers what a frame asked for once that frame's real time has passed; before that
  // it hears what the player did to the ads on screen, and after it the screen shows its ads.
  void afterFrame(engine::Engine& engine) override;
  void takePlayerActs(engine::Engine& engine);
  void showOnScreen(engine::Engine& engine) const;

  // What the command line asked for; applied over config/adnetwork.json.
  struct NetworkOptions {
    std::vector<std::string> fill;  // FORMAT=on|off
    std::optional<double> latency;
    std::optional<double> initDelay;
    bool offline = false;
  };

  std::unique_ptr<NetworkOptions> options_;
  std::unique_ptr<sdk::ads::SimulatedAdNetwork> network_;
};

}  // namespace host
