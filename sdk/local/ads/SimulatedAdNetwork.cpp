/*
 * Passes the ads interface on to one shared core and delivers what that core produces. Calls from
 * the game only change the core's state or queue work there; the reports come back out in
 * advance(), which posts them directly or through a worker thread. The four full-screen loaders
 * share one template that turns the core's untyped record into the ad type the caller asked for.
 * Settings changes go through the core too, so the only state kept here is the post function and
 * the worker.
 */
#include "sdk/local/ads/SimulatedAdNetwork.h"

#include <stdexcept>
#include <utility>

#include "sdk/local/ads/DeliveryWorker.h"
#include "sdk/local/ads/SimulatedAdCore.h"
#include "sdk/local/ads/SimulatedBannerView.h"
#include "sdk/local/ads/SimulatedFullScreenAd.h"

namespace sdk::ads {

SimulatedAdNetwork::SimulatedAdNetwork(Settings settings, PostToMain postToMain, DebugLog log)
    : core_(std::make_shared<SimulatedAdCore>(std::move(settings), std::move(log))),
      post_(std::move(postToMain)) {
  // Tests the member, because the parameter has already been moved from by the time the body runs.
  if (!post_) throw std::invalid_argument("SimulatedAdNetwork needs a PostToMain to deliver its reports");
}

// Defined here because the header only forward-declares DeliveryWorker, and unique_ptr needs the
// full type to delete it. The worker is the last member declared, so it goes first, while post_
// and the core still exist.
SimulatedAdNetwork::~SimulatedAdNetwork() = default;

void SimulatedAdNetwork::initialize(std::function<void(const InitializationStatus&)> onComplete) {
  core_->initialize(std::move(onComplete));
}

std::shared_ptr<BannerView> SimulatedAdNetwork::createBanner(const std::string& unitId, AdSize size,
                                                             AdPosition position) {
  return std::make_shared<SimulatedBannerView>(core_, core_->createBanner(unitId, size, position));
}

// Used only by the four loaders below, so the definition can stay in this file. Nothing checks
// that Ad and `format` belong together; each loader has to pair them correctly.
template <class Ad>
void SimulatedAdNetwork::loadFullScreen(AdFormat format, const std::string& unitId, const AdRequest& request,
                                        LoadCallback<Ad> onLoaded) {
  // The answer waits in the core's own queue. A shared pointer captured there would make the core
  // keep itself alive, so the lambda holds a weak one.
  std::weak_ptr<SimulatedAdCore> core = core_;
  core_->load(format, unitId, request,
              [core, onLoaded = std::move(onLoaded)](
                  std::shared_ptr<SimulatedAdCore::FullScreenRecord> record, std::optional<AdError> error) {
                // A load without a callback still goes to the core as a request; only its result
                // is dropped.
                if (!onLoaded) return;
                if (!record) {
                  onLoaded(nullptr, std::move(error));
                  return;
                }
                // The caller gets either an ad and no error, or a null ad and the error.
                onLoaded(std::make_shared<SimulatedFullScreenAd<Ad>>(core, std::move(record)), std::nullopt);
              });
}

void SimulatedAdNetwork::loadInterstitial(const std::string& unitId, const AdRequest& request,
                                          LoadCallback<InterstitialAd> onLoaded) {
  loadFullScreen<InterstitialAd>(AdFormat::Interstitial, unitId, request, std::move(onLoaded));
}

void SimulatedAdNetwork::loadRewarded(const std::string& unitId, const AdRequest& request,
                                      LoadCallback<RewardedAd> onLoaded) {
  loadFullScreen<RewardedAd>(AdFormat::Rewarded, unitId, request, std::move(onLoaded));
}

void SimulatedAdNetwork::loadRewardedInterstitial(const std::string& unitId, const AdRequest& request,
                                                  LoadCallback<RewardedInterstitialAd> onLoaded) {
  loadFullScreen<RewardedInterstitialAd>(AdFormat::RewardedInterstitial, unitId, request,
                                         std::move(onLoaded));
}

void SimulatedAdNetwork::loadAppOpen(const std::string& unitId, const AdRequest& request,
                                     LoadCallback<AppOpenAd> onLoaded) {
  loadFullScreen<AppOpenAd>(AdFormat::AppOpen, unitId, request, std::move(onLoaded));
}

void SimulatedAdNetwork::advance(double realSeconds) {
  // The reports are taken out before the first one is posted, so the core's lock is not held if
  // posting leads to code that calls back into the network.
  std::vector<SimulatedAdCore::Report> reports = core_->advance(realSeconds);
  // Read on each call, so a switch made between two frames already decides how this frame's
  // reports travel.
  if (core_->settings().threaded) {
    // Created on the first threaded frame and kept for the following ones.
    if (!worker_) worker_ = std::make_unique<DeliveryWorker>(post_);
    worker_->deliver(std::move(reports));
    return;
  }
  // Back in direct mode the worker is dropped; turning threading on again makes a new one. Does
  // nothing when there is none.
  worker_.reset();
  // Posted in the order the core returned them, which callers rely on to see events in sequence.
  for (auto& report : reports) post_(std::move(report));
}

bool SimulatedAdNetwork::initialized() const {
  return core_->initialized();
}

SimulatedAdNetwork::Settings SimulatedAdNetwork::settings() const {
  return core_->settings();
}
void SimulatedAdNetwork::setSettings(const Settings& settings) {
  core_->setSettings(settings);
}
// This setter and the ones below capture their arguments by reference, which is valid only as long
// as update() runs the change before it returns.
void SimulatedAdNetwork::setInitDelay(double seconds) {
  core_->update([&](Settings& s) { s.initDelay = seconds; });
}
void SimulatedAdNetwork::setLatency(double seconds) {
  core_->update([&](Settings& s) { s.latency = seconds; });
}
void SimulatedAdNetwork::setFill(AdFormat format, bool on) {
  core_->update([&](Settings& s) { s.setFill(format, on); });
}
void SimulatedAdNetwork::setFillRate(double rate) {
  core_->update([&](Settings& s) { s.fillRate = rate; });
}
void SimulatedAdNetwork::setOffline(bool offline) {
  core_->update([&](Settings& s) { s.offline = offline; });
}
void SimulatedAdNetwork::setSeed(std::uint64_t seed) {
  core_->update([&](Settings& s) { s.seed = seed; });
}
void SimulatedAdNetwork::setThreaded(bool threaded) {
  core_->update([&](Settings& s) { s.threaded = threaded; });
}
void SimulatedAdNetwork::setScreenSize(int width, int height) {
  // Both sides change in one update, so the new width is not applied on its own with the old
  // height.
  core_->update([&](Settings& s) {
    s.screenWidth = width;
    s.screenHeight = height;
  });
}

int SimulatedAdNetwork::requestCount(AdFormat format) const {
  return core_->requestCount(format);
}
int SimulatedAdNetwork::requestCount(AdFormat format, const std::string& unitId) const {
  return core_->requestCount(format, unitId);
}

std::optional<AdFormat> SimulatedAdNetwork::showing() const {
  return core_->showing();
}
bool SimulatedAdNetwork::closeShowing() {
  return core_->closeShowing();
}
bool SimulatedAdNetwork::watchShowing() {
  return core_->watchShowing();
}
bool SimulatedAdNetwork::clickShowing() {
  return core_->clickShowing();
}
// The core holds this as a single flag, so calling it twice before a show does not add up to two
// failures.
void SimulatedAdNetwork::failNextShow() {
  core_->failNextShow();
}
BannerState SimulatedAdNetwork::bannerState(AdPosition position, SizeKind kind) const {
  return core_->bannerState(position, kind);
}

AdsOnScreen SimulatedAdNetwork::onScreen() const {
  return core_->onScreen();
}

}  // namespace sdk::ads
