#include "engine/BusTable.h"

#include <algorithm>

namespace engine {

namespace {
// How far a stat stands above the first bus's; never below 0, so no setting falls behind the first bus.
float above(float stat, float first) {
  return std::max(0.0f, stat - first);
}
}  // namespace

DriveSettings BusTable::riseFrom(const DriveSettings& first, const DriveStats& firstStats,
                                 const DriveStats& stats) {
  DriveSettings d = first;
  const float speed = above(stats.speed, firstStats.speed);
  const float power = above(stats.power, firstStats.power);
  const float brakes = above(stats.brakes, firstStats.brakes);
  const float handling = above(stats.handling, firstStats.handling);
  d.topSpeed = first.topSpeed * (1 + kTopSpeedPerSpeed * speed);
  d.acceleration = first.acceleration * (1 + kAccelerationPerPower * power);
  d.brakingDistance = first.brakingDistance / (1 + kBrakingPerBrakes * brakes);
  d.turningCircle = std::max(2 * first.wheelBase, first.turningCircle / (1 + kTurningPerHandling * handling));
  // The first bus's own circle may be the tighter one already.
  d.turningCircle = std::min(d.turningCircle, first.turningCircle);
  d.steerRate = first.steerRate * (1 + kSteerRatePerHandling * handling);
  return d;
}

void BusTable::set(std::vector<BusInfo> buses, std::vector<std::string> statNames) {
  buses_ = std::move(buses);
  statNames_ = std::move(statNames);
}

const BusInfo* BusTable::find(long long index) const {
  if (index < 0 || static_cast<unsigned long long>(index) >= buses_.size()) return nullptr;
  return &buses_[static_cast<std::size_t>(index)];
}

}  // namespace engine
