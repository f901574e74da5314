/*
 * Mirrors the device's vibration support and setting onto the button every frame, so a change made
 * elsewhere shows without a call.
 */
#include "game/shell/VibrationSwitch.h"

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace game {

void VibrationSwitch::bind(engine::Binder<VibrationSwitch>& b) {
  b.field("button", &VibrationSwitch::button).op("Toggle", &VibrationSwitch::Toggle);
}

void VibrationSwitch::onActivate() {
  show();
}

void VibrationSwitch::onFrame() {
  show();
}

void VibrationSwitch::show() {
  if (!button) return;
  const engine::Device& device = engine().device();
  // setActive is called only on a change, as show() runs every frame.
  if (button.object->activeSelf() != device.vibration) button.object->setActive(device.vibration);
  button->text = device.vibrationOn ? "Vibration on" : "Vibration off";
}

void VibrationSwitch::Toggle() {
  engine().device().vibrationOn = !engine().device().vibrationOn;
  show();
}

}  // namespace game
