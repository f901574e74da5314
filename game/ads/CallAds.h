#pragma once

#include "engine/ClassRegistry.h"
#include "engine/Component.h"

namespace game {

// The ad facade of one scene: the game screens and the ad-loading overlays call it instead of the
// ad managers. It only forwards, to the manager instances registered at the time of the call.
class CallAds : public engine::Component {
 public:
  // The facade created last; each scene whose screens call it holds one.
  static CallAds* instance;

  ~CallAds() override;
  void onCreate() override;

  void showBottomLeftBanner();
  void hideBottomLeftBanner();
  void showIntersitial();

  static void bind(engine::Binder<CallAds>& binder);
};

}  // namespace game
