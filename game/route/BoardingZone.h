#pragma once

#include "engine/Component.h"

namespace game {

class RouteController;

// The boarding zone at the bus door, written once for both modes: while the on-foot driver stands in
// it the door button is shown; when the driver leaves (or boards, which deactivates the driver inside
// the zone, so the engine reports the exit) it is hidden.
class BoardingZone : public engine::Component {
 public:
  void onTrigger(engine::TriggerPhase phase, const engine::TriggerContact& contact) override;

 protected:
  virtual RouteController* controller() = 0;
};

}  // namespace game
