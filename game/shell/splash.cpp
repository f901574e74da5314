/*
 * Asks SceneFlow for the menu kDelay seconds after onStart, and ignores whether the request was
 * taken.
 */
#include "game/shell/splash.h"

#include "game/shell/SceneFlow.h"
#include "game/shell/SceneList.h"

namespace game {

void splash::bind(engine::Binder<splash>& b) {
  b.op("dely", &splash::dely);
}

void splash::onStart() {
  invoke<&splash::dely>(kDelay);
}

void splash::dely() {
  SceneFlow::leaveBootScene(engine(), kMenuScene, "splash");
}

}  // namespace game
