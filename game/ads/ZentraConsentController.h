#pragma once

#include <optional>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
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
  // The consent answers may come after this component's scene is gone (a form kept open past the
  // splash); they act through the engine alone, so the end of the form step is still written.
  static void consentInfoUpdated(engine::Engine& engine, std::optional<sdk::consent::FormError> error);
  static void formDismissed(engine::Engine& engine, std::optional<sdk::consent::FormError> error);
  static sdk::consent::ConsentModule* consent(engine::Engine& engine);
};

}  // namespace game
