/*
 * Starts the consent flow after a delay and acts on its outcome. A failed update or form is logged
 * and leaves the boot scene, while a form step without error initializes AdMob if ads may be
 * requested.
 */
#include "game/ads/UmpManager.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/ads/AdsManager.h"
#include "game/ads/ConsentFlow.h"
#include "game/shell/SceneFlow.h"

namespace game {

namespace {
constexpr const char* kRequester = "UmpManager";
}  // namespace

const ConsentFlow::Steps UmpManager::kSteps{&UmpManager::consentUpdateFailed, &UmpManager::formDismissed};

void UmpManager::onStart() {
  invoke<&UmpManager::FuncStart>(kStartDelay);
}

void UmpManager::FuncStart() {
  ConsentFlow::start(engine(), kRequester, kSteps, guard_);
}

void UmpManager::OnConsentInfoUpdated(std::optional<sdk::consent::FormError> error) {
  // Enters the flow at the update's answer, without the request FuncStart makes.
  ConsentFlow::consentInfoUpdated(engine(), kSteps, guard_, error);
}

// Static and handed the engine, since Steps holds plain function pointers that carry no component.
void UmpManager::consentUpdateFailed(engine::Engine& engine, const sdk::consent::FormError& error) {
  SceneFlow::leaveBootSceneToNext(engine, kRequester);
  engine.log().error(error.toString());
}

void UmpManager::formDismissed(engine::Engine& engine, std::optional<sdk::consent::FormError> error) {
  if (error) {
    engine.log().error(error->toString());
    SceneFlow::leaveBootSceneToNext(engine, kRequester);
    return;
  }
  sdk::consent::ConsentModule* module = ConsentFlow::module(engine);
  // Ending without an error does not by itself permit ads, so the module is asked.
  if (module && module->canRequestAds() && AdsManager::instance && AdsManager::instance->alive()) {
    AdsManager::instance->InitializeAdmob();
  }
}

void UmpManager::bind(engine::Binder<UmpManager>& binder) {
  binder.op("FuncStart", &UmpManager::FuncStart);
}

}  // namespace game
