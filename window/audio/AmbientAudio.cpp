/*
 * Shapes the ambient cues frame by frame, with state kept per cue key. add changes a wind cue in
 * place by a gust that drifts towards random targets; for a bird cue it counts down each voice and
 * appends the calls as cues of their own. sweep belongs after a frame's adds, as it drops the keys
 * not added since the last sweep.
 */
#include "window/audio/AmbientAudio.h"

#include <algorithm>
#include <cmath>

namespace window {

namespace {
constexpr std::array<const char*, 3> kCalls = {"bird_chirp", "bird_song", "bird_tweet"};
}  // namespace

// A xorshift step; the top 24 bits fit a float exactly, so the result stays below 1.
float AmbientAudio::dice() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

void AmbientAudio::add(SoundCue& cue, float seconds, std::vector<SoundCue>& out) {
  auto [it, fresh] = airs_.try_emplace(cue.key);
  Air& air = it->second;
  air.seen = true;
  if (fresh) {
    // The first calls come soon, but not all at once.
    for (Call& call : air.calls) call.wait = 0.5f + 4.0f * dice();
  }
  if (cue.clip == kWind) {
    air.gustWait -= seconds;
    if (air.gustWait <= 0) {
      air.gustTarget = 0.45f + 0.55f * dice();
      air.gustWait = 1.5f + 2.5f * dice();
    }
    air.gust += (air.gustTarget - air.gust) * (1.0f - std::exp(-seconds / 1.2f));
    cue.gain *= air.gust;
    cue.pitch *= 0.9f + 0.2f * air.gust;
    return;
  }
  if (cue.clip != kBirds) return;
  for (std::size_t k = 0; k < air.calls.size(); ++k) {
    Call& call = air.calls[k];
    // Birds call only while their air is heard; they wait meanwhile.
    if (cue.playing && cue.gain > 0) call.wait -= seconds;
    if (call.wait <= 0) {
      // The higher count is what makes the mixer start the voice again.
      ++call.plays;
      call.clip =
          static_cast<int>(dice() * static_cast<float>(kCalls.size())) % static_cast<int>(kCalls.size());
      call.pan = (dice() * 2 - 1) * 0.8f;
      call.pitch = 0.85f + 0.35f * dice();
      call.gain = 0.8f + 0.8f * dice();
      call.wait = 2.5f + 6.5f * dice();
    }
    // After its first call a voice is sent with each add, since the mixer fades out a cue that
    // goes missing.
    if (call.plays == 0) continue;
    out.push_back({cue.key + "#bird" + std::to_string(k), kCalls[static_cast<std::size_t>(call.clip)], false,
                   cue.playing, call.plays, cue.gain * call.gain, call.pitch, call.pan});
  }
}

void AmbientAudio::sweep() {
  for (auto it = airs_.begin(); it != airs_.end();) {
    if (!it->second.seen) {
      it = airs_.erase(it);
    } else {
      it->second.seen = false;
      ++it;
    }
  }
}

}  // namespace window
