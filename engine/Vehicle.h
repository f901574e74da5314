#pragma once

#include "base/NameTable.h"

namespace engine {

// What a vehicle's wheels roll on: what the window throws up from them and what they sound like.
enum class GroundType { None, Asphalt, Gravel, Dirt, Snow, Grass, Mud, Water };

inline constexpr base::NameTable<GroundType, 8> kGroundTypeNames{{{
    {GroundType::None, "none"},
    {GroundType::Asphalt, "asphalt"},
    {GroundType::Gravel, "gravel"},
    {GroundType::Dirt, "dirt"},
    {GroundType::Snow, "snow"},
    {GroundType::Grass, "grass"},
    {GroundType::Mud, "mud"},
    {GroundType::Water, "water"},
}}};

// How a bus drives: the settings of its car controller that scene data sets (the `vehicle` block),
// all in metres, seconds and radians. The loader refuses values outside the ranges of the table in
// engine/VehicleReader, which config/buses.json's drive block is held to as well.
struct DriveSettings {
  static constexpr float kTandemSpacing = 1.4f;  // metres between the two rear axles of six wheels

  float topSpeed = 16.0f;         // m/s the engine drives the bus up to on a flat road
  float reverseSpeed = 4.0f;      // m/s it backs up to
  float acceleration = 1.8f;      // m/s^2 from standstill, flat out on a flat road
  float brakingDistance = 30.0f;  // metres from top speed to standstill with the brake held
  float turningCircle = 22.0f;    // metres across the circle the bus drives at walking pace on full
                                  // lock, measured at the middle of the rear axle (at least twice
                                  // the wheel base: the wheels turn at most 45 degrees)
  float steerRate = 1.5f;         // full locks per second the wheels turn towards what the driver
                                  // asks, and back to straight when let go
  int wheels = 4;                 // 4 (two axles) or 6 (a front axle and a pair at the back)
  float wheelBase = 6.5f;         // metres from the front axle to the middle of the rear one(s),
                                  // centred on the body; less than the body's length
  float wheelRadius = 0.55f;      // metres
  float groundClearance = 0.35f;  // metres from the ground to the bottom of the body at rest on a
                                  // flat road: where a placed bus rests is its height plus this
};

// The vehicle package's car controller on a bus: what the game sets and reads of it. The physics
// back end drives the bus from it and writes back what it did; the window plays the engine sound
// from that, up to the ceiling.
struct VehicleController {
  int cameraViews = 4;  // the follow camera's views, gone through in turn
  int cameraView = 0;
  float maxEngineSoundVolume = 1.0f;  // 0 keeps the engine silent
  DriveSettings drive;

  // Written by the physics back end after every step.
  float speed = 0.0f;       // metres per second along the bus's forward axis, negative in reverse
  float engineLoad = 0.0f;  // 0 idle to 1 flat out: what the engine sound follows
  float steerAngle = 0.0f;  // radians the front wheels are turned, positive to the right
  float wheelSpin = 0.0f;   // radians the wheels have rolled, for drawing them
  // What most of the wheels touch (soft ground, mud or water, over the road or the land under it);
  // None while they are all off the ground.
  GroundType groundType = GroundType::None;
  bool braking = false;  // the brake is held while the bus rolls forward: its brake lights are lit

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
