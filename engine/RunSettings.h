#pragma once

namespace engine {

// Values that live for one run of the program and are never saved: they outlast scene changes.
struct RunSettings {
  // The vehicle package's touch controls: 0 touch-screen buttons, 2 steering wheel.
  int mobileControlMode = 0;
  // The control choice made last in a menu visit of this run: 0 none yet, 1 touch buttons (arrows),
  // 2 steering wheel.
  int mobileControlChoice = 0;
  // The settings' third steering choice: in mode 2 the phone's tilt turns the wheel, not a finger.
  bool tiltSteering = false;
};

}  // namespace engine
