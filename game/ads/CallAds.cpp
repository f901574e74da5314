#include "game/ads/CallAds.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/ads/AdmobAdManager.h"

namespace game {

CallAds* CallAds::instance = nullptr;

CallAds::~CallAds() {
  if (instance == this) instance = nullptr;
}

void CallAds::onCreate() {
  instance = this;
}

void CallAds::showBottomLeftBanner() {}

void CallAds::hideBottomLeftBanner() {}

void CallAds::showIntersitial() {
  // The managers come with the boot scene and never go; a missing one is a broken scene set-up,
  // worth a line rather than a crash.
  if (!AdmobAdManager::instance) {
    engine().log().error("CallAds.showIntersitial: there is no AdmobAdManager");
    return;
  }
  AdmobAdManager::instance->ShowAdmobInterstitialAd();
}

void CallAds::bind(engine::Binder<CallAds>& binder) {
  binder.staticField("instance", &CallAds::instance)
      .op("showBottomLeftBanner", &CallAds::showBottomLeftBanner)
      .op("hideBottomLeftBanner", &CallAds::hideBottomLeftBanner)
      .op("showIntersitial", &CallAds::showIntersitial)
      .resetStatics([] { instance = nullptr; });
}

}  // namespace game
