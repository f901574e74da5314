#include "game/GameClasses.h"

#include "engine/ClassRegistry.h"
#include "engine/FillTween.h"
#include "game/ads/AdPanelClose.h"
#include "game/ads/AdmobAdManager.h"
#include "game/ads/AdsManager.h"
#include "game/ads/Adsloadingadaptive.h"
#include "game/ads/CallAds.h"
#include "game/ads/CrashlyticsInit.h"
#include "game/ads/UmpManager.h"
#include "game/ads/ZentraConsentController.h"
#include "game/ads/adsloading.h"
#include "game/menu/CameraRot.h"
#include "game/menu/MenuController.h"
#include "game/menu/PlayerSelectionController.h"
#include "game/menu/TestDriveBus.h"
#include "game/shell/AutoTypeText.h"
#include "game/shell/Loading.h"
#include "game/shell/SoundController.h"
#include "game/shell/splash.h"
#include "game/shell/uGUITools.h"

namespace game {

void registerGameClasses(engine::ClassRegistry& registry) {
  // One line per class; keep them grouped by subsystem.

  // Game shell
  registry.add<splash>("splash");
  registry.add<Loading>("Loading");
  registry.add<SoundController>("SoundController");
  registry.add<AutoTypeText>("AutoTypeText");
  registry.add<uGUITools>("uGUITools");

  // Menu and garage
  registry.add<MenuController>("MenuController");
  registry.add<PlayerSelectionController>("PlayerSelectionController");
  registry.add<CameraRot>("CameraRot");
  registry.add<TestDriveBus>("TestDriveBus");

  // The engine's own: the fill animation of a bar
  registry.add<engine::FillTween>("FillTween");

  // Advertising
  registry.add<AdmobAdManager>("AdmobAdManager");
  registry.add<AdsManager>("AdsManager");
  registry.add<UmpManager>("UmpManager");
  registry.add<ZentraConsentController>("ZentraConsentController");
  registry.add<CrashlyticsInit>("CrashlyticsInit");
  registry.add<CallAds>("CallAds");
  registry.add<adsloading>("adsloading");
  registry.add<Adsloadingadaptive>("Adsloadingadaptive");
  registry.add<AdPanelClose>("AdPanelClose");
}

}  // namespace game
