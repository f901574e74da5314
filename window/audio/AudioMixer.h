#pragma once

#include <map>
#include <mutex>
#include <string>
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
};

// The game's voices mixed into one mono stream. The main thread hands over the scene's cues once a
// frame; the platform's audio thread takes samples as it needs them. Levels move to a new gain over
// one buffer, so a sound that starts, stops or is turned down does not click.
class AudioMixer {
 public:
  static constexpr int kSampleRate = 48000;

  explicit AudioMixer(int sampleRate = kSampleRate);

  // The sounds of this frame; a voice whose key is gone (its object went away or was deactivated)
  // fades out and is dropped.
  void setCues(const std::vector<SoundCue>& cues);
  // `frames` mono samples, within -1 to 1, from the audio thread.
  void mix(float* out, int frames);

  int sampleRate() const { return clips_.sampleRate(); }
  const SoundClips& clips() const { return clips_; }

 private:
  struct Voice {
    SoundCue cue;
    const std::vector<float>* samples = nullptr;
    double position = 0;
    bool finished = false;
    bool gone = false;
    float gain = 0;  // where the last buffer ended
  };

  float target(const Voice& voice) const;

  SoundClips clips_;
  std::mutex mutex_;
  std::map<std::string, Voice> voices_;
};

}  // namespace window
