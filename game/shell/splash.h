#pragma once

#include "engine/ClassRegistry.h"
#include "engine/Component.h"

namespace game {

// The splash timer of the boot scene: the menu comes 5 s after the boot scene starts, unless the ad
// start-up chain or the second ad manager has already taken the player away from the boot scene.
class splash : public engine::Component {
 public:
  static constexpr double kDelay = 5.0;

  static void bind(engine::Binder<splash>& b);

  void onStart() override;
  // Run by the DelayedCall of the same name.
  void dely();
};

}  // namespace game
