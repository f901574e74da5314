#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "window/audio/AudioMixer.h"

namespace window {

// Life in a level's air, over its ambient loop: birds calling now and then from either side over the
// leaves (three voices, each at moments, pitches and sides of its own), and the gusts of the wind,
// which rise and fall in level and pitch. The moments come from the window's own seeded dice and
// the frames' time, so nothing of the game's state depends on them. A key not heard from in a frame
// is forgotten at the next `sweep`.
class AmbientAudio {
 public:
  static constexpr std::string_view kBirds = "ambient_birds";
  static constexpr std::string_view kWind = "ambient_wind";
  static constexpr int kBirdVoices = 3;

  // What the ambient cue `cue` (its clip one of the two above) brings this frame: the wind's gust
  // applied to it, the birds' calls added after it.
  void add(SoundCue& cue, float seconds, std::vector<SoundCue>& out);
  void sweep();

 private:
  struct Call {
    float wait = 0;
    int plays = 0;
    int clip = 0;
    float pan = 0, pitch = 1, gain = 1;
  };
  struct Air {
    std::array<Call, kBirdVoices> calls;
    float gust = 0.7f, gustTarget = 0.7f, gustWait = 0;
    bool seen = true;
  };
  float dice();  // 0 to 1

  std::map<std::string, Air> airs_;
  std::uint32_t seed_ = 0x1234abcdu;
};

}  // namespace window
