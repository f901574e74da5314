/*
 * Shows the door button from trigger reports and the ground disc from a check made every frame,
 * both through the level that a subclass supplies in controller().
 */
#include "game/route/BoardingZone.h"

#include "engine/SceneObject.h"
#include "game/route/RouteController.h"

namespace game {

void BoardingZone::onTrigger(engine::TriggerPhase phase, const engine::TriggerContact& contact) {
  // The enter report is not used: the button comes with the first stay report.
  if (contact.tag != "ThiredPerson" || phase == engine::TriggerPhase::Enter) return;
  RouteController* level = controller();
  if (level) RouteController::setActive(level->Doorbtn, phase == engine::TriggerPhase::Stay);
}

void BoardingZone::onStart() {
  disc_ = object().findChild("Disc");
  showDisc();
}

void BoardingZone::onFrame() {
  showDisc();
}

void BoardingZone::showDisc() {
  if (!disc_) return;
  RouteController* level = controller();
  // A driver hidden through a parent is not on foot either, hence the whole hierarchy is asked.
  const bool onFoot = level && level->thiredperson && level->thiredperson->activeInHierarchy();
  if (disc_->activeSelf() != onFoot) disc_->setActive(onFoot);
}

}  // namespace game
