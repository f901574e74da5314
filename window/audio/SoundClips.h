#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace window {

// The game's sounds, made here from tones and noise rather than recorded: the menu's music loop, the
// button click, two horns, three checkpoint sounds and the engine's hum. Mono samples at the output's
// rate, peaks below 1; a looping clip holds whole periods of its tones, so it joins up without a click.
class SoundClips {
 public:
  explicit SoundClips(int sampleRate);

  // The clip of that name; null for a name the game has no sound for.
  const std::vector<float>* find(std::string_view name) const;
  int sampleRate() const { return sampleRate_; }

  // The hum under every vehicle, pitched and raised with its speed.
  static constexpr std::string_view kEngineHum = "engine_hum";

 private:
  int sampleRate_;
  std::map<std::string, std::vector<float>, std::less<>> clips_;
};

}  // namespace window
