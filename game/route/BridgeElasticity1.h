#pragma once

#include "engine/ClassRegistry.h"
#include "game/route/BridgeDamping.h"

namespace game {

// The bridge markers "level6in" (before) and "level6out" (after).
class BridgeElasticity1 : public BridgeDamping {
 public:
  BridgeElasticity1() : BridgeDamping("level6in", "level6out") {}
  static void bind(engine::Binder<BridgeElasticity1>& b) {
    b.field("bridgeSegments", &BridgeElasticity1::bridgeSegments);
  }
};

}  // namespace game
