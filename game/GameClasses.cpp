#include "game/GameClasses.h"

#include "engine/ClassRegistry.h"

namespace game {

void registerGameClasses(engine::ClassRegistry& registry) {
  // One line per class; keep them grouped by subsystem.
  (void)registry;
}

}  // namespace game
