#include "window/rendering/RenderQuality.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace window {

namespace {
// Six steps from the cheapest to the richest; a list of another length is spread over them. The
// pixels cost most on a software rasterizer, so the scale rises slowly; the start level (Medium)
// draws three quarters of them. The terrain's triangles cost the rasterizer most as they are set up,
// so even the richest draws the far land coarser. The sun's shadows come in from High up, on a small
// map at first: its texels are a few centimetres across the bus's surroundings either way.
constexpr std::array<RenderQuality, 6> kSteps{{
    {0.5f, 220.0f, 0, false, 30.0f, 1, 40.0f, 0, 0.0f, 120, 0, 256},
    {0.65f, 300.0f, 0, false, 35.0f, 0, 50.0f, 0, 0.0f, 200, 400, 512},
    {0.75f, 400.0f, 1, true, 45.0f, 0, 70.0f, 0, 0.0f, 320, 800, 768},
    {0.9f, 550.0f, 1, true, 55.0f, 0, 90.0f, 1024, 30.0f, 480, 1200, 1024},
    {1.0f, 750.0f, 2, true, 70.0f, 0, 120.0f, 1024, 35.0f, 640, 1600, 1536},
    {1.0f, 1000.0f, 2, true, 90.0f, 0, 150.0f, 2048, 40.0f, 800, 2000, 2048},
}};
}  // namespace

RenderQuality renderQualityOf(int level, int count) {
  if (count <= 1) return kSteps[3];
  const float share = static_cast<float>(std::clamp(level, 0, count - 1)) / static_cast<float>(count - 1);
  const auto step = static_cast<std::size_t>(std::lround(share * static_cast<float>(kSteps.size() - 1)));
  return kSteps[step];
}

}  // namespace window
