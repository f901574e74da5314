#pragma once

#include "engine/ClassRegistry.h"
#include "game/route/RouteTrigger.h"

namespace game {

// The trigger handler on the bus, reaching `HolderSnow`.
class PlayerTriggerSnow : public RouteTrigger {
 public:
  static void bind(engine::Binder<PlayerTriggerSnow>& b) { bindShared(b); }

 protected:
  RouteController* controller() override;
};

}  // namespace game
