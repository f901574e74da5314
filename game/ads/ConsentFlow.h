#pragma once

#include <optional>

#include "sdk/consent/ConsentModule.h"

namespace engine {
class Engine;
}

namespace game {

// The consent step the boot's consent components share: update the consent information, then load
// and show the form if one is required. Each component gives its own next steps. The answers may come
// after the component, and its scene, are gone (a first run's form kept open past the splash); they
// act through the engine alone, so the steps take the engine and nothing of the component.
class ConsentFlow {
 public:
  struct Steps {
    // The consent information could not be updated; no form follows.
    void (*updateFailed)(engine::Engine& engine, const sdk::consent::FormError& error);
    // The form step ended: the form was dismissed or none was needed (no error), or it failed.
    void (*formEnded)(engine::Engine& engine, std::optional<sdk::consent::FormError> error);
  };

  // Asks for the update; `owner` names the component in the line written when there is no module.
  static void start(engine::Engine& engine, const char* owner, Steps steps);
  // The update's answer: the form step, or `updateFailed`.
  static void consentInfoUpdated(engine::Engine& engine, Steps steps,
                                 std::optional<sdk::consent::FormError> error);
  static sdk::consent::ConsentModule* module(engine::Engine& engine);
};

}  // namespace game
