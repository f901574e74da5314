#pragma once

#include "engine/ClassRegistry.h"
#include "engine/Component.h"

namespace game {

// On an overlay object: showing the overlay asks for an interstitial and the bottom-left banner,
// hiding it hides that banner, through the scene's CallAds. The interstitial request is not taken
// back when the overlay goes.
class adsloading : public engine::Component {
 public:
  void onActivate() override;
  void onDeactivate() override;

  static void bind(engine::Binder<adsloading>& binder);
};

}  // namespace game
