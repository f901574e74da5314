#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runner/HostModule.h"
#include "sdk/ads/AdTypes.h"
#include "sdk/consent/LocalConsentModule.h"
#include "sdk/crash/CrashReporter.h"

namespace sdk::ads {
class SimulatedAdNetwork;
}
namespace sdk::crash {
class LocalCrashReporter;
}

namespace runner {

// The three SDK layers the game plays against when no real ones are there: the simulated ad network,
// the local consent module and the local crash reporter. Built before the first scene from config/
// (adnetwork.json, consent.json, crash.json; a missing file means the built-in defaults) and the
// command line, handed to the game through the engine's services, and driven by play scripts.
//
// Headless defaults: consent is on record without a form and allows ads, every format fills after
// a short latency, and the crash reporter's dependencies are all there.
class AdsModule final : public HostModule {
 public:
  static constexpr const char* kNetworkFile = "config/adnetwork.json";
  static constexpr const char* kConsentFile = "config/consent.json";
  static constexpr const char* kCrashFile = "config/crash.json";

  AdsModule();
  ~AdsModule() override;

  void addOptions(CLI::App& app) override;
  void configure(GameHost& host) override;
  void afterFrame(GameHost& host) override;
  void addCommands(CommandTable& table) override;

  // Null until configure has run.
  sdk::ads::SimulatedAdNetwork* network() const { return network_.get(); }
  sdk::consent::LocalConsentModule* consent() const { return consent_.get(); }
  sdk::crash::LocalCrashReporter* crashReporter() const { return crash_.get(); }

  // How this run's consent step ends. Without a form the answer is put on record at once (as if an
  // earlier run had asked); with one the record is cleared so the next form step asks again and the
  // outcome answers it. Either way the next update sees the outcome, whatever an earlier line left.
  void setConsentOutcome(sdk::consent::ConsentOutcome outcome);
  void setCrashDependencies(sdk::crash::DependencyStatus status);

 private:
  // What the command line asked for; applied over config/adnetwork.json.
  struct NetworkOptions {
    std::vector<std::string> fill;  // FORMAT=on|off
    std::optional<double> latency;
    std::optional<double> initDelay;
    bool offline = false;
  };

  std::unique_ptr<NetworkOptions> options_;
  bool consentFormRequired_ = false;
  std::unique_ptr<sdk::ads::SimulatedAdNetwork> network_;
  std::unique_ptr<sdk::consent::LocalConsentModule> consent_;
  std::unique_ptr<sdk::crash::LocalCrashReporter> crash_;
  // Script settings made before the SDK objects exist, in script order.
  std::vector<std::function<void(AdsModule&)>> pending_;
};

}  // namespace runner
