#include "game/ads/ZentraConsentController.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

sdk::consent::ConsentModule* ZentraConsentController::consent(engine::Engine& engine) {
  return engine.services().get<sdk::consent::ConsentModule>();
}

void ZentraConsentController::onStart() {
  FuncStart();
}

void ZentraConsentController::FuncStart() {
  sdk::consent::ConsentModule* module = consent(engine());
  if (!module) {
    engine().log().error("ZentraConsentController: no consent module is available");
    return;
  }
  module->update(sdk::consent::RequestParameters{.tagForUnderAgeOfConsent = false},
                 [&engine = engine()](std::optional<sdk::consent::FormError> error) {
                   consentInfoUpdated(engine, error);
                 });
}

void ZentraConsentController::OnConsentInfoUpdated(std::optional<sdk::consent::FormError> error) {
  consentInfoUpdated(engine(), error);
}

void ZentraConsentController::consentInfoUpdated(engine::Engine& engine,
                                                 std::optional<sdk::consent::FormError> error) {
  if (error) {
    engine.log().error(error->toString());
    return;
  }
  sdk::consent::ConsentModule* module = consent(engine);
  if (!module) return;
  module->loadAndShowConsentFormIfRequired(
      [&engine](std::optional<sdk::consent::FormError> formError) { formDismissed(engine, formError); });
}

void ZentraConsentController::formDismissed(engine::Engine& engine,
                                            std::optional<sdk::consent::FormError> error) {
  // Written at every end of the form step, whether a form was needed or not.
  engine.log().info(kFormStepEnded);
  if (error) {
    engine.log().error(error->toString());
    return;
  }
  // Asked and left unanswered on purpose: this controller only gathers consent.
  if (sdk::consent::ConsentModule* module = consent(engine)) (void)module->canRequestAds();
}

void ZentraConsentController::bind(engine::Binder<ZentraConsentController>& binder) {
  binder.op("FuncStart", &ZentraConsentController::FuncStart);
}

}  // namespace game
