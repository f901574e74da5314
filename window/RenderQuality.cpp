#include "window/RenderQuality.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace window {

namespace {
// Six steps from the cheapest to the richest; a list of another length is spread over them.
constexpr std::array<RenderQuality, 6> kSteps{{
    {0.5f, 220.0f, 0, false},
    {0.7f, 320.0f, 0, false},
    {0.85f, 450.0f, 1, true},
    {1.0f, 600.0f, 1, true},
    {1.0f, 800.0f, 2, true},
    {1.0f, 1100.0f, 2, true},
}};
}  // namespace

RenderQuality renderQualityOf(int level, int count) {
  if (count <= 1) return kSteps[3];
  const float share = static_cast<float>(std::clamp(level, 0, count - 1)) / static_cast<float>(count - 1);
  const auto step = static_cast<std::size_t>(std::lround(share * static_cast<float>(kSteps.size() - 1)));
  return kSteps[step];
}

}  // namespace window
