/*
 * Switches the drag of a bridge's bodies when one of two tagged markers enters the trigger.
 */
#include "game/route/BridgeDamping.h"

#include <algorithm>

#include "engine/SceneObject.h"

namespace game {

void BridgeDamping::onTrigger(engine::TriggerPhase phase, const engine::TriggerContact& contact) {
  if (phase != engine::TriggerPhase::Enter) return;
  float damping = 0;
  if (contact.tag == beforeTag_) {
    damping = kBefore;
  } else if (contact.tag == afterTag_) {
    damping = kAfter;
  } else {
    return;
  }
  // Each marker works once.
  if (contact.other) contact.other->setActive(false);
  // With 30 segments only the first 24 are changed; a shorter list is taken whole.
  const std::size_t count = std::min(bridgeSegments.size(), kMaxSegments);
  for (std::size_t k = 0; k < count; ++k) {
    if (!bridgeSegments[k]) continue;
    bridgeSegments[k]->drag = damping;
    bridgeSegments[k]->angularDrag = damping;
  }
}

}  // namespace game
