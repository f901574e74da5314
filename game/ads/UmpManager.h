#pragma once

#include <optional>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "sdk/consent/ConsentModule.h"

namespace game {

// Gathers the player's consent at boot and then starts the first ad manager's boot, which hands the
// game over to the next scene. When the consent step fails it leaves the boot scene itself; when
// consent is gathered but forbids ads, it does nothing more (the splash timer moves the game on).
class UmpManager : public engine::Component {
 public:
  static constexpr double kStartDelay = 0.25;

  void onStart() override;

  void FuncStart();
  void OnConsentInfoUpdated(std::optional<sdk::consent::FormError> error);

  static void bind(engine::Binder<UmpManager>& binder);

 private:
  // The consent answers may come after the boot scene, and this component with it, is gone (a first
  // run's form kept open past the splash); they act through the engine alone, so a late answer still
  // starts the ad boot.
  static void consentInfoUpdated(engine::Engine& engine, std::optional<sdk::consent::FormError> error);
  static void formDismissed(engine::Engine& engine, std::optional<sdk::consent::FormError> error);
  static sdk::consent::ConsentModule* consent(engine::Engine& engine);
};

}  // namespace game
