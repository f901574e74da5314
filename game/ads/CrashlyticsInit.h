#pragma once

#include "engine/ClassRegistry.h"
#include "engine/Component.h"

namespace game {

// Starts the crash-report SDK when its scene starts. The SDK's dependency check ends on a worker thread
// of its task system; the continuation there touches nothing but the SDK (and the thread-safe log), so
// it needs no hand-off to the main thread and may outlive this component.
class CrashlyticsInit : public engine::Component {
 public:
  void onStart() override;

  static void bind(engine::Binder<CrashlyticsInit>& binder);
};

}  // namespace game
