#pragma once

#include "engine/ClassRegistry.h"
#include "game/route/BoardingZone.h"

namespace game {

// The boarding zone of the scene of `Holder`.
class thiredpersontrigger : public BoardingZone {
 public:
  static void bind(engine::Binder<thiredpersontrigger>&) {}

 protected:
  RouteController* controller() override;
};

}  // namespace game
