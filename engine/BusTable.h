#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/NameTable.h"
#include "engine/Math.h"
#include "engine/Vehicle.h"

namespace engine {

// Where a livery's stripe colour goes on the body's side, below the windows.
enum class StripePattern {
  Band,   // one band under the windows
  Twin,   // two thin bands, one above the other
  Skirt,  // the whole lower side up to where the band would end
  None,   // paint only
};

inline constexpr base::NameTable<StripePattern, 4> kStripePatternNames{{{
    {StripePattern::Band, "band"},
    {StripePattern::Twin, "twin"},
    {StripePattern::Skirt, "skirt"},
    {StripePattern::None, "none"},
}}};

// How a bus is painted: the renderer draws its body texture from this alone.
struct Livery {
  Color paint;
  Color stripe;
  StripePattern pattern = StripePattern::Band;
};

// A bus's statistics by what they stand for: each 0 to 1, as the garage's bars show them.
struct DriveStats {
  float speed = 0.0f;
  float power = 0.0f;
  float brakes = 0.0f;
  float handling = 0.0f;
};

// One bus of the garage, in the order the garage shows them and the saved "CurrentPlayer" counts.
struct BusInfo {
  std::string name;
  std::string ownershipKey;
  std::int32_t price = 0;
  std::vector<float> stats;  // in the order of the table's stat names
  Livery livery;
  DriveSettings drive;
};

// The project's buses (config/buses.json), read once by the host. Game code and the window reach it
// through Engine::buses(); it stays empty where the assets have no bus table.
class BusTable {
 public:
  // How much each stat lifts its drive settings, per unit of stat above the first bus's. The first
  // bus drives exactly as its drive block says; a stat at or below the first bus's leaves its settings
  // as the first bus has them, so no bus drives worse than the first in any respect. The figures keep
  // the best bus the table can hold (every stat 1 against a first bus at 0) within what the vehicle
  // handles: at most 1.5 times the top speed, 2 times the acceleration and steering rate, two thirds
  // of the braking distance and the turning circle (never below twice the wheel base).
  static constexpr float kTopSpeedPerSpeed = 0.5f;
  static constexpr float kAccelerationPerPower = 1.0f;
  static constexpr float kBrakingPerBrakes = 0.5f;
  static constexpr float kTurningPerHandling = 0.5f;
  static constexpr float kSteerRatePerHandling = 1.0f;

  // The drive of a bus with `stats`, risen from the first bus's drive and stats by the figures above:
  // top speed from Speed, acceleration from Power, braking distance from Brakes, turning circle and
  // steering rate from Handling; reverse speed, wheels and their layout stay the first bus's.
  static DriveSettings riseFrom(const DriveSettings& first, const DriveStats& firstStats,
                                const DriveStats& stats);

  void set(std::vector<BusInfo> buses, std::vector<std::string> statNames);
  const std::vector<BusInfo>& buses() const { return buses_; }
  const std::vector<std::string>& statNames() const { return statNames_; }
  std::size_t size() const { return buses_.size(); }
  bool empty() const { return buses_.empty(); }
  // The bus at `index`; nullptr outside the table.
  const BusInfo* find(long long index) const;

 private:
  std::vector<BusInfo> buses_;
  std::vector<std::string> statNames_;
};

}  // namespace engine
