#pragma once

#include "window/platform/Platform.h"

namespace window {

// The phone's tilt as the steering wheel's value: the phone held sideways is turned as a wheel is,
// about the line through the screen. What counts is the roll of the screen against gravity, measured
// from how the phone was held when it was calibrated (as a level starts), so any comfortable hold
// drives straight. Within the dead zone it turns nothing; at the full lock and past it, all the way.
class TiltSteering {
 public:
  // The screen's roll in degrees, positive turned clockwise as the player sees it (steering right);
  // false when the phone lies too flat for its roll to mean anything.
  static bool roll(const DeviceTilt& tilt, float& degrees);

  // Takes the hold now as straight ahead (false, and nothing taken, when it cannot tell).
  bool calibrate(const DeviceTilt& tilt);
  bool calibrated() const { return calibrated_; }
  void forget() { calibrated_ = false; }

  // The wheel's value, -1 full left to +1 full right; 0 before any calibration, and where the roll
  // cannot be told, the last value (a moment lying flat keeps the bus on its line).
  float wheel(const DeviceTilt& tilt, float deadZone, float fullLock);

 private:
  bool calibrated_ = false;
  float straight_ = 0;  // degrees
  float last_ = 0;
};

}  // namespace window
