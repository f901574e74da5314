/*
 * Fills the engine's class registry with the game's component classes, one add call per class,
 * plus a single class that belongs to the engine itself. Each call ties a C++ type to a text name,
 * so the type is fixed at compile time while the name stays plain data. The function keeps no
 * state of its own: its whole result lies in the registry the caller passes in.
 */
#include "game/GameClasses.h"

#include "engine/ClassRegistry.h"
#include "engine/FillTween.h"
#include "game/ads/AdPanelClose.h"
#include "game/ads/AdmobAdManager.h"
#include "game/ads/AdsManager.h"
#include "game/ads/Adsloadingadaptive.h"
#include "game/ads/CallAds.h"
#include "game/ads/CrashlyticsInit.h"
#include "game/ads/PrivacyOptionsButton.h"
#include "game/ads/UmpManager.h"
#include "game/ads/ZentraConsentController.h"
#include "game/ads/adsloading.h"
#include "game/menu/BusNameText.h"
#include "game/menu/CameraRot.h"
#include "game/menu/MenuController.h"
#include "game/menu/PlayerSelectionController.h"
#include "game/menu/TestDriveBus.h"
#include "game/route/BridgeElasticity.h"
#include "game/route/BridgeElasticity1.h"
#include "game/route/CutsceneWalk.h"
#include "game/route/FigureAnimation.h"
#include "game/route/Holder.h"
#include "game/route/HolderSnow.h"
#include "game/route/LevelResults.h"
#include "game/route/PlayerTrigger.h"
#include "game/route/PlayerTriggerSnow.h"
#include "game/route/RouteGuide.h"
#include "game/route/TrafficController.h"
#include "game/route/TrafficVehicle.h"
#include "game/route/thiredpersontrigger.h"
#include "game/route/thiredpersontriggerSnow.h"
#include "game/shell/AutoTypeText.h"
#include "game/shell/ChoiceGroup.h"
#include "game/shell/Loading.h"
#include "game/shell/SoundController.h"
#include "game/shell/TiltChoice.h"
#include "game/shell/VibrationSwitch.h"
#include "game/shell/splash.h"
#include "game/shell/uGUITools.h"

namespace game {

// A name cannot be found before its add call has run, so this belongs ahead of any work that looks
// classes up by name. A new class needs both its header above and a line here.
void registerGameClasses(engine::ClassRegistry& registry) {
  // One line per class; keep them grouped by subsystem.

  // Game shell
  registry.add<splash>("splash");
  registry.add<Loading>("Loading");
  registry.add<SoundController>("SoundController");
  registry.add<AutoTypeText>("AutoTypeText");
  registry.add<ChoiceGroup>("ChoiceGroup");
  registry.add<TiltChoice>("TiltChoice");
  registry.add<VibrationSwitch>("VibrationSwitch");
  registry.add<uGUITools>("uGUITools");

  // Route levels
  registry.add<Holder>("Holder");
  // The Snow classes are types of their own with their own entries; registering the plain one does
  // not cover them.
  registry.add<HolderSnow>("HolderSnow");
  registry.add<LevelResults>("LevelResults");
  registry.add<RouteGuide>("RouteGuide");
  registry.add<TrafficController>("TrafficController");
  registry.add<TrafficVehicle>("TrafficVehicle");
  registry.add<PlayerTrigger>("PlayerTrigger");
  registry.add<PlayerTriggerSnow>("PlayerTriggerSnow");
  // The string is the contract with the scene data, not the C++ identifier. Correcting the
  // spelling here alone would leave data that uses the old name without its class.
  registry.add<thiredpersontrigger>("thiredpersontrigger");
  registry.add<thiredpersontriggerSnow>("thiredpersontriggerSnow");
  registry.add<BridgeElasticity>("BridgeElasticity");
  registry.add<BridgeElasticity1>("BridgeElasticity1");
  registry.add<CutsceneWalk>("CutsceneWalk");
  registry.add<FigureAnimation>("FigureAnimation");

  // Menu and garage
  registry.add<MenuController>("MenuController");
  registry.add<PlayerSelectionController>("PlayerSelectionController");
  registry.add<CameraRot>("CameraRot");
  registry.add<BusNameText>("BusNameText");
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
  // This name and the next differ in more than their first letter's case; they stand for two
  // separate types.
  registry.add<adsloading>("adsloading");
  registry.add<Adsloadingadaptive>("Adsloadingadaptive");
  registry.add<AdPanelClose>("AdPanelClose");
  registry.add<PrivacyOptionsButton>("PrivacyOptionsButton");
}

}  // namespace game
