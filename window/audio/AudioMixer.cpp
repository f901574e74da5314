#include "window/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace window {

AudioMixer::AudioMixer(int sampleRate, Making making)
    : rate_(SoundClips::rateFor(sampleRate)), lookahead_(std::clamp(rate_ / 1000, 8, kMaxLookahead)) {
  // The limiter lets go over about 150 ms: quick enough not to duck what follows a loud moment,
  // slow enough not to ripple with the waveform.
  release_ = 1.0f - static_cast<float>(std::exp(-1.0 / (0.15 * rate_)));
  for (auto& q : quiet_) q.store(true);
  needed_.fill(1.0f);
  held_.fill(1.0f);
  heldSum_ = lookahead_ + 1;
  auto make = [this] {
    clips_ = std::make_unique<SoundClips>(rate_);
    ready_.store(true, std::memory_order_release);
  };
  if (making == Making::Aside) {
    maker_ = std::thread(make);
  } else {
    make();
  }
}

AudioMixer::~AudioMixer() {
  if (maker_.joinable()) maker_.join();
}

const SoundClips& AudioMixer::clips() {
  if (maker_.joinable()) maker_.join();
  return *clips_;
}

AudioMixer::Control AudioMixer::controlFor(const SoundCue& cue, const std::vector<float>* samples) {
  Control c;
  if (samples && !samples->empty()) {
    c.samples = samples->data();
    c.length = static_cast<std::uint32_t>(samples->size());
  }
  c.loop = cue.loop;
  c.pitch = std::clamp(std::isfinite(cue.pitch) ? cue.pitch : 1.0f, 0.05f, 8.0f);
  const float gain =
      cue.playing && c.samples ? std::clamp(std::isfinite(cue.gain) ? cue.gain : 0.0f, 0.0f, 4.0f) : 0.0f;
  // Equal power across the middle, the middle itself at the gain: a source in front of the
  // listener, or one with no place, sounds as it would in mono.
  const float pan = std::clamp(std::isfinite(cue.pan) ? cue.pan : 0.0f, -1.0f, 1.0f);
  const float angle = (pan + 1.0f) * 0.78539816f;
  c.left = gain * 1.41421356f * std::cos(angle);
  c.right = gain * 1.41421356f * std::sin(angle);
  if (pan == 0.0f) c.left = c.right = gain;
  return c;
}

int AudioMixer::slotFor(const std::string& key) {
  if (auto it = slotOf_.find(key); it != slotOf_.end()) return it->second;
  for (int i = 0; i < kVoices; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (!slots_[at].used && quiet_[at].load(std::memory_order_acquire)) {
      slots_[at] = Slot{true, key, "", 0};
      slotOf_.emplace(key, i);
      return i;
    }
  }
  return -1;
}

void AudioMixer::setCues(const std::vector<SoundCue>& cues) {
  if (!ready()) return;
  std::array<Control, kVoices> wanted;
  std::array<bool, kVoices> seen{};
  {
    const std::lock_guard lock(mutex_);
    wanted = controls_;
  }
  for (const SoundCue& cue : cues) {
    const bool fresh = !slotOf_.contains(cue.key);
    const int i = slotFor(cue.key);
    if (i < 0) continue;
    const auto at = static_cast<std::size_t>(i);
    Slot& slot = slots_[at];
    const bool restart = fresh || cue.playCount > slot.playCount || cue.clip != slot.clip;
    Control c = controlFor(cue, clips_->find(cue.clip));
    c.starts = wanted[at].starts + (restart ? 1u : 0u);
    wanted[at] = c;
    slot.clip = cue.clip;
    slot.playCount = cue.playCount;
    seen[at] = true;
  }
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i].used || seen[i]) continue;
    // Gone: it fades out where it is, and its voice is free once quiet.
    wanted[i].left = wanted[i].right = 0;
    slotOf_.erase(slots_[i].key);
    slots_[i] = Slot{};
  }
  const std::lock_guard lock(mutex_);
  controls_ = wanted;
}

void AudioMixer::mix(float* out, int frames) {
  if (frames <= 0) return;
  const auto count = static_cast<std::size_t>(frames);
  std::fill(out, out + count * kChannels, 0.0f);
  {
    const std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < voices_.size(); ++i) voices_[i].control = controls_[i];
  }
  const float perFrame = 1.0f / static_cast<float>(frames);
  for (std::size_t v = 0; v < voices_.size(); ++v) {
    Voice& voice = voices_[v];
    const Control& c = voice.control;
    if (voice.started != c.starts) {
      voice.started = c.starts;
      voice.position = 0;
      voice.finished = false;
    }
    const bool sounds = c.samples && !voice.finished;
    const float toLeft = sounds ? c.left : 0.0f, toRight = sounds ? c.right : 0.0f;
    const float fromLeft = voice.left, fromRight = voice.right;
    if (sounds && (fromLeft > 0 || fromRight > 0 || toLeft > 0 || toRight > 0)) {
      const float* samples = c.samples;
      const std::size_t length = c.length;
      const auto end = static_cast<double>(length);
      const double step = c.pitch;
      double position = voice.position;
      for (std::size_t i = 0; i < count; ++i) {
        const float ramp = static_cast<float>(i + 1) * perFrame;
        const auto at = static_cast<std::size_t>(position);
        const auto frac = static_cast<float>(position - static_cast<double>(at));
        const std::size_t next = at + 1 < length ? at + 1 : (c.loop ? 0 : at);
        const float s = samples[at] + (samples[next] - samples[at]) * frac;
        out[2 * i] += (fromLeft + (toLeft - fromLeft) * ramp) * s;
        out[2 * i + 1] += (fromRight + (toRight - fromRight) * ramp) * s;
        position += step;
        if (position >= end) {
          if (!c.loop) {
            voice.finished = true;
            break;
          }
          position = std::fmod(position, end);
        }
      }
      voice.position = position;
    }
    voice.left = voice.finished ? 0.0f : toLeft;
    voice.right = voice.finished ? 0.0f : toRight;
    quiet_[v].store(voice.left == 0.0f && voice.right == 0.0f, std::memory_order_release);
  }
  // The limiter. Every held gain in the window is at most what the oldest frame needs (each is the
  // least needed over a span that holds it), so their average is too: the oldest frame leaves under
  // the ceiling, and the gain moves smoothly, over the window, into and out of a peak.
  const auto window = static_cast<std::size_t>(lookahead_) + 1;
  for (std::size_t i = 0; i < count; ++i) {
    float* frame = out + 2 * i;
    const float peak = std::max(std::abs(frame[0]), std::abs(frame[1]));
    needed_[head_] = peak > kCeiling ? kCeiling / peak : 1.0f;
    delay_[2 * head_] = frame[0];
    delay_[2 * head_ + 1] = frame[1];
    float least = 1.0f;
    for (std::size_t k = 0; k < window; ++k) least = std::min(least, needed_[k]);
    hold_ = std::min(least, hold_ + (1.0f - hold_) * release_);
    heldSum_ += hold_ - held_[head_];
    held_[head_] = hold_;
    head_ = head_ + 1 == window ? 0 : head_ + 1;
    const auto gain = static_cast<float>(heldSum_ / static_cast<double>(window));
    frame[0] = std::clamp(delay_[2 * head_] * gain, -1.0f, 1.0f);
    frame[1] = std::clamp(delay_[2 * head_ + 1] * gain, -1.0f, 1.0f);
  }
}

}  // namespace window
