#include "game/ads/UmpManager.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/ads/AdsManager.h"
#include "game/shell/SceneFlow.h"

namespace game {

namespace {
constexpr const char* kRequester = "UmpManager";
}  // namespace

sdk::consent::ConsentModule* UmpManager::consent() const {
  return engine().services().get<sdk::consent::ConsentModule>();
}

void UmpManager::onStart() {
  invoke("FuncStart", kStartDelay);
}

void UmpManager::FuncStart() {
  sdk::consent::ConsentModule* module = consent();
  if (!module) {
    engine().log().error("UmpManager: no consent module is available");
    return;
  }
  // No test or debug settings: the request carries the under-age tag alone, always false.
  module->update(
      sdk::consent::RequestParameters{.tagForUnderAgeOfConsent = false},
      guard_([this](std::optional<sdk::consent::FormError> error) { OnConsentInfoUpdated(error); }));
}

void UmpManager::OnConsentInfoUpdated(std::optional<sdk::consent::FormError> error) {
  if (error) {
    SceneFlow::leaveBootSceneToNext(engine(), kRequester);
    engine().log().error(error->toString());
    return;
  }
  sdk::consent::ConsentModule* module = consent();
  if (!module) return;
  module->loadAndShowConsentFormIfRequired(
      guard_([this](std::optional<sdk::consent::FormError> formError) { onFormDismissed(formError); }));
}

void UmpManager::onFormDismissed(std::optional<sdk::consent::FormError> error) {
  if (error) {
    engine().log().error(error->toString());
    SceneFlow::leaveBootSceneToNext(engine(), kRequester);
    return;
  }
  sdk::consent::ConsentModule* module = consent();
  if (module && module->canRequestAds() && AdsManager::instance && AdsManager::instance->alive()) {
    AdsManager::instance->InitializeAdmob();
  }
}

void UmpManager::bind(engine::Binder<UmpManager>& binder) {
  binder.op("FuncStart", &UmpManager::FuncStart);
}

}  // namespace game
