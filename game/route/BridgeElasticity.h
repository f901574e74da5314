#pragma once

#include "engine/ClassRegistry.h"
#include "game/route/BridgeDamping.h"

namespace game {

// The bridge markers "Carhjhj" (before) and "afterkjkjh" (after).
class BridgeElasticity : public BridgeDamping {
 public:
  BridgeElasticity() : BridgeDamping("Carhjhj", "afterkjkjh") {}
  static void bind(engine::Binder<BridgeElasticity>& b) {
    b.field("bridgeSegments", &BridgeElasticity::bridgeSegments);
  }
};

}  // namespace game
