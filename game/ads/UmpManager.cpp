#include "game/ads/UmpManager.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/ads/AdsManager.h"
#include "game/shell/SceneFlow.h"

namespace game {

namespace {
constexpr const char* kRequester = "UmpManager";
}  // namespace

sdk::consent::ConsentModule* UmpManager::consent(engine::Engine& engine) {
  return engine.services().get<sdk::consent::ConsentModule>();
}

void UmpManager::onStart() {
  invoke<&UmpManager::FuncStart>(kStartDelay);
}

void UmpManager::FuncStart() {
  sdk::consent::ConsentModule* module = consent(engine());
  if (!module) {
    engine().log().error("UmpManager: no consent module is available");
    return;
  }
  // No test or debug settings: the request carries the under-age tag alone, always false.
  module->update(sdk::consent::RequestParameters{.tagForUnderAgeOfConsent = false},
                 [&engine = engine()](std::optional<sdk::consent::FormError> error) {
                   consentInfoUpdated(engine, error);
                 });
}

void UmpManager::OnConsentInfoUpdated(std::optional<sdk::consent::FormError> error) {
  consentInfoUpdated(engine(), error);
}

void UmpManager::consentInfoUpdated(engine::Engine& engine, std::optional<sdk::consent::FormError> error) {
  if (error) {
    SceneFlow::leaveBootSceneToNext(engine, kRequester);
    engine.log().error(error->toString());
    return;
  }
  sdk::consent::ConsentModule* module = consent(engine);
  if (!module) return;
  module->loadAndShowConsentFormIfRequired(
      [&engine](std::optional<sdk::consent::FormError> formError) { formDismissed(engine, formError); });
}

void UmpManager::formDismissed(engine::Engine& engine, std::optional<sdk::consent::FormError> error) {
  if (error) {
    engine.log().error(error->toString());
    SceneFlow::leaveBootSceneToNext(engine, kRequester);
    return;
  }
  sdk::consent::ConsentModule* module = consent(engine);
  if (module && module->canRequestAds() && AdsManager::instance && AdsManager::instance->alive()) {
    AdsManager::instance->InitializeAdmob();
  }
}

void UmpManager::bind(engine::Binder<UmpManager>& binder) {
  binder.op("FuncStart", &UmpManager::FuncStart);
}

}  // namespace game
