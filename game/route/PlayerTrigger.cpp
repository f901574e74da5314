/*
 * Routes the shared bus trigger handling to the controller that Holder::Instance returns.
 */
#include "game/route/PlayerTrigger.h"

#include "game/route/Holder.h"

namespace game {

RouteController* PlayerTrigger::controller() {
  return Holder::Instance(engine());
}

}  // namespace game
