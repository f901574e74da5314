#pragma once

#include "engine/ClassRegistry.h"
#include "engine/Component.h"

namespace game {

// On an overlay object that covers the top of the screen: while it is shown, the top-corner banners
// of AdsManager are hidden; when it goes, the standard top-left and top-right banners are asked for
// again, whether or not they were on screen before.
class Adsloadingadaptive : public engine::Component {
 public:
  void onActivate() override;
  void onDeactivate() override;

  static void bind(engine::Binder<Adsloadingadaptive>& binder);
};

}  // namespace game
