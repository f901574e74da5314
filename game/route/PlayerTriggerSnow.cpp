/*
 * Routes the shared bus trigger handling to the controller that HolderSnow::Instance returns.
 */
#include "game/route/PlayerTriggerSnow.h"

#include "game/route/HolderSnow.h"

namespace game {

RouteController* PlayerTriggerSnow::controller() {
  return HolderSnow::Instance(engine());
}

}  // namespace game
