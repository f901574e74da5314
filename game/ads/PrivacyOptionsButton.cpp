/*
 * Asks the consent module at each activation whether the row should show, and opens the module's
 * options form on a tap.
 */
#include "game/ads/PrivacyOptionsButton.h"

#include <optional>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "sdk/consent/ConsentModule.h"

namespace game {

void PrivacyOptionsButton::onActivate() {
  if (!row) return;
  const sdk::consent::ConsentModule* consent = engine().services().get<sdk::consent::ConsentModule>();
  // Without a consent module the row hides, just as when no options are required.
  row->setActive(consent && consent->privacyOptionsRequired());
}

void PrivacyOptionsButton::ShowPrivacyOptions() {
  sdk::consent::ConsentModule* consent = engine().services().get<sdk::consent::ConsentModule>();
  if (!consent) {
    engine().log().error("PrivacyOptionsButton: no consent module is available");
    return;
  }
  // The form may end after this component is gone; the guard then drops the answer, so engine() is
  // not reached through a dead object.
  consent->showPrivacyOptionsForm(guard_([this](std::optional<sdk::consent::FormError> error) {
    if (error) engine().log().error(error->toString());
  }));
}

void PrivacyOptionsButton::bind(engine::Binder<PrivacyOptionsButton>& binder) {
  binder.field("row", &PrivacyOptionsButton::row)
      .op("ShowPrivacyOptions", &PrivacyOptionsButton::ShowPrivacyOptions);
}

}  // namespace game
