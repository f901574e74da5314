#pragma once

#include <string>
#include <vector>

#include "engine/FieldCodec.h"

namespace game {

// One bus's statistics on the selection panel: the bars it fills and how far, bar i at position i.
struct CarStats {
  std::string CarName;
  std::vector<engine::ImageRef> CarStatsFillImg;
  std::vector<float> Stats;

  static void bind(engine::RecordBinder<CarStats>& b) {
    b.field("CarName", &CarStats::CarName)
        .field("CarStatsFillImg", &CarStats::CarStatsFillImg)
        .field("Stats", &CarStats::Stats);
  }
};

}  // namespace game
