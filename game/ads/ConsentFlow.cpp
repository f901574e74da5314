/*
 * Runs the consent step as a chain of guarded SDK callbacks. start requests the update and its
 * answer goes to consentInfoUpdated, which either reports the error or asks for the form, whose
 * end reaches formEnded.
 */
#include "game/ads/ConsentFlow.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

sdk::consent::ConsentModule* ConsentFlow::module(engine::Engine& engine) {
  return engine.services().get<sdk::consent::ConsentModule>();
}

void ConsentFlow::start(engine::Engine& engine, const char* owner, Steps steps,
                        const engine::LifetimeGuard& guard) {
  sdk::consent::ConsentModule* consent = module(engine);
  if (!consent) {
    engine.log().error(std::string(owner) + ": no consent module is available");
    // Neither of the caller's steps runs on this path; the log line is the only result.
    return;
  }
  // No test or debug settings: the request carries the under-age tag alone, always false.
  consent->update(sdk::consent::RequestParameters{.tagForUnderAgeOfConsent = false},
                  guard([&engine, steps, &guard](std::optional<sdk::consent::FormError> error) {
                    // The guard is captured by reference because it belongs to the component, and
                    // this body runs only while that component exists; steps is copied.
                    consentInfoUpdated(engine, steps, guard, error);
                  }));
}

void ConsentFlow::consentInfoUpdated(engine::Engine& engine, Steps steps, const engine::LifetimeGuard& guard,
                                     std::optional<sdk::consent::FormError> error) {
  if (error) {
    steps.updateFailed(engine, *error);
    return;
  }
  sdk::consent::ConsentModule* consent = module(engine);
  if (!consent) return;
  consent->loadAndShowConsentFormIfRequired(
      guard([&engine, steps](std::optional<sdk::consent::FormError> formError) {
        steps.formEnded(engine, formError);
      }));
}

}  // namespace game
