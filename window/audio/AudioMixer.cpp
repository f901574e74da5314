#include "window/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace window {

AudioMixer::AudioMixer(int sampleRate) : clips_(sampleRate) {}

void AudioMixer::setCues(const std::vector<SoundCue>& cues) {
  const std::lock_guard lock(mutex_);
  for (auto& [key, voice] : voices_) voice.gone = true;
  for (const SoundCue& cue : cues) {
    auto [it, added] = voices_.try_emplace(cue.key);
    Voice& voice = it->second;
    const bool restart = added || cue.playCount > voice.cue.playCount || cue.clip != voice.cue.clip;
    voice.cue = cue;
    voice.gone = false;
    if (restart) {
      voice.samples = clips_.find(cue.clip);
      voice.position = 0;
      voice.finished = false;
    }
  }
}

float AudioMixer::target(const Voice& voice) const {
  if (voice.gone || voice.finished || !voice.cue.playing || !voice.samples) return 0.0f;
  return std::clamp(voice.cue.gain, 0.0f, 4.0f);
}

void AudioMixer::mix(float* out, int frames) {
  std::fill(out, out + std::max(frames, 0), 0.0f);
  if (frames <= 0) return;
  const std::lock_guard lock(mutex_);
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& voice = it->second;
    const float to = target(voice);
    const float from = voice.gain;
    if (voice.samples && !voice.samples->empty() && (from > 0.0f || to > 0.0f)) {
      const std::vector<float>& samples = *voice.samples;
      const auto length = static_cast<double>(samples.size());
      const double step = std::clamp(static_cast<double>(voice.cue.pitch), 0.05, 8.0);
      for (int i = 0; i < frames && !voice.finished; ++i) {
        const float gain = from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(frames);
        const auto at = static_cast<std::size_t>(voice.position);
        const auto frac = static_cast<float>(voice.position - static_cast<double>(at));
        const std::size_t next = at + 1 < samples.size() ? at + 1 : (voice.cue.loop ? 0 : at);
        out[i] += gain * (samples[at] + (samples[next] - samples[at]) * frac);
        voice.position += step;
        if (voice.position >= length) {
          if (voice.cue.loop) {
            voice.position = std::fmod(voice.position, length);
          } else {
            voice.finished = true;
          }
        }
      }
    }
    voice.gain = voice.finished ? 0.0f : to;
    if (voice.gone && voice.gain == 0.0f) {
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
  for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace window
