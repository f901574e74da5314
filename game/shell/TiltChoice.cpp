#include "game/shell/TiltChoice.h"

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/RunSettings.h"
#include "engine/SceneObject.h"

namespace game {

void TiltChoice::bind(engine::Binder<TiltChoice>& b) {
  b.field("button", &TiltChoice::button).op("tilt", &TiltChoice::tilt).op("touch", &TiltChoice::touch);
}

void TiltChoice::onActivate() {
  offer();
}

void TiltChoice::onFrame() {
  // The browser may learn of the sensor only after the page started (its first reading).
  offer();
}

void TiltChoice::offer() {
  const bool can = engine().device().tilt;
  if (button && button.object->activeSelf() != can) button.object->setActive(can);
  // A phone that stops telling its tilt leaves the wheel to the fingers.
  if (!can && engine().run().tiltSteering) engine().run().tiltSteering = false;
}

void TiltChoice::tilt() {
  if (engine().device().tilt) engine().run().tiltSteering = true;
}

void TiltChoice::touch() {
  engine().run().tiltSteering = false;
}

}  // namespace game
