#include "host/AdNetworkModule.h"

#include <CLI/CLI.hpp>

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneDataError.h"
#include "host/GameHost.h"
#include "host/SettingsFile.h"
#include "sdk/ads/SimulatedAdNetwork.h"

namespace host {

namespace {

using sdk::ads::kAdFormatNames;

// "FORMAT=on|off" of --ads-fill, FORMAT as in scripts (or "all").
void applyFillOption(sdk::ads::SimulatedAdSettings& settings, const std::string& option) {
  const std::size_t eq = option.find('=');
  const std::string format = option.substr(0, eq);
  const std::string state = eq == std::string::npos ? std::string() : option.substr(eq + 1);
  if (state != "on" && state != "off") {
    throw std::invalid_argument("--ads-fill " + option + ": expected FORMAT=on or FORMAT=off");
  }
  if (format == "all") {
    settings.fill.fill(state == "on");
    return;
  }
  const auto f = kAdFormatNames.parse(format);
  if (!f) {
    throw std::invalid_argument("--ads-fill " + option + ": unknown format \"" + format + "\", expected " +
                                kAdFormatNames.wordList(", ") + " or all");
  }
  settings.setFill(*f, state == "on");
}

}  // namespace

AdNetworkModule::AdNetworkModule() : options_(std::make_unique<NetworkOptions>()) {}

// The network's worker posts into the engine's queue; the host has already taken the engine down, so
// nothing of the game is left to receive a report.
AdNetworkModule::~AdNetworkModule() = default;

void AdNetworkModule::addOptions(CLI::App& app) {
  app.add_option(
         "--ads-fill", options_->fill,
         "Simulated ad network: FORMAT=on|off (" + kAdFormatNames.wordList(", ") + ", all); may be repeated")
      ->type_name("FORMAT=on|off")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            sdk::ads::SimulatedAdSettings scratch;
            try {
              applyFillOption(scratch, value);
            } catch (const std::invalid_argument& e) {
              return e.what();
            }
            return {};
          },
          "FORMAT=on|off"));
  app.add_option("--ads-latency", options_->latency,
                 "Simulated ad network: seconds from a request to its answer")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--ads-init", options_->initDelay, "Simulated ad network: seconds until the SDK is ready")
      ->check(CLI::NonNegativeNumber);
  app.add_flag("--ads-offline", options_->offline,
               "Simulated ad network: every request fails with a network error");
}

void AdNetworkModule::configure(GameHost& host) {
  engine::Engine& engine = host.engine();
  const sdk::PostToMain post = [&engine](std::function<void()> work) {
    engine.mainThread().post(std::move(work));
  };
  engine::Log& log = host.log();
  const sdk::DebugLog debug = [&log](std::string_view line) { log.debug(line); };

  sdk::ads::SimulatedAdSettings settings;
  if (auto data = readSettingsFile(host.settings().assets, kNetworkFile)) {
    try {
      settings = sdk::ads::SimulatedAdSettings::fromJson(*data, settings);
    } catch (const sdk::ads::SimulatedAdSettings::Refused& e) {
      throw engine::SceneDataError(kNetworkFile, e.where(), e.what());
    }
  }
  try {
    for (const std::string& option : options_->fill) applyFillOption(settings, option);
  } catch (const std::invalid_argument& e) {
    throw engine::SceneDataError("the command line", "--ads-fill", e.what());
  }
  if (options_->latency) settings.latency = *options_->latency;
  if (options_->initDelay) settings.initDelay = *options_->initDelay;
  if (options_->offline) settings.offline = true;
  network_ = std::make_unique<sdk::ads::SimulatedAdNetwork>(settings, post, debug);
  engine.services().provide<sdk::ads::AdsSdk>(network_.get());
  engine.addListener(static_cast<FrameListener&>(*this));
}

void AdNetworkModule::afterFrame(engine::Engine& engine) {
  network_->advance(engine.clock().realTime());
}

}  // namespace host
