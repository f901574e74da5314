/*
 * Clears both top corners when the component becomes active and asks for the standard corner
 * banners when it becomes inactive, looking the manager up afresh each time.
 */
#include "game/ads/Adsloadingadaptive.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/ads/AdsManager.h"

namespace game {

namespace {
AdsManager* manager(engine::Engine& engine) {
  // The null still goes back to the caller, which then skips its banner calls.
  if (!AdsManager::instance) engine.log().error("Adsloadingadaptive: there is no AdsManager");
  return AdsManager::instance;
}
}  // namespace

void Adsloadingadaptive::onActivate() {
  if (AdsManager* ads = manager(engine())) {
    ads->hideAdmobTopLeftBanner();
    ads->hideAdmobTopRightBanner();
  }
}

void Adsloadingadaptive::onDeactivate() {
  if (AdsManager* ads = manager(engine())) {
    ads->showAdMobBannerTopLeft();
    ads->showAdMobBannerTopRight();
  }
}

void Adsloadingadaptive::bind(engine::Binder<Adsloadingadaptive>&) {}

}  // namespace game
