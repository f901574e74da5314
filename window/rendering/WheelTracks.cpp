#include "window/rendering/WheelTracks.h"

#include <algorithm>

namespace window {

void WheelTracks::setCapacity(std::size_t capacity) {
  if (capacity == ring_.size()) return;
  ring_.assign(capacity, TrackSegment{});
  laid_ = 0;
}

float WheelTracks::strength(const TrackSegment& segment, double now) {
  const auto age = static_cast<float>(now - segment.born);
  return std::clamp(1.0f - age / kFade, 0.0f, 1.0f);
}

void WheelTracks::roll(const void* owner, int wheel, const glm::vec3& at, bool marks, float width,
                       const glm::vec4& color, double now) {
  Wheel* slot = nullptr;
  for (Wheel& w : wheels_) {
    if (w.owner == owner && w.wheel == wheel) {
      slot = &w;
      break;
    }
  }
  if (!slot) {
    if (!marks) return;
    // A free place, else the one of the wheel seen longest ago (none is when all are this frame's).
    auto free = std::find_if(wheels_.begin(), wheels_.end(), [](const Wheel& w) { return !w.owner; });
    if (free == wheels_.end())
      free = std::find_if(wheels_.begin(), wheels_.end(), [](const Wheel& w) { return !w.seen; });
    if (free == wheels_.end()) return;
    slot = &*free;
    *slot = Wheel{owner, wheel, at, false, true};
  }
  slot->seen = true;
  if (!marks || ring_.empty()) {
    slot->open = false;
    return;
  }
  if (!slot->open) {
    slot->open = true;
    slot->last = at;
    return;
  }
  const glm::vec3 d = at - slot->last;
  const float gone = glm::length(glm::vec2(d.x, d.z));
  if (gone < kSpacing) return;
  // A jump no wheel rolls in a frame (the bus put somewhere else) starts a new track there.
  if (gone > 20 * kSpacing) {
    slot->last = at;
    return;
  }
  ring_[static_cast<std::size_t>(laid_ % ring_.size())] =
      TrackSegment{slot->last, at, width, static_cast<float>(now), color};
  ++laid_;
  slot->last = at;
}

void WheelTracks::endFrame() {
  for (Wheel& w : wheels_) {
    if (!w.seen) w = Wheel{};
    w.seen = false;
  }
}

void WheelTracks::clear() {
  std::fill(ring_.begin(), ring_.end(), TrackSegment{});
  laid_ = 0;
  wheels_.fill(Wheel{});
}

}  // namespace window
