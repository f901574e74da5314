/*
 * Gives the boarding zone its controller from Holder's instance for this engine.
 */
#include "game/route/thiredpersontrigger.h"

#include "game/route/Holder.h"

namespace game {

RouteController* thiredpersontrigger::controller() {
  return Holder::Instance(engine());
}

}  // namespace game
