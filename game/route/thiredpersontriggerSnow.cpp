/*
 * Gives the boarding zone its controller from HolderSnow's instance for this engine.
 */
#include "game/route/thiredpersontriggerSnow.h"

#include "game/route/HolderSnow.h"

namespace game {

RouteController* thiredpersontriggerSnow::controller() {
  return HolderSnow::Instance(engine());
}

}  // namespace game
