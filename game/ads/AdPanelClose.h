#pragma once

#include "engine/ClassRegistry.h"
#include "engine/Component.h"

namespace game {

// On one of the ad result panels: its close button hides the panel. The ad manager only ever opens
// them (and swaps one for the other), so the player needs a way out.
class AdPanelClose : public engine::Component {
 public:
  void Close();

  static void bind(engine::Binder<AdPanelClose>& binder);
};

}  // namespace game
