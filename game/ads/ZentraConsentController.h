#pragma once

#include <optional>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/LifetimeGuard.h"
#include "game/ads/ConsentFlow.h"
#include "sdk/consent/ConsentModule.h"

namespace game {

// Gathers the player's consent as soon as its scene starts, and nothing more: it starts no ads and
// loads no scene, whatever the answer (UmpManager is the one that moves the boot on).
class ZentraConsentController : public engine::Component {
 public:
  static constexpr const char* kFormStepEnded = "Consent form Required";

  void onStart() override;

  void FuncStart();
  void OnConsentInfoUpdated(std::optional<sdk::consent::FormError> error);

  static void bind(engine::Binder<ZentraConsentController>& binder);

 private:
  // Its next steps of the consent flow.
  static void consentUpdateFailed(engine::Engine& engine, const sdk::consent::FormError& error);
  static void formDismissed(engine::Engine& engine, std::optional<sdk::consent::FormError> error);
  static const ConsentFlow::Steps kSteps;
  // Ends the consent flow's callbacks with this component: a late answer does nothing here.
  engine::LifetimeGuard guard_{*this};
};

}  // namespace game
