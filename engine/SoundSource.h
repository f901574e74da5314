#pragma once

#include <string>

namespace engine {

// A sound source's state; the window's audio back end plays what this says.
class SoundSource {
 public:
  std::string clip;
  bool loop = false;
  bool playOnAwake = false;
  float volume = 1.0f;
  // Metres it is heard within: louder the nearer the listener (the camera that draws) and panned to
  // the side it is on. 0 is heard everywhere alike, as a voice of the game rather than of the world.
  float range = 0.0f;

  void play();
  void pause();
  void stop();
  void setEnabled(bool enabled);

  bool enabled() const { return enabled_; }
  // A disabled source is silent even if it was playing when it was disabled.
  bool isPlaying() const { return enabled_ && playing_; }
  int playCount() const { return playCount_; }

 private:
  bool enabled_ = true;
  bool playing_ = false;
  int playCount_ = 0;
};

}  // namespace engine
