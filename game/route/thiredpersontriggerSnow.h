#pragma once

#include "engine/ClassRegistry.h"
#include "game/route/BoardingZone.h"

namespace game {

// The boarding zone of the scene of `HolderSnow`.
class thiredpersontriggerSnow : public BoardingZone {
 public:
  static void bind(engine::Binder<thiredpersontriggerSnow>&) {}

 protected:
  RouteController* controller() override;
};

}  // namespace game
