#pragma once

#include "engine/ClassRegistry.h"
#include "game/route/RouteTrigger.h"

namespace game {

// The trigger handler on the bus, reaching `Holder`.
class PlayerTrigger : public RouteTrigger {
 public:
  static void bind(engine::Binder<PlayerTrigger>& b) { bindShared(b); }

 protected:
  RouteController* controller() override;
};

}  // namespace game
