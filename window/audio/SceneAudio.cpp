#include "window/audio/SceneAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"

namespace window {

namespace {

float dot(engine::Vec3 a, engine::Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

engine::Vec3 cross(engine::Vec3 a, engine::Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float length(engine::Vec3 v) {
  return std::sqrt(dot(v, v));
}

// Traffic carries its own sound; only the bus's controller makes engine, ground and brake sounds.
constexpr const char* kTrafficTag = "Traffic";

}  // namespace

SceneAudio::Placement SceneAudio::place(const Listener& listener, engine::Vec3 at, float range) {
  Placement p;
  const engine::Vec3 to = at - listener.position;
  p.distance = length(to);
  if (!(range > 0)) return p;
  // Full within a few metres, falling as one over the distance beyond, and to nothing at the range.
  const float near = std::clamp(range / 12.0f, 1.0f, 5.0f);
  const float edge = std::clamp(p.distance / range, 0.0f, 1.0f);
  p.gain = std::min(1.0f, near / std::max(p.distance, 1e-3f)) * (1.0f - edge * edge);
  // The listener's right, in left-handed axes: up x forward.
  const engine::Vec3 right = cross(listener.up, listener.forward);
  const float across = length(right);
  if (p.distance > 1e-3f && across > 1e-6f) {
    // Never quite all in one ear: a real source leaks round the head.
    p.pan = std::clamp(dot(to, right) / (across * p.distance), -1.0f, 1.0f) * 0.85f;
  }
  return p;
}

float SceneAudio::doppler(const std::string& key, float distance, float seconds) {
  auto [it, fresh] = approach_.try_emplace(key);
  Approach& a = it->second;
  a.seen = true;
  if (!fresh && seconds > 0) {
    const float rate = (distance - a.distance) / seconds;
    // Smoothed over a few frames: a camera's spring or a frame's jitter must not warble the pitch.
    a.rate += (std::clamp(rate, -60.0f, 60.0f) - a.rate) * (1.0f - std::exp(-seconds / 0.15f));
  }
  a.distance = distance;
  return kSoundSpeed / (kSoundSpeed + a.rate);
}

std::vector<SoundCue> SceneAudio::cues(engine::Engine& engine, const Listener& listener) {
  std::vector<SoundCue> out;
  std::set<std::string> awake;
  // A long frame (a load, a stall) is not a long drive: the sounds' own clocks step at most a tenth.
  const float seconds = std::clamp(engine.clock().deltaTime(), 0.0f, 0.1f);
  const Frame frame{std::clamp(engine.masterVolume, 0.0f, 1.0f), seconds, &listener, &out};
  for (engine::SceneObject* root : {&engine.scenes().sceneRoot(), &engine.scenes().keptRoot()}) {
    for (const auto& child : root->children()) collect(*child, frame, awake);
  }
  awake_ = std::move(awake);
  vehicles_.sweep();
  ambient_.sweep();
  for (auto it = approach_.begin(); it != approach_.end();) {
    if (!it->second.seen) {
      it = approach_.erase(it);
    } else {
      it->second.seen = false;
      ++it;
    }
  }
  return out;
}

void SceneAudio::collect(engine::SceneObject& object, const Frame& frame, std::set<std::string>& awake) {
  if (!object.activeInHierarchy() || object.destroyed()) return;
  if (object.sound) {
    engine::SoundSource& source = *object.sound;
    std::string path = object.path();
    if (source.playOnAwake && source.enabled()) {
      if (!awake_.contains(path)) source.play();
      awake.insert(path);
    }
    SoundCue cue{
        path, source.clip, source.loop, source.isPlaying(), source.playCount(), source.volume * frame.master,
        1.0f};
    if (source.range > 0) {
      const Placement p = place(*frame.listener, object.worldPosition(), source.range);
      cue.gain *= p.gain;
      cue.pan = p.pan;
      cue.pitch = doppler(path, p.distance, frame.seconds);
    }
    std::vector<SoundCue> extra;
    if (cue.clip == AmbientAudio::kBirds || cue.clip == AmbientAudio::kWind)
      ambient_.add(cue, frame.seconds, extra);
    frame.out->push_back(std::move(cue));
    for (SoundCue& e : extra) frame.out->push_back(std::move(e));
  }
  if (object.vehicle && object.tag != kTrafficTag) {
    vehicles_.add(object.path(), *object.vehicle, frame.master, frame.seconds, *frame.out);
  }
  for (const auto& child : object.children()) collect(*child, frame, awake);
}

}  // namespace window
