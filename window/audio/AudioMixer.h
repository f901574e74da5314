#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "window/audio/SoundClips.h"

namespace window {

// What one sound should be doing, as the scene has it this frame.
struct SoundCue {
  std::string key;  // one voice per key: the path of the source's object
  std::string clip;
  bool loop = false;
  bool playing = false;
  // Rises each time the source is told to play: the clip starts again from its beginning.
  int playCount = 0;
  float gain = 1.0f;   // the source's volume times the game's
  float pitch = 1.0f;  // playback speed: 2 is an octave up
  float pan = 0.0f;    // -1 all left, 0 the middle, 1 all right
};

// The game's voices mixed into one stereo stream. The main thread hands over the scene's cues once a
// frame; the platform's audio thread takes samples as it needs them. Levels move to a new gain over
// one buffer, so a sound that starts, stops or is turned down does not click. A limiter over the sum
// keeps many loud voices under full scale without clipping them: it looks a millisecond ahead (the
// stream runs that much late), so its gain is already down, smoothly, when a peak comes.
//
// The audio thread neither allocates nor frees: the voices are a fixed table, and what the main
// thread hands over is a copy of plain values made under a lock held for just that copy. Which key
// has which voice is the main thread's own book; a voice freed by a cue that went away is given to
// another key only once the audio thread has faded it out.
class AudioMixer {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;
  static constexpr int kVoices = 64;
  // The level the limiter holds the sum's peaks to.
  static constexpr float kCeiling = 0.9f;

  // Whether the clips are made before the constructor returns, or on a thread of their own while the
  // window opens (the game's cues go unheard until they are there).
  enum class Making { Now, Aside };

  explicit AudioMixer(int sampleRate = kSampleRate, Making making = Making::Now);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // The sounds of this frame; a voice whose key is gone (its object went away or was deactivated)
  // fades out and is dropped. Cues past the voices there are go unheard.
  void setCues(const std::vector<SoundCue>& cues);
  // `frames` stereo frames (left, right, left, ...: 2 x frames floats), within -1 to 1, from the audio
  // thread.
  void mix(float* out, int frames);

  int sampleRate() const { return rate_; }
  bool ready() const { return ready_.load(std::memory_order_acquire); }
  // The clips, waiting for them if they are still being made.
  const SoundClips& clips();
  // Frames the stream runs behind the cues: the limiter's look ahead.
  int latency() const { return lookahead_; }

 private:
  // What the main thread wants of a voice: plain values, copied to the audio thread.
  struct Control {
    const float* samples = nullptr;
    std::uint32_t length = 0;
    std::uint32_t starts = 0;  // rises each time the voice is to start from its beginning
    bool loop = false;
    float left = 0, right = 0;  // gains, 0 for silent
    float pitch = 1;
  };
  struct Voice {
    Control control;
    std::uint32_t started = 0;  // the control's starts this voice has begun
    double position = 0;
    bool finished = false;
    float left = 0, right = 0;  // where the last buffer ended
  };
  // The main thread's book of a voice.
  struct Slot {
    bool used = false;
    std::string key;
    std::string clip;
    int playCount = 0;
  };

  static Control controlFor(const SoundCue& cue, const std::vector<float>* samples);
  int slotFor(const std::string& key);

  int rate_;
  std::unique_ptr<SoundClips> clips_;
  std::atomic<bool> ready_{false};
  std::thread maker_;
  float release_;  // the limiter's gain recovers by this much of the way a sample

  // Main thread only.
  std::map<std::string, int> slotOf_;
  std::array<Slot, kVoices> slots_;
  // Handed over under `mutex_`.
  std::mutex mutex_;
  std::array<Control, kVoices> controls_;
  // Audio thread only, but for `quiet_`, which it writes and the main thread reads.
  std::array<Voice, kVoices> voices_;
  std::array<std::atomic<bool>, kVoices> quiet_;
  // The limiter, audio thread only: the last lookahead_ + 1 frames, the gain each needs to stay under
  // the ceiling, and the gain held (the least needed within the look ahead, recovering slowly), whose
  // average over the window is what the oldest frame leaves with.
  static constexpr int kMaxLookahead = 128;
  int lookahead_;
  std::array<float, 2 * (kMaxLookahead + 1)> delay_{};
  std::array<float, kMaxLookahead + 1> needed_{};
  std::array<float, kMaxLookahead + 1> held_{};
  double heldSum_ = 0;
  std::size_t head_ = 0;
  float hold_ = 1.0f;
};

}  // namespace window
