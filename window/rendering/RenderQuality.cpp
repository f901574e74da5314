#include "window/rendering/RenderQuality.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace window {

namespace {
// Six steps from the cheapest to the richest; a list of another length is spread over them. The
// pixels cost most on a software rasterizer, so the scale rises slowly; the start level (Medium)
// draws three quarters of them. The richest draws all of the terrain at every sample.
constexpr std::array<RenderQuality, 6> kSteps{{
    {0.5f, 220.0f, 0, false, 40.0f, 1},
    {0.65f, 300.0f, 0, false, 60.0f, 0},
    {0.75f, 400.0f, 1, true, 100.0f, 0},
    {0.9f, 550.0f, 1, true, 160.0f, 0},
    {1.0f, 750.0f, 2, true, 260.0f, 0},
    {1.0f, 1000.0f, 2, true, 1e6f, 0},
}};
}  // namespace

RenderQuality renderQualityOf(int level, int count) {
  if (count <= 1) return kSteps[3];
  const float share = static_cast<float>(std::clamp(level, 0, count - 1)) / static_cast<float>(count - 1);
  const auto step = static_cast<std::size_t>(std::lround(share * static_cast<float>(kSteps.size() - 1)));
  return kSteps[step];
}

}  // namespace window
