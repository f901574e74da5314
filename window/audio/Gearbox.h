#pragma once

#include <array>

namespace window {

// A bus's engine as its sound follows it: an automatic gearbox of five gears and reverse, which the
// road speed and the driver's load turn into revs. In a gear the revs rise with speed; past the
// change point (earlier on a light foot, later flat out) it changes up, and the revs fall to the
// next gear's while the load lifts for a moment; below the lower point it changes down. At a crawl
// in first the clutch slips, so the revs rise with load before the bus moves.
class Gearbox {
 public:
  static constexpr float kIdleRevs = 750.0f;
  static constexpr float kMaxRevs = 2500.0f;
  static constexpr int kGears = 5;
  static constexpr int kReverse = -1;
  // Seconds a change takes: the load is off and the revs settle to the new gear.
  static constexpr float kChangeSeconds = 0.35f;

  // The engine's revs per metre a second of road speed in each gear (first at index 0), and reverse.
  static constexpr std::array<float, kGears> kRevsPerSpeed = {600.0f, 400.0f, 267.0f, 178.0f, 119.0f};
  static constexpr float kReverseRevsPerSpeed = 500.0f;

  // Moves on `seconds` at `speed` (metres a second along the bus, negative in reverse) and `load`
  // (0 idle to 1 flat out).
  void step(float speed, float load, float seconds);

  float revs() const { return revs_; }
  int gear() const { return gear_; }  // 1 to kGears, or kReverse
  // The load the engine's sound follows: the driver's, but lifted during a change.
  float load() const { return load_; }
  bool changing() const { return changeLeft_ > 0; }

  // Where the gearbox changes up and down in revs, at a load.
  static float upAt(float load);
  static float downAt(float load);

 private:
  float wheelRevs(int gear, float speed) const;

  int gear_ = 1;
  float revs_ = kIdleRevs;
  float load_ = 0;
  float changeLeft_ = 0;
};

}  // namespace window
