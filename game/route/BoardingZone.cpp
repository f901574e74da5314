#include "game/route/BoardingZone.h"

#include "game/route/RouteController.h"

namespace game {

void BoardingZone::onTrigger(engine::TriggerPhase phase, const engine::TriggerContact& contact) {
  // The enter report is not used: the button comes with the first stay report.
  if (contact.tag != "ThiredPerson" || phase == engine::TriggerPhase::Enter) return;
  RouteController* level = controller();
  if (level) RouteController::setActive(level->Doorbtn, phase == engine::TriggerPhase::Stay);
}

}  // namespace game
