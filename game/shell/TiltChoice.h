#pragma once

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"

namespace game {

// The settings' third steering choice, beside the touch buttons and the wheel: the phone's tilt turns
// the wheel. Like the other two it lives for the run. Its button calls the menu's steering() (the run's
// choice and the vehicle's mode 2, as the wheel) and then tilt(); the other two call touch(), so the
// wheel is a finger's again. The button shows only on a device that can tell how it is held.
class TiltChoice : public engine::Component {
 public:
  engine::ButtonRef button;

  static void bind(engine::Binder<TiltChoice>& b);

  void onActivate() override;
  void onFrame() override;

  void tilt();
  void touch();

 private:
  void offer();
};

}  // namespace game
