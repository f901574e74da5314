#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "window/audio/AmbientAudio.h"
#include "window/audio/AudioMixer.h"
#include "window/audio/Listener.h"
#include "window/audio/VehicleAudio.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace window {

// The scene's sounds as the mixer's cues, read on the main thread once a frame: every sound source of
// an active object (its state decides whether it sounds; the game's music and sound switches act on
// those states), at the engine's master volume; the sounds of every bus's car controller
// (VehicleAudio); the life of the ambient loops (AmbientAudio). A source that plays on awake is
// started whenever it comes to be both enabled and on an active object, so a horn sounds while the
// game keeps it enabled. A source with a range is a sound of the world: it falls away with its
// distance from the listener, to nothing at its range, is panned to the side it is on, and its pitch
// rises as it comes near and falls as it goes away.
class SceneAudio {
 public:
  std::vector<SoundCue> cues(engine::Engine& engine, const Listener& listener = {});

  // Where a sound at `at`, heard within `range` metres, is for the listener: its gain (1 within a few
  // metres, 0 from the range on) and pan (-1 left to 1 right).
  struct Placement {
    float gain = 1;
    float pan = 0;
    float distance = 0;
  };
  static Placement place(const Listener& listener, engine::Vec3 at, float range);

  const VehicleAudio& vehicles() const { return vehicles_; }

  // The speed of sound, for the pitch of a passing source.
  static constexpr float kSoundSpeed = 343.0f;

 private:
  struct Frame {
    float master;
    float seconds;
    const Listener* listener;
    std::vector<SoundCue>* out;
  };
  void collect(engine::SceneObject& object, const Frame& frame, std::set<std::string>& awake);
  float doppler(const std::string& key, float distance, float seconds);

  // The play-on-awake sources that were enabled on an active object last frame.
  std::set<std::string> awake_;
  VehicleAudio vehicles_;
  AmbientAudio ambient_;
  // Each source with a range: its distance last frame and how fast that changes, smoothed.
  struct Approach {
    float distance = 0;
    float rate = 0;
    bool seen = true;
  };
  std::map<std::string, Approach> approach_;
};

}  // namespace window
