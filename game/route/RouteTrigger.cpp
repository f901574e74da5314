/*
 * Turns the bus's trigger contacts into level events. A stop runs as a chain of timed steps, each
 * scheduling the next: freeze and black-out, the cut-scene 1.5 seconds later, its end after 8
 * more; a pick-up then gives the bus back, while a drop-off waits another 2 seconds and completes
 * the level. A timed step looks the level controller up afresh and does nothing if there is none.
 * What the steps change lives on that controller and in the progress store, not here.
 */
#include "game/route/RouteTrigger.h"

#include <string>

#include "engine/Engine.h"
#include "engine/ProgressStore.h"
#include "engine/SceneObject.h"
#include "game/route/RouteController.h"
#include "game/shell/ProgressKeys.h"

namespace game {

namespace {
void deactivateMarker(const engine::TriggerContact& contact) {
  if (contact.other) contact.other->setActive(false);
}
void play(engine::SoundRef& sound) {
  if (sound) sound->play();
}
}  // namespace

void RouteTrigger::onTrigger(engine::TriggerPhase phase, const engine::TriggerContact& contact) {
  RouteController* level = controller();
  if (!level) return;
  const std::string& tag = contact.tag;
  if (phase == engine::TriggerPhase::Enter) {
    if (tag == "Pick") stopAt(contact, true);
    if (tag == "Drop") stopAt(contact, false);
    if (tag == "Check") checkpoint(contact, 0);
    if (tag == "Check1") checkpoint(contact, 1);
    if (tag == "Check2") checkpoint(contact, 2);
    return;
  }
  // Enter has returned by now, so staying in the zone shows the indicator and leaving it hides it.
  const bool inside = phase == engine::TriggerPhase::Stay;
  if (tag == "Mud") RouteController::setActive(level->Mudp, inside);
  if (tag == "Waterp") RouteController::setActive(level->waterp, inside);
}

// Uses the controller unchecked, so it may be called only once onTrigger has found one.
void RouteTrigger::stopAt(const engine::TriggerContact& contact, bool pickUp) {
  RouteController& level = *controller();
  deactivateMarker(contact);
  level.setConstraints(engine::BodyConstraints::FreezeAll);
  RouteController::setActive(level.canvas, false);
  // TrafficController takes this panel as a shot about the bus and removes the cars within its
  // reach while the view is black.
  RouteController::setActive(level.blckpanel, true);
  RouteController::place(level.player, level.atLevel(pickUp ? level.pickposition : level.Dropposition));
  if (pickUp) {
    invoke<&RouteTrigger::blackpanelpickdely>(1.5);
  } else {
    invoke<&RouteTrigger::blackpanelDropdely>(1.5);
  }
  level.markerPassed();
}

void RouteTrigger::blackpanelpickdely() {
  RouteController* level = controller();
  if (!level) return;
  RouteController::setActive(level->Vexocamera, false);
  RouteController::setActive(level->blckpanel, false);
  RouteController::setActive(level->levelObject(level->Pickpeople), false);
  RouteController::setActive(level->levelObject(level->Pickcutscene), true);
  play(level->doorOpen);
  invoke<&RouteTrigger::pickcutsceneoff>(8.0);
}

// Ends the pick-up: turning the HUD back on also lets RouteGuide show again, and the constraints
// are lifted last, once the bus's camera is back.
void RouteTrigger::pickcutsceneoff() {
  RouteController* level = controller();
  if (!level) return;
  RouteController::setActive(level->levelObject(level->Pickcutscene), false);
  play(level->doorClose);
  RouteController::setActive(level->Vexocamera, true);
  RouteController::setActive(level->canvas, true);
  level->setConstraints(engine::BodyConstraints::None);
}

void RouteTrigger::blackpanelDropdely() {
  RouteController* level = controller();
  if (!level) return;
  RouteController::setActive(level->Vexocamera, false);
  RouteController::setActive(level->blckpanel, false);
  RouteController::setActive(level->levelObject(level->Dropcutscene), true);
  play(level->doorOpen);
  invoke<&RouteTrigger::Dropcutsceneoff>(8.0);
}

// Unlike the pick-up's end, this leaves the HUD off and the bus frozen, as the level completes 2
// seconds later.
void RouteTrigger::Dropcutsceneoff() {
  RouteController* level = controller();
  if (!level) return;
  RouteController::setActive(level->levelObject(level->Dropcutscene), false);
  play(level->doorClose);
  RouteController::setActive(level->Vexocamera, true);
  invoke<&RouteTrigger::Completedely>(2.0);
}

void RouteTrigger::Completedely() {
  if (RouteController* level = controller()) level->Complete_Bus();
}

// The kind indexes both arrays below, so it must be 0 to 2; the controller must exist, which
// onTrigger has checked.
void RouteTrigger::checkpoint(const engine::TriggerContact& contact, int kind) {
  RouteController& level = *controller();
  deactivateMarker(contact);
  engine::SoundRef sounds[] = {level.Checkpoint, level.Checkpoint1, level.Checkpoint2};
  engine::SceneObject* emojis[] = {level.emoji, level.emoji1, level.emoji2};
  if (sounds[kind]) sounds[kind]->play();
  RouteController::setActive(emojis[kind], true);
  engine::ProgressStore& store = engine().store();
  store.write(keys::checkp, store.read(keys::checkp) + 1);
  store.write(keys::checkp, store.read(keys::checkp) + level.N);
  if (level.check) level.check->text = std::to_string(store.read(keys::checkp));
  invoke<&RouteTrigger::delyemoji>(1.5);
  level.markerPassed();
}

// The timer carries no kind, so all three are hidden whichever was shown.
void RouteTrigger::delyemoji() {
  RouteController* level = controller();
  if (!level) return;
  RouteController::setActive(level->emoji, false);
  RouteController::setActive(level->emoji1, false);
  RouteController::setActive(level->emoji2, false);
}

// Hands over from walking to driving. With the figure off, RouteGuide no longer counts the player
// as on foot and turns from the door to the level's markers; the constraints are lifted so that
// the bus can move.
void RouteTrigger::Door() {
  RouteController* level = controller();
  if (!level) return;
  RouteController::setActive(level->thiredperson, false);
  RouteController::setActive(level->thiredpersonobj, false);
  RouteController::setActive(level->canvas, true);
  RouteController::setActive(level->Vexocamera, true);
  RouteController::setActive(level->Driver, true);
  level->setConstraints(engine::BodyConstraints::None);
  level->setEngineSoundCeiling(0.5f);
  play(level->doorBoard);
  // The control choice of the run's menu visits (0 when none was made leaves both groups alone).
  switch (engine().run().mobileControlChoice) {
    case 1:
      RouteController::setActive(level->arrows, false);
      RouteController::setActive(level->streeings, true);
      break;
    case 2:
      RouteController::setActive(level->arrows, true);
      RouteController::setActive(level->streeings, false);
      break;
    default:
      break;
  }
}

}  // namespace game
