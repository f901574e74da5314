#pragma once

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"

namespace game {

// The settings' switch for the phone's short vibrations (a knock, a checkpoint, the coins, a rewarded
// unlock): the device's own setting, kept by its platform. Its button shows only where the device can
// vibrate, and says whether they are on.
class VibrationSwitch : public engine::Component {
 public:
  engine::ButtonRef button;

  static void bind(engine::Binder<VibrationSwitch>& b);

  void onActivate() override;
  void onFrame() override;

  void Toggle();

 private:
  void show();
};

}  // namespace game
