#include "host/AdNetworkModule.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneDataError.h"
#include "engine/ScreenOverlay.h"
#include "host/GameHost.h"
#include "host/SettingsFile.h"
#include "sdk/local/ads/SimulatedAdNetwork.h"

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

// The anchor of a banner position, as fractions of the screen from the left and from the top.
void anchorOf(sdk::ads::AdPosition position, float& x, float& y) {
  using sdk::ads::AdPosition;
  switch (position) {
    case AdPosition::Top:
      x = 0.5f, y = 0.0f;
      return;
    case AdPosition::Bottom:
      x = 0.5f, y = 1.0f;
      return;
    case AdPosition::TopLeft:
      x = 0.0f, y = 0.0f;
      return;
    case AdPosition::TopRight:
      x = 1.0f, y = 0.0f;
      return;
    case AdPosition::BottomLeft:
      x = 0.0f, y = 1.0f;
      return;
    case AdPosition::BottomRight:
      x = 1.0f, y = 1.0f;
      return;
    case AdPosition::Center:
      break;
  }
  x = 0.5f, y = 0.5f;
}

const char* titleOf(sdk::ads::AdFormat format) {
  switch (format) {
    case sdk::ads::AdFormat::Interstitial:
      return "Interstitial";
    case sdk::ads::AdFormat::Rewarded:
      return "Rewarded video";
    case sdk::ads::AdFormat::RewardedInterstitial:
      return "Rewarded interstitial";
    case sdk::ads::AdFormat::AppOpen:
      return "App open ad";
    case sdk::ads::AdFormat::Banner:
      break;
  }
  return "Banner";
}

bool isRewarded(sdk::ads::AdFormat format) {
  return format == sdk::ads::AdFormat::Rewarded || format == sdk::ads::AdFormat::RewardedInterstitial;
}

// Every ad of the simulated network is a test ad, and says so as the network's test units do.
constexpr const char* kTestAdLabel = "Test Ad";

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
  takePlayerActs(engine);
  network_->advance(engine.clock().realTime());
  showOnScreen(engine);
}

void AdNetworkModule::takePlayerActs(engine::Engine& engine) {
  engine::ScreenOverlay& overlay = engine.screenOverlay();
  const bool closeTapped = std::exchange(overlay.closeTapped, false);
  const bool adTapped = std::exchange(overlay.adTapped, false);
  const auto screen = network_->onScreen();
  if (!screen.fullScreen) return;
  if (adTapped) network_->clickShowing();
  // Watched to its end before the player closed it: the reward comes first, as on a real device.
  if (overlay.watched && isRewarded(screen.fullScreen->format) && !screen.fullScreen->rewarded &&
      engine.clock().realTime() - screen.fullScreen->shownAt >= kRewardedSeconds) {
    network_->watchShowing();
  }
  if (closeTapped) network_->closeShowing();
}

void AdNetworkModule::showOnScreen(engine::Engine& engine) const {
  engine::ScreenOverlay& overlay = engine.screenOverlay();
  overlay.surfaces.clear();
  const auto screen = network_->onScreen();
  const auto settings = network_->settings();
  // The network's sizes are in its width unit on a screen of screenWidth x screenHeight of them; that
  // screen is laid on the UI's reference canvas as the UI is laid on the window, whole and centred.
  const float perUnit = std::min(1920.0f / static_cast<float>(settings.screenWidth),
                                 1080.0f / static_cast<float>(settings.screenHeight));
  for (const auto& banner : screen.banners) {
    engine::OverlaySurface surface;
    surface.kind = engine::OverlaySurface::Kind::Banner;
    anchorOf(banner.position, surface.anchorX, surface.anchorY);
    surface.width = static_cast<float>(banner.size.width) * perUnit;
    surface.height = static_cast<float>(banner.size.height) * perUnit;
    surface.label = kTestAdLabel;
    surface.title = "Simulated banner";
    surface.caption = fmt::format("{} x {}", banner.size.width, banner.size.height);
    overlay.surfaces.push_back(std::move(surface));
  }
  if (const auto& ad = screen.fullScreen) {
    engine::OverlaySurface surface;
    surface.kind = engine::OverlaySurface::Kind::FullScreen;
    surface.anchorX = surface.anchorY = 0.5f;
    surface.width = 1920.0f;
    surface.height = 1080.0f;
    surface.label = kTestAdLabel;
    surface.title = titleOf(ad->format);
    // The simulated network lets every full-screen ad be closed at once; a rewarded one closed before
    // its end earns nothing.
    surface.closable = true;
    if (!isRewarded(ad->format)) {
      surface.caption = "Simulated ad network";
    } else if (ad->rewarded) {
      surface.caption = "Reward earned: close the ad";
    } else if (overlay.watched) {
      const double left = kRewardedSeconds - (engine.clock().realTime() - ad->shownAt);
      surface.caption = fmt::format("Reward in {} s", std::max(1, static_cast<int>(std::ceil(left))));
    } else {
      surface.caption = fmt::format("Watch for {} s for the reward", static_cast<int>(kRewardedSeconds));
    }
    overlay.surfaces.push_back(std::move(surface));
  }
}

}  // namespace host
