#pragma once

#include "engine/ClassRegistry.h"
#include "engine/Component.h"

namespace game {

class RouteController;

// The trigger handler on the bus of a route scene, written once for both modes: `PlayerTrigger` and
// `PlayerTriggerSnow` tell it which controller they reach. It runs the pick-up and drop-off
// sequences, the checkpoints, the mud and water indicators and boarding (`Door`).
class RouteTrigger : public engine::Component {
 public:
  void onTrigger(engine::TriggerPhase phase, const engine::TriggerContact& contact) override;

  void Door();
  void delyemoji();
  void blackpanelpickdely();
  void pickcutsceneoff();
  void blackpanelDropdely();
  void Dropcutsceneoff();
  void Completedely();

  template <class T>
  static void bindShared(engine::Binder<T>& b) {
    using R = RouteTrigger;
    b.template shares<R>()
        .op("Door", &R::Door)
        .op("delyemoji", &R::delyemoji)
        .op("blackpanelpickdely", &R::blackpanelpickdely)
        .op("pickcutsceneoff", &R::pickcutsceneoff)
        .op("blackpanelDropdely", &R::blackpanelDropdely)
        .op("Dropcutsceneoff", &R::Dropcutsceneoff)
        .op("Completedely", &R::Completedely);
  }

 protected:
  // The mode's level controller, through its Instance; null when the scene has none.
  virtual RouteController* controller() = 0;

 private:
  void stopAt(const engine::TriggerContact& contact, bool pickUp);
  void checkpoint(const engine::TriggerContact& contact, int kind);
};

}  // namespace game
