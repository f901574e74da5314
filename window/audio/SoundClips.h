#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace window {

// The game's sounds, made here from tones and noise rather than recorded, once, at the output's
// rate: the menu's music, the button click, the two horns, the checkpoints, the bus's engine, brakes
// and doors, the ground under its tyres, the traffic, and the air of the levels. Mono, peaks below
// 1; every clip but the music lasts under 2 seconds, and a looping clip joins its end to its start
// without a step.
class SoundClips {
 public:
  explicit SoundClips(int sampleRate);
  // The rate clips are made at for an output of `sampleRate`.
  static int rateFor(int sampleRate);

  // The clip of that name; null for a name the game has no sound for.
  const std::vector<float>* find(std::string_view name) const;
  int sampleRate() const { return sampleRate_; }
  // Every clip's name, in order.
  std::vector<std::string> names() const;

  // The two layers of every bus's engine, played at its revs: the hum, and what load adds.
  static constexpr std::string_view kEngineHum = "engine_hum";
  static constexpr std::string_view kEngineLoad = "engine_load";
  static constexpr std::string_view kBrakeHiss = "brake_hiss";
  static constexpr std::string_view kSplash = "splash";

 private:
  int sampleRate_;
  std::map<std::string, std::vector<float>, std::less<>> clips_;
};

}  // namespace window
