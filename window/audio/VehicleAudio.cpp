#include "window/audio/VehicleAudio.h"

#include <algorithm>
#include <cmath>

#include "window/audio/SoundClips.h"
#include "window/audio/VehicleSounds.h"

namespace window {

namespace {

struct GroundSound {
  const char* clip;  // null: the tyres add nothing to the engine
  float level;
};

// By engine::GroundType. Grass is a dirt track's patter, softer.
constexpr std::array<GroundSound, 8> kGroundSounds = {{{nullptr, 0},
                                                       {nullptr, 0},
                                                       {"surface_gravel", 0.5f},
                                                       {"surface_dirt", 0.45f},
                                                       {"surface_snow", 0.45f},
                                                       {"surface_dirt", 0.25f},
                                                       {"surface_mud", 0.6f},
                                                       {"surface_water", 0.6f}}};

}  // namespace

void VehicleAudio::add(const std::string& key, const engine::VehicleController& vehicle, float master,
                       float seconds, std::vector<SoundCue>& out) {
  State& s = states_[key];
  s.seen = true;
  const float speed = std::isfinite(vehicle.speed) ? vehicle.speed : 0.0f;
  const float moving = std::abs(speed);
  s.gearbox.step(speed, vehicle.engineLoad, seconds);

  const float ceiling = std::max(vehicle.maxEngineSoundVolume, 0.0f);
  if (ceiling > 0.0f) {
    const Gearbox& g = s.gearbox;
    const float pitch = g.revs() / VehicleSounds::kClipRevs;
    const float high = (g.revs() - Gearbox::kIdleRevs) / (Gearbox::kMaxRevs - Gearbox::kIdleRevs);
    // The hum and the load's layer together reach the ceiling flat out at the top of the revs.
    out.push_back({key + "#engine", std::string(SoundClips::kEngineHum), true, true, 0,
                   ceiling * master * (0.5f + 0.1f * high), pitch});
    out.push_back({key + "#engine_load", std::string(SoundClips::kEngineLoad), true, true, 0,
                   ceiling * master * 0.4f * g.load(), pitch});
  }

  // The ground: each surface's loop fades towards its level, so driving from gravel into mud turns
  // one sound into the other rather than cutting.
  const auto ground = static_cast<std::size_t>(vehicle.groundType);
  const float bySpeed = std::pow(std::clamp(moving / kGroundFullSpeed, 0.0f, 1.0f), 0.7f);
  const float follow = 1.0f - std::exp(-seconds / 0.12f);
  for (std::size_t k = 0; k < kGrounds; ++k) {
    if (!kGroundSounds[k].clip) continue;
    const float target = k == ground ? bySpeed : 0.0f;
    s.level[k] += (target - s.level[k]) * follow;
    if (s.level[k] < 0.002f) continue;
    out.push_back(
        {key + "#ground_" + std::string(engine::kGroundTypeNames.word(static_cast<engine::GroundType>(k))),
         kGroundSounds[k].clip, true, true, 0, master * kGroundSounds[k].level * s.level[k],
         0.85f + 0.3f * std::clamp(moving / 12.0f, 0.0f, 1.0f)});
  }
  if (vehicle.groundType == engine::GroundType::Water && s.ground != engine::GroundType::Water &&
      moving >= kSplashSpeed) {
    ++s.splashes;
  }
  s.ground = vehicle.groundType;

  // The air brakes let go as the bus comes to rest, if it was braking to get there.
  s.sinceBraking = vehicle.braking ? 0.0f : s.sinceBraking + seconds;
  if (moving < kRestSpeed && std::abs(s.lastSpeed) >= kRestSpeed && s.sinceBraking <= kBrakeMemory)
    ++s.hisses;
  s.lastSpeed = speed;
  out.push_back({key + "#brakes", std::string(SoundClips::kBrakeHiss), false, s.hisses > 0, s.hisses,
                 master * 0.5f, 1.0f});
  out.push_back({key + "#splash", std::string(SoundClips::kSplash), false, s.splashes > 0, s.splashes,
                 master * 0.7f, 1.0f});
}

void VehicleAudio::sweep() {
  for (auto it = states_.begin(); it != states_.end();) {
    if (!it->second.seen) {
      it = states_.erase(it);
    } else {
      it->second.seen = false;
      ++it;
    }
  }
}

const Gearbox* VehicleAudio::gearbox(const std::string& key) const {
  auto it = states_.find(key);
  return it == states_.end() ? nullptr : &it->second.gearbox;
}

}  // namespace window
