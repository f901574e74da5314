#include "window/audio/SceneAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"

namespace window {

std::vector<SoundCue> SceneAudio::cues(engine::Engine& engine) {
  std::vector<SoundCue> out;
  std::set<std::string> awake;
  const float master = std::clamp(engine.masterVolume, 0.0f, 1.0f);
  for (engine::SceneObject* root : {&engine.scenes().sceneRoot(), &engine.scenes().keptRoot()}) {
    for (const auto& child : root->children()) collect(*child, master, out, awake);
  }
  awake_ = std::move(awake);
  return out;
}

void SceneAudio::collect(engine::SceneObject& object, float master, std::vector<SoundCue>& out,
                         std::set<std::string>& awake) {
  if (!object.activeInHierarchy() || object.destroyed()) return;
  if (object.sound) {
    engine::SoundSource& source = *object.sound;
    std::string path = object.path();
    if (source.playOnAwake && source.enabled()) {
      if (!awake_.contains(path)) source.play();
      awake.insert(path);
    }
    out.push_back({path, source.clip, source.loop, source.isPlaying(), source.playCount(),
                   source.volume * master, 1.0f});
  }
  if (object.vehicle && object.vehicle->maxEngineSoundVolume > 0.0f) {
    const float load = std::clamp(object.vehicle->engineLoad, 0.0f, 1.0f);
    out.push_back({object.path() + "#engine", std::string(SoundClips::kEngineHum), true, true, 0,
                   object.vehicle->maxEngineSoundVolume * master * (0.35f + 0.65f * load),
                   0.8f + 1.2f * load});
  }
  for (const auto& child : object.children()) collect(*child, master, out, awake);
}

}  // namespace window
