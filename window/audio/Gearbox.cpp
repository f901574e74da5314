#include "window/audio/Gearbox.h"

#include <algorithm>
#include <cmath>

namespace window {

float Gearbox::upAt(float load) {
  return 1500.0f + 700.0f * std::clamp(load, 0.0f, 1.0f);
}

float Gearbox::downAt(float load) {
  // Below what a change up lands on at any load (upAt / the step between gears, about 1.5), so the
  // box never hunts between two gears at a steady speed.
  return 950.0f + 300.0f * std::clamp(load, 0.0f, 1.0f);
}

float Gearbox::wheelRevs(int gear, float speed) const {
  const float perSpeed = gear == kReverse
                             ? kReverseRevsPerSpeed
                             : kRevsPerSpeed[static_cast<std::size_t>(std::clamp(gear, 1, kGears) - 1)];
  return std::abs(speed) * perSpeed;
}

void Gearbox::step(float speed, float load, float seconds) {
  if (!(seconds > 0)) return;
  load = std::clamp(std::isfinite(load) ? load : 0.0f, 0.0f, 1.0f);
  if (!std::isfinite(speed)) speed = 0;
  // Reverse is chosen while backing, first again once rolling forward or at rest.
  if (speed < -0.3f && gear_ != kReverse) {
    gear_ = kReverse;
    changeLeft_ = kChangeSeconds;
  } else if (speed > -0.05f && gear_ == kReverse) {
    gear_ = 1;
    changeLeft_ = kChangeSeconds;
  }
  changeLeft_ = std::max(0.0f, changeLeft_ - seconds);
  if (gear_ != kReverse && changeLeft_ <= 0) {
    if (gear_ < kGears && wheelRevs(gear_, speed) > upAt(load)) {
      ++gear_;
      changeLeft_ = kChangeSeconds;
    } else if (gear_ > 1 && wheelRevs(gear_, speed) < downAt(load)) {
      --gear_;
      changeLeft_ = kChangeSeconds;
    }
  }
  // The driver's foot is off through a change.
  const float foot = changing() ? 0.15f * load : load;
  // At a crawl the clutch slips: the engine runs up with the load before the wheels take it.
  const float slip = (gear_ == 1 || gear_ == kReverse)
                         ? foot * 550.0f * std::clamp(1.0f - std::abs(speed) / 3.0f, 0.0f, 1.0f)
                         : 0.0f;
  const float target = std::clamp(std::max(wheelRevs(gear_, speed), kIdleRevs + slip), kIdleRevs, kMaxRevs);
  // In gear with the clutch home the engine turns with the wheels; through a change, and while the
  // clutch slips, the revs run to where they are going.
  const float lag = changing() ? 0.07f : (slip > 1.0f ? 0.15f : 0.03f);
  revs_ += (target - revs_) * (1.0f - std::exp(-seconds / lag));
  load_ += (foot - load_) * (1.0f - std::exp(-seconds / 0.08f));
}

}  // namespace window
