#pragma once

namespace engine {

// The vehicle package's car controller on a bus: what the game sets and reads of it. The physics
// back end drives the bus from it and writes back what it did; the window plays the engine sound
// from that, up to the ceiling.
struct VehicleController {
  int cameraViews = 4;  // the follow camera's views, gone through in turn
  int cameraView = 0;
  float maxEngineSoundVolume = 1.0f;  // 0 keeps the engine silent

  // Written by the physics back end after every step.
  float speed = 0.0f;       // metres per second along the bus's forward axis, negative in reverse
  float engineLoad = 0.0f;  // 0 idle to 1 flat out: what the engine sound follows
  float steerAngle = 0.0f;  // radians the front wheels are turned, positive to the right
  float wheelSpin = 0.0f;   // radians the wheels have rolled, for drawing them

  void changeCamera() { cameraView = cameraViews > 0 ? (cameraView + 1) % cameraViews : 0; }
};

// What the player asks of the bus this frame through the vehicle package's on-screen controls:
// pedals in both control modes, the left and right arrows of the touch-button mode (0), the
// steering wheel of mode 2. The window sets it from touches; play scripts may hold it. The keys
// (Input's "Horizontal" and "Vertical" axes) come on top of it.
struct DrivingControls {
  bool gas = false;
  bool brake = false;  // brakes while rolling forward, reverses once stopped
  bool left = false;
  bool right = false;
  float wheel = 0.0f;  // -1 full left to +1 full right
};

// The driver's on-foot joystick: -1..1 on each axis, x to the right, y forward, relative to the
// on-foot view.
struct Joystick {
  float x = 0.0f;
  float y = 0.0f;
};

}  // namespace engine
