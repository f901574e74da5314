/*
 * Turns an overlay's activation and deactivation into calls on the shared CallAds, and only logs
 * an error when there is none.
 */
#include "game/ads/adsloading.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/ads/CallAds.h"

namespace game {

namespace {
// Returns null after logging, so both callers test the result.
CallAds* facade(engine::Engine& engine) {
  if (!CallAds::instance) engine.log().error("adsloading: the scene holds no CallAds");
  return CallAds::instance;
}
}  // namespace

void adsloading::onActivate() {
  CallAds* ads = facade(engine());
  if (!ads) return;
  ads->showIntersitial();
  ads->showBottomLeftBanner();
}

void adsloading::onDeactivate() {
  if (CallAds* ads = facade(engine())) ads->hideBottomLeftBanner();
}

void adsloading::bind(engine::Binder<adsloading>&) {}

}  // namespace game
