#pragma once

#include <optional>

#include "engine/LifetimeGuard.h"
#include "sdk/consent/ConsentModule.h"

namespace engine {
class Engine;
}

namespace game {

// The consent step the boot's consent components share: update the consent information, then load
// and show the form if one is required. Each component gives its own next steps. The consent flow
// ends with the boot scene: an answer that comes after the component, and its scene, are gone (a first
// run's form kept open past the splash) is kept by the consent module for later starts, but it runs
// none of the component's steps, so it starts no ad boot in this run. The guard, the component's own,
// says whether the component is still there.
class ConsentFlow {
 public:
  struct Steps {
    // The consent information could not be updated; no form follows.
    void (*updateFailed)(engine::Engine& engine, const sdk::consent::FormError& error);
    // The form step ended: the form was dismissed or none was needed (no error), or it failed.
    void (*formEnded)(engine::Engine& engine, std::optional<sdk::consent::FormError> error);
  };

  // Asks for the update; `owner` names the component in the line written when there is no module.
  static void start(engine::Engine& engine, const char* owner, Steps steps,
                    const engine::LifetimeGuard& guard);
  // The update's answer: the form step, or `updateFailed`.
  static void consentInfoUpdated(engine::Engine& engine, Steps steps, const engine::LifetimeGuard& guard,
                                 std::optional<sdk::consent::FormError> error);
  static sdk::consent::ConsentModule* module(engine::Engine& engine);
};

}  // namespace game
