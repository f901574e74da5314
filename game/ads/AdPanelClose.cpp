/*
 * Hides its own scene object when the bound "Close" operation is called.
 */
#include "game/ads/AdPanelClose.h"

#include "engine/SceneObject.h"

namespace game {

void AdPanelClose::Close() {
  object().setActive(false);
}

void AdPanelClose::bind(engine::Binder<AdPanelClose>& binder) {
  binder.op("Close", &AdPanelClose::Close);
}

}  // namespace game
