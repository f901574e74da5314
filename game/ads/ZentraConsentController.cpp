/*
 * Runs the consent flow from the start of the scene. ConsentFlow receives two static steps, one
 * for a failed update and one for the end of the form, and their results go to the log. The steps
 * take the engine as an argument, so they need no pointer to this component, and guard_ goes with
 * them on both ways into the flow.
 */
#include "game/ads/ZentraConsentController.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

namespace {
constexpr const char* kRequester = "ZentraConsentController";
}  // namespace

const ConsentFlow::Steps ZentraConsentController::kSteps{&ZentraConsentController::consentUpdateFailed,
                                                         &ZentraConsentController::formDismissed};

void ZentraConsentController::onStart() {
  FuncStart();
}

void ZentraConsentController::FuncStart() {
  ConsentFlow::start(engine(), kRequester, kSteps, guard_);
}

void ZentraConsentController::OnConsentInfoUpdated(std::optional<sdk::consent::FormError> error) {
  ConsentFlow::consentInfoUpdated(engine(), kSteps, guard_, error);
}

void ZentraConsentController::consentUpdateFailed(engine::Engine& engine,
                                                  const sdk::consent::FormError& error) {
  engine.log().error(error.toString());
}

void ZentraConsentController::formDismissed(engine::Engine& engine,
                                            std::optional<sdk::consent::FormError> error) {
  // Written at every end of the form step, whether a form was needed or not.
  engine.log().info(kFormStepEnded);
  // An error ends the step here, so the module is asked only after a form step without one. The
  // module pointer can be null and is tested first.
  if (error) {
    engine.log().error(error->toString());
    return;
  }
  // Asked and left unanswered on purpose: this controller only gathers consent.
  if (sdk::consent::ConsentModule* module = ConsentFlow::module(engine)) (void)module->canRequestAds();
}

void ZentraConsentController::bind(engine::Binder<ZentraConsentController>& binder) {
  binder.op("FuncStart", &ZentraConsentController::FuncStart);
}

}  // namespace game
