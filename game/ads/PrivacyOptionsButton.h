#pragma once

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/LifetimeGuard.h"

namespace engine {
class SceneObject;
}

namespace game {

// The settings' way back to the consent choice. Where the consent module says the game must offer one
// (a place whose rules ask for consent), `row` (the button and its label) shows each time this object
// does, and hides where it need not; the button's tap opens the module's privacy options, the consent
// form again. What the player
// answers there is the module's to keep.
class PrivacyOptionsButton : public engine::Component {
 public:
  // Shown where the module asks for privacy options: the settings' row with the button.
  engine::SceneObject* row = nullptr;

  void onActivate() override;

  void ShowPrivacyOptions();

  static void bind(engine::Binder<PrivacyOptionsButton>& binder);

 private:
  engine::LifetimeGuard guard_{*this};
};

}  // namespace game
