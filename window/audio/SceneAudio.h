#pragma once

#include <set>
#include <string>
#include <vector>

#include "window/audio/AudioMixer.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace window {

// The scene's sounds as the mixer's cues, read on the main thread once a frame: every sound source of
// an active object (its state decides whether it sounds; the game's music and sound switches act on
// those states), at the engine's master volume, and the hum of every vehicle's engine, rising in
// pitch and level with its speed. A source that plays on awake is started whenever it comes to be
// both enabled and on an active object, so a horn sounds while the game keeps it enabled.
class SceneAudio {
 public:
  std::vector<SoundCue> cues(engine::Engine& engine);

  // Speed in metres a second at which the engine's hum is at its highest.
  static constexpr float kTopSpeed = 25.0f;

 private:
  void collect(engine::SceneObject& object, float master, std::vector<SoundCue>& out,
               std::set<std::string>& awake);

  // The play-on-awake sources that were enabled on an active object last frame.
  std::set<std::string> awake_;
};

}  // namespace window
