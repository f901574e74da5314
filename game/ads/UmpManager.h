#pragma once

#include <optional>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/LifetimeGuard.h"
#include "game/ads/ConsentFlow.h"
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
  // Its next steps of the consent flow.
  static void consentUpdateFailed(engine::Engine& engine, const sdk::consent::FormError& error);
  static void formDismissed(engine::Engine& engine, std::optional<sdk::consent::FormError> error);
  static const ConsentFlow::Steps kSteps;
  // Ends the consent flow's callbacks with this component: a late answer does nothing here.
  engine::LifetimeGuard guard_{*this};
};

}  // namespace game
