#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/Vehicle.h"
#include "window/audio/AudioMixer.h"
#include "window/audio/Gearbox.h"

namespace window {

// What a bus sounds like from what its car controller says, one frame at a time: the engine at the
// revs its gearbox turns speed and load into (two layers, the hum and what load adds, never louder
// together than the controller's engine-sound ceiling), the ground under its tyres by speed (each
// surface fading into the next), the hiss of its air brakes as it comes to rest after braking, and a
// splash as it drives into water. Each vehicle keeps its own state by key; a key that is not heard
// from in a frame is forgotten at the next `sweep`.
class VehicleAudio {
 public:
  // Speeds (m/s) at which the ground sounds are at their loudest, the bus counts as at rest, and the
  // bus must at least make to splash into water.
  static constexpr float kGroundFullSpeed = 9.0f;
  static constexpr float kRestSpeed = 0.3f;
  static constexpr float kSplashSpeed = 2.0f;
  // How long after the brake was let go the bus coming to rest still hisses.
  static constexpr float kBrakeMemory = 1.0f;

  void add(const std::string& key, const engine::VehicleController& vehicle, float master, float seconds,
           std::vector<SoundCue>& out);
  void sweep();

  // The gearbox of the vehicle of that key; null for one not heard from.
  const Gearbox* gearbox(const std::string& key) const;

 private:
  static constexpr std::size_t kGrounds = 8;
  struct State {
    Gearbox gearbox;
    float lastSpeed = 0;
    float sinceBraking = 1e9f;
    int hisses = 0;
    int splashes = 0;
    engine::GroundType ground = engine::GroundType::None;
    std::array<float, kGrounds> level{};  // of each ground's sound, faded to its target
    bool seen = true;
  };
  std::map<std::string, State> states_;
};

}  // namespace window
