/*
 * Forwards a scene's banner and interstitial requests to whichever ad manager is registered at
 * that moment. onCreate publishes the component through the static instance and the destructor
 * withdraws it. Each operation passes its manager through one null check, which logs and drops the
 * call when there is none.
 */
#include "game/ads/CallAds.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/ads/AdmobAdManager.h"
#include "game/ads/AdsManager.h"

namespace game {

CallAds* CallAds::instance = nullptr;

CallAds::~CallAds() {
  // A facade created later may already have replaced this one, and its registration must survive
  // this destructor.
  if (instance == this) instance = nullptr;
}

void CallAds::onCreate() {
  instance = this;
}

namespace {
// The managers come with the boot scene and never go; a missing one is a broken scene set-up, worth a
// line rather than a crash.
template <class Manager>
Manager* target(engine::Engine& engine, Manager* instance, const char* operation, const char* manager) {
  // Names the operation and the manager, as in "CallAds.showIntersitial: there is no
  // AdmobAdManager".
  if (!instance) engine.log().error(std::string("CallAds.") + operation + ": there is no " + manager);
  return instance;
}
}  // namespace

void CallAds::showBottomLeftBanner() {
  if (auto* ads = target(engine(), AdsManager::instance, "showBottomLeftBanner", "AdsManager")) {
    ads->showAdMobRectangleBannerBottomLeft();
  }
}

void CallAds::hideBottomLeftBanner() {
  if (auto* ads = target(engine(), AdsManager::instance, "hideBottomLeftBanner", "AdsManager")) {
    // Hides the whole bottom-left group, not just the rectangle shown above.
    ads->hideAdmobBottomLeftBanner();
  }
}

void CallAds::showIntersitial() {
  if (auto* ads = target(engine(), AdmobAdManager::instance, "showIntersitial", "AdmobAdManager")) {
    ads->ShowAdmobInterstitialAd();
  }
}

void CallAds::bind(engine::Binder<CallAds>& binder) {
  binder.staticField("instance", &CallAds::instance)
      .op("showBottomLeftBanner", &CallAds::showBottomLeftBanner)
      .op("hideBottomLeftBanner", &CallAds::hideBottomLeftBanner)
      .op("showIntersitial", &CallAds::showIntersitial)
      .resetStatics([] { instance = nullptr; });
}

}  // namespace game
