/*
 * Runs one level of a route scene from set-up to completion. onStart picks the level, bus and
 * fittings from the saved keys, freezes and places the bus, then plays the level's intro if it has
 * one, which leads to the instruction that okay() closes. While the bus is free, onFrame watches
 * for it being stranded; that and a fall both end in putBusBack, which prefers the pose
 * markerPassed stored. Pausing changes the engine's own clock and volume, so each way out of the
 * pause sets both back to 1. levelindex must be set before atLevel or levelObject is used.
 */
#include "game/route/RouteController.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ProgressStore.h"
#include "engine/RouteLookup.h"
#include "engine/SceneObject.h"
#include "game/ads/AdmobAdManager.h"
#include "game/ads/AdsManager.h"
#include "game/ads/CallAds.h"
#include "game/shell/BusDrive.h"
#include "game/shell/ProgressKeys.h"
#include "game/shell/SavedIndex.h"

namespace game {

namespace {
// The ad singletons may be null; these helpers then do nothing, so the buttons that call them
// still work.
void showIntersitial() {
  if (CallAds::instance) CallAds::instance->showIntersitial();
}
void showBottomLeftBanner() {
  if (CallAds::instance) CallAds::instance->showBottomLeftBanner();
}
void hideBottomLeftBanner() {
  if (CallAds::instance) CallAds::instance->hideBottomLeftBanner();
}
void showRewardedVideo() {
  if (AdmobAdManager::instance) AdmobAdManager::instance->ShowRewardedVideoAd();
}
// The variant object the saved key picks; a key outside the array picks entry 0 with an error line.
int activateSaved(engine::Engine& engine, const char* key, std::vector<engine::SceneObject*>& items) {
  const auto index = SavedIndex::read(engine, key, items.size());
  // The check matters for an empty list, which has no entry 0 to switch on. Only the picked object
  // is touched: the others keep the state the scene gave them.
  if (index < items.size()) RouteController::setActive(items[index], true);
  return static_cast<int>(index);
}
}  // namespace

void RouteController::setActive(engine::SceneObject* object, bool active) {
  if (object) object->setActive(active);
}

// atLevel gives null for a level without an entry, and the object then stays where it is.
void RouteController::place(engine::SceneObject* object, const engine::Pose* point) {
  if (!object || !point) return;
  object->setPosition(point->position);
  object->setRotation(point->rotation);
}

// Replaces the whole set of constraints instead of adding to it, so passing FreezeAll drops
// whatever was set before.
void RouteController::setConstraints(engine::BodyConstraints constraints) const {
  if (player && player->body) player->body->constraints = constraints;
}

void RouteController::setEngineSoundCeiling(float ceiling) const {
  if (player && player->vehicle) player->vehicle->maxEngineSoundVolume = ceiling;
}

void RouteController::onStart() {
  setUp();
}

void RouteController::markerPassed() {
  if (!player) return;
  // Upright, heading where it heads, whatever it leaned by as it passed.
  recovery_ = engine::Pose{player->position(),
                           {0, engine::headingOf(engine::Quat::fromEuler(player->rotation())), 0}};
}

void RouteController::onFrame() {
  if (!player || !player->body || !player->activeInHierarchy()) return;
  // A bus held still (before boarding, at a stop) is where the level wants it.
  if (player->body->constraints == engine::BodyConstraints::FreezeAll) {
    // Time stranded before the hold must not count once the bus is free again.
    stranding_.reset();
    return;
  }
  engine::SceneObject* level = levelObject(levels);
  const engine::Route* road = level ? engine::routeAround(*level) : nullptr;
  const engine::SceneObject* ford = level ? level->findChild("WaterZone") : nullptr;
  // A level without a WaterZone, or with an inactive one, never counts as a ford.
  const bool inFord = ford && ford->activeInHierarchy() && engine().overlapping(*ford, *player);
  const BusRecovery::Trouble trouble = BusRecovery::troubleOf(*player, road, inFord);
  // Called on each frame the bus is free, whatever the trouble, so that the recovery can follow
  // how long it lasts.
  if (stranding_.stranded(trouble, engine().clock().deltaTime())) {
    engine().log().info(std::string("RouteController: the bus ") + BusRecovery::describe(trouble) +
                        " for 3 s; it is back on the road at the last marker it passed");
    putBusBack();
  }
}

void RouteController::putBusBack() {
  const engine::Pose* start = atLevel(startposition);
  // Before the first marker there is no stored pose, so the start point serves; with neither, the
  // bus stays put and the screen does not go black.
  const engine::Pose* at = recovery_ ? &*recovery_ : start;
  if (!at) return;
  place(player, at);
  // A fall comes through here too, so time counted at the old place is dropped before the bus goes
  // on.
  stranding_.reset();
  blackOut();
}

void RouteController::onFall(engine::SceneObject& fallen) {
  if (&fallen == player) {
    putBusBack();
  } else if (&fallen == thiredperson && player) {
    // Where the level set it down beside the bus, turned with the bus from its start point.
    const engine::Pose* busStart = atLevel(startposition);
    const engine::Pose* start = atLevel(Thiredpersonposition);
    if (!busStart || !start) return;
    // The driver's offset from the bus is first turned back by the bus's start heading, then
    // forward by its present one. With a start heading of 90 and a present one of 180, the offset
    // and the driver's own heading both turn by 90. Only y angles are used, so a leaning bus does
    // not tilt the offset and the height difference is kept.
    const float turn = player->rotation().y - busStart->rotation.y;
    const engine::Quat undo = engine::Quat::fromEuler({0, -busStart->rotation.y, 0});
    const engine::Quat now = engine::Quat::fromEuler({0, player->rotation().y, 0});
    const engine::Vec3 offset = undo.rotate(start->position - busStart->position);
    const engine::Pose beside{player->position() + now.rotate(offset), {0, start->rotation.y + turn, 0}};
    place(thiredperson, &beside);
    blackOut();
  }
}

void RouteController::blackOut() {
  setActive(blckpanel, true);
  // The panel is switched off by a delayed call, so blackpanelfalldely has to stay paired with
  // this.
  invoke<&RouteController::blackpanelfalldely>(kFallBlackOut);
}

void RouteController::blackpanelfalldely() {
  setActive(blckpanel, false);
}

void RouteController::setUp() {
  engine::Engine& e = engine();
  e.clock().setTargetFrameRate(0);
  // The saved indices are read through SavedIndex: a damaged save, or a next level past the last,
  // picks entry 0 instead of reading past the scene's arrays, and the completion uses that index.
  levelindex = static_cast<int>(SavedIndex::read(e, mode_.levelKey, levels.size()));
  busindex = activateSaved(e, keys::CurrentPlayer, bus);
  BusDrive::apply(e, player, busindex);
  // busindex was checked against bus, not busgate, which may be shorter, hence the second test.
  if (!busgatemesh.name.empty() && static_cast<std::size_t>(busindex) < busgate.size()) {
    e.graphics().material(busgatemesh.name).mainTexture = busgate[busindex].name;
  }
  setActive(levelObject(levels), true);
  Roof = activateSaved(e, keys::Roof, playerRoof);
  Top = activateSaved(e, keys::FrontBumper, playerFront);
  Back = activateSaved(e, keys::BackBumper, playerBack);
  // FreezeAll is also what onFrame takes for a held bus, so no stranding is counted until the
  // constraints change.
  setConstraints(engine::BodyConstraints::FreezeAll);
  place(thiredperson, atLevel(Thiredpersonposition));
  place(player, atLevel(startposition));
  setEngineSoundCeiling(0.0f);

  // A level past the intro table (a scene with more levels than intros) has no intro, but its top
  // banners are shown all the same.
  if (static_cast<std::size_t>(levelindex) < mode_.intros.size()) playIntro(mode_.intros[levelindex]);

  if (AdsManager::instance) {
    AdsManager::instance->showAdMobBannerTopLeft();
    AdsManager::instance->showAdMobBannerTopRight();
  }
}

void RouteController::playIntro(const RouteIntro& intro) {
  // LevelResults reads this counter at completion, so marks from an earlier play must go first.
  engine().store().remove(keys::checkp);
  setActive(thiredpersonobj, false);
  // A negative cutscene means no opening film: the camera and instruction come at once. Otherwise
  // dely1 brings them after intro.seconds.
  if (intro.cutscene < 0) {
    setActive(Vexocamera, true);
    setActive(levelObject(instruction), true);
    setActive(snowbus, true);
    setActive(snowbus1, true);
  } else {
    if (static_cast<std::size_t>(intro.cutscene) < cutscene.size()) setActive(cutscene[intro.cutscene], true);
    invoke<&RouteController::dely1>(intro.seconds);
  }
}

// Only cancels the timed dely1; the camera, instruction and cut-scene are left as they are.
void RouteController::Skip() {
  cancelInvoke<&RouteController::dely1>();
}

void RouteController::dely1() {
  setActive(Vexocamera, true);
  setActive(levelObject(instruction), true);
  // Switches off every intro cut-scene of the mode, so it need not know which one played.
  for (int k : mode_.introCutscenes) {
    if (static_cast<std::size_t>(k) < cutscene.size()) setActive(cutscene[k], false);
  }
}

// Brings back thiredpersonobj, which playIntro hid for the opening.
void RouteController::okay() {
  setActive(Vexocamera, false);
  setActive(thiredpersonobj, true);
  setActive(levelObject(instruction), false);
}

void RouteController::inter() {
  showIntersitial();
}

void RouteController::rewarded() {
  if (engine().device().online()) showRewardedVideo();
}

void RouteController::Pause_Bus() {
  showIntersitial();
  showBottomLeftBanner();
  engine().clock().setTimeScale(0.0f);
  engine().masterVolume = 0.0f;
  setActive(canvas, false);
  setActive(pausepannel, true);
}

void RouteController::resume_Bus() {
  engine().clock().setTimeScale(1.0f);
  hideBottomLeftBanner();
  engine().masterVolume = 1.0f;
  setActive(pausepannel, false);
  setActive(canvas, true);
}

// Ends the pause like resume_Bus but leaves pausepannel and canvas alone.
void RouteController::resume_Bus1() {
  engine().clock().setTimeScale(1.0f);
  hideBottomLeftBanner();
  engine().masterVolume = 1.0f;
}

void RouteController::restart_Bus() {
  engine().clock().setTimeScale(1.0f);
  hideBottomLeftBanner();
  engine().masterVolume = 1.0f;
  engine().scenes().load(mode_.sceneIndex);
}

void RouteController::restart() {
  engine().clock().setTimeScale(1.0f);
  engine().masterVolume = 1.0f;
  engine().scenes().load(mode_.sceneIndex);
}

void RouteController::Home_Bus() {
  engine().clock().setTimeScale(1.0f);
  hideBottomLeftBanner();
  showIntersitial();
  engine().masterVolume = 1.0f;
  engine().scenes().load(1);
}

void RouteController::Complete_Bus() {
  engine::ProgressStore& store = engine().store();
  engine().masterVolume = 0.0f;
  setActive(canvas, false);
  // Indices above 3, the fifth level onward, get no next button.
  if (levelindex > 3) setActive(nextbtn, false);
  // The level played is `levelindex`, the saved key as the set-up read it (entry 0 for a damaged
  // key), so a key outside the levels cannot pay at every completion.
  if (levelindex >= store.read(mode_.unlockKey)) {
    // With the unlock value at 2, finishing index 2 pays 1000 plus Counter and raises the value to
    // 3; replaying index 2 then fails the test and pays nothing. These writes must come before
    // completepannel opens, because LevelResults reads the money and unlock value once it sees its
    // panel active.
    store.write(keys::UserMoney, store.read(keys::UserMoney) + 1000);
    store.write(keys::UserMoney, store.read(keys::UserMoney) + Counter);
    store.write(mode_.unlockKey, store.read(mode_.unlockKey) + 1);
  }
  setActive(levelObject(levels), false);
  showIntersitial();
  setActive(completepannel, true);
  showBottomLeftBanner();
}

void RouteController::Next_Bus() {
  engine().clock().setTimeScale(1.0f);
  hideBottomLeftBanner();
  engine().masterVolume = 1.0f;
  // Saves only which level to load; the unlock value was already raised in Complete_Bus. After the
  // last level this index lies past the array, and setUp falls back to entry 0.
  engine().store().write(mode_.levelKey, levelindex + 1);
  engine().scenes().load(mode_.sceneIndex);
}

void RouteController::hornon() {
  unlockWithReward(hornreward, hornbtn, &RouteController::enableHorn);
}

// Switching off asks for no reward, unlike hornon.
void RouteController::hornoff() {
  if (horn) horn->setEnabled(false);
}

void RouteController::hornon1() {
  if (horn1) horn1->setEnabled(true);
}

void RouteController::hornoff1() {
  if (horn1) horn1->setEnabled(false);
}

void RouteController::soundon() {
  engine().masterVolume = 1.0f;
}

void RouteController::soundoff() {
  engine().masterVolume = 0.0f;
}

void RouteController::arrow() {
  unlockWithReward(arrowreward, arrowbtn, &RouteController::touchButtons);
}

void RouteController::steering() {
  unlockWithReward(streeingreward, streeingbtn, &RouteController::steeringWheel);
}

void RouteController::camerachange() {
  unlockWithReward(camerareward, camerabtn, &RouteController::changeCamera);
}

// owed refers to the button's own flag, so clearing it here lasts for later presses. While a
// reward is owed and the device is offline, the press only opens internetpannel: the flag stays
// set and the effect is not applied. Once cleared, the button works offline too. The effect runs
// in the same call that requests the video, without waiting for a result from it.
void RouteController::unlockWithReward(bool& owed, engine::SceneObject* button,
                                       void (RouteController::*effect)()) {
  const bool online = engine().device().online();
  if (owed) {
    if (!online) {
      setActive(internetpannel, true);
      return;
    }
    showRewardedVideo();
    if (button) setActive(button->child(0), false);
    owed = false;
  }
  // Applied once per press, the first (rewarded) one included.
  (this->*effect)();
}

void RouteController::enableHorn() {
  if (horn) horn->setEnabled(true);
}

// The control choice goes into the engine's run state, not into this controller.
void RouteController::touchButtons() {
  engine().run().mobileControlMode = 0;
}

void RouteController::steeringWheel() {
  engine().run().mobileControlMode = 2;
}

void RouteController::changeCamera() {
  if (player && player->vehicle) player->vehicle->changeCamera();
}

}  // namespace game
