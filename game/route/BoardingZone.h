#pragma once

#include "engine/Component.h"

namespace game {

class RouteController;

// The boarding zone at the bus door, written once for both modes: while the on-foot driver stands in
// it the door button is shown; when the driver leaves (or boards, which deactivates the driver inside
// the zone, so the engine reports the exit) it is hidden. Its disc on the ground (the child "Disc")
// shows only while the driver is on foot; the zone itself hears the driver all the same.
class BoardingZone : public engine::Component {
 public:
  void onTrigger(engine::TriggerPhase phase, const engine::TriggerContact& contact) override;
  void onStart() override;
  void onFrame() override;

 protected:
  virtual RouteController* controller() = 0;

 private:
  void showDisc();
  engine::SceneObject* disc_ = nullptr;
};

}  // namespace game
