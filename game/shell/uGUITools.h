#pragma once

#include "engine/ClassRegistry.h"
#include "engine/Component.h"

namespace game {

// Carries nothing and does nothing; scene data may still place it, so the class has to exist.
class uGUITools : public engine::Component {
 public:
  static void bind(engine::Binder<uGUITools>&) {}
};

}  // namespace game
