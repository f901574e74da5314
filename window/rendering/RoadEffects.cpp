#include "window/rendering/RoadEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/Route.h"

namespace window {

namespace {

using engine::GroundType;

// The particles of the richest quality level: the others throw up less, by the square root of their
// share of its room (a level with a quarter of the room throws up half as much).
constexpr float kRichest = 800.0f;
constexpr float kWarmStep = 1.0f / 30.0f;

// Per wheel, per second at full speed (kFullSpeed m/s and beyond), of the richest level.
constexpr float kFullSpeed = 8.0f;
constexpr float kMudRate = 45.0f;
constexpr float kSprayRate = 40.0f;
constexpr float kDustRate = 14.0f;
constexpr float kGravelDust = 0.3f;  // of the dust of a dirt track
constexpr float kPowderRate = 8.0f;
constexpr float kPowderSpeed = 4.0f;  // m/s from which snow flies off the wheels
// Exhaust per second at idle pull and at full load; traffic's while it moves.
constexpr float kExhaustLow = 4.0f, kExhaustHigh = 18.0f, kTrafficExhaust = 5.0f;
constexpr float kWorking = 0.05f;  // engine load below which the exhaust is too thin to see

// The tracks: a tyre's width, how high above the ground they lie (over the mud's own patches), and
// how far the ground found under a wheel may be from where its body says it is before the body is
// believed instead (over a bridge's gap, off the level's land).
constexpr float kTrackWidth = 0.34f;
constexpr float kTrackLift = 0.07f;
constexpr float kGroundTrust = 0.6f;
const glm::vec4 kMudTrack{0.20f, 0.13f, 0.07f, 0.72f};
const glm::vec4 kSnowTrack{0.52f, 0.57f, 0.66f, 0.55f};

bool marks(GroundType ground) {
  return ground == GroundType::Mud || ground == GroundType::Snow;
}

}  // namespace

void RoadEffects::setQuality(const RenderQuality& quality) {
  particles_.setCapacity(static_cast<std::size_t>(std::max(quality.particles, 0)));
  tracks_.setCapacity(static_cast<std::size_t>(std::max(quality.trackSegments, 0)));
  budget_ = std::sqrt(std::clamp(static_cast<float>(quality.particles) / kRichest, 0.0f, 1.0f));
}

void RoadEffects::clear() {
  particles_.clear();
  tracks_.clear();
  vehicles_.fill(Followed{});
  movers_.fill(Followed{});
  started_ = false;
}

RoadEffects::Wheels RoadEffects::wheelsOf(const VehicleSample& vehicle) {
  const engine::DriveSettings& d = vehicle.drive;
  const float track = std::max(vehicle.size.x / 2 - 0.35f, vehicle.size.x / 4);
  const float y = -vehicle.size.y / 2 - d.groundClearance;
  Wheels w;
  auto axle = [&](float z, bool rear) {
    for (const float side : {-1.0f, 1.0f}) {
      w.at[static_cast<std::size_t>(w.count)] = {side * track, y, z};
      w.rear[static_cast<std::size_t>(w.count)] = rear;
      ++w.count;
    }
  };
  axle(d.wheelBase / 2, false);
  if (d.wheels == 6) {
    axle(-d.wheelBase / 2 + engine::DriveSettings::kTandemSpacing / 2, true);
    axle(-d.wheelBase / 2 - engine::DriveSettings::kTandemSpacing / 2, true);
  } else {
    axle(-d.wheelBase / 2, true);
  }
  return w;
}

void RoadEffects::update(double now, const std::vector<VehicleSample>& vehicles,
                         const std::vector<MoverSample>& movers,
                         const std::vector<const engine::Route*>& routes) {
  // Another level: nothing of the last one's dust or tracks belongs here.
  if (routes != lastRoutes_) {
    clear();
    lastRoutes_ = routes;
  }
  routes_ = &routes;
  const double dt = now - last_;
  if (!started_ || dt > kGap || dt < 0) {
    particles_.clear();
    for (Followed& f : vehicles_) f.carry = {};
    const int steps = static_cast<int>(std::lround(kWarmUp / kWarmStep));
    for (int i = steps - 1; i >= 0; --i) {
      const float back = static_cast<float>(i) * kWarmStep;
      emit(now - back, kWarmStep, back, vehicles, movers, false);
      particles_.step(kWarmStep);
    }
    // The traffic's movement is only known from the frames heard: it starts from here.
    emit(now, 0, 0, {}, movers, true);
    started_ = true;
  } else if (dt > 0) {
    const auto step = static_cast<float>(dt);
    emit(now, step, 0, vehicles, movers, true);
    particles_.step(step);
  } else {
    // Paused: everything stays as it is, the wheels' open tracks too.
    routes_ = nullptr;
    return;
  }
  last_ = now;
  routes_ = nullptr;
  tracks_.endFrame();
  for (auto* list : {&vehicles_, &movers_}) {
    for (Followed& f : *list) {
      if (!f.seen) f = Followed{};
      f.seen = false;
    }
  }
}

void RoadEffects::emit(double at, float dt, float back, const std::vector<VehicleSample>& vehicles,
                       const std::vector<MoverSample>& movers, bool moversToo) {
  for (const VehicleSample& v : vehicles) {
    glm::mat4 pose = v.pose;
    pose[3] -= glm::vec4(v.velocity * back, 0);
    emitVehicle(v, pose, dt, at);
  }
  if (moversToo) {
    for (const MoverSample& m : movers) emitMover(m, dt);
  }
}

RoadEffects::Followed& RoadEffects::followed(std::array<Followed, kFollowed>& list, const void* id) {
  for (Followed& f : list) {
    if (f.id == id) {
      f.seen = true;
      return f;
    }
  }
  auto free = std::find_if(list.begin(), list.end(), [](const Followed& f) { return !f.id; });
  // More than are followed: the last place is shared, and the extra ones throw up a little less.
  if (free == list.end()) free = list.end() - 1;
  *free = Followed{id, {}, glm::vec3(0), false, true};
  return *free;
}

int RoadEffects::due(float& carry, float rate, float dt) {
  carry += std::max(rate, 0.0f) * budget_ * dt;
  const float whole = std::floor(carry);
  carry -= whole;
  return static_cast<int>(whole);
}

float RoadEffects::random() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return static_cast<float>(seed_ >> 8) * (1.0f / 16777216.0f);
}

glm::vec3 RoadEffects::groundUnder(const glm::vec3& contact) const {
  if (routes_) {
    for (const engine::Route* route : *routes_) {
      if (!route->terrain.contains(contact.x, contact.z) && !route->roadHeightAt(contact.x, contact.z))
        continue;
      const float y = route->groundAt(contact.x, contact.z);
      if (std::abs(y - contact.y) < kGroundTrust) return {contact.x, y, contact.z};
    }
  }
  return contact;
}

void RoadEffects::emitVehicle(const VehicleSample& v, const glm::mat4& pose, float dt, double at) {
  Followed& state = followed(vehicles_, v.id);
  const Wheels wheels = wheelsOf(v);
  const glm::vec3 right(pose[0]), up(pose[1]), forward(pose[2]);
  const float speed = std::abs(v.speed);
  const bool moving = speed >= kMoving;
  const float pace = std::min(speed / kFullSpeed, 1.5f);
  const float backward = v.speed >= 0 ? 1.0f : -1.0f;  // the way the wheels throw: behind them
  for (int i = 0; i < wheels.count; ++i) {
    const auto w = static_cast<std::size_t>(i);
    const glm::vec3 contact(pose * glm::vec4(wheels.at[w], 1));
    // A wheel standing in mud keeps its track open: it goes on from there when the bus moves off.
    if (marks(v.ground) || moving) {
      const glm::vec3 ground = groundUnder(contact) + glm::vec3(0, kTrackLift, 0);
      tracks_.roll(v.id, i, ground, marks(v.ground), kTrackWidth,
                   v.ground == GroundType::Mud ? kMudTrack : kSnowTrack, at);
    }
    if (!moving || dt <= 0) continue;
    const float side = wheels.at[w].x < 0 ? -1.0f : 1.0f;
    const glm::vec3 rim = contact + up * (v.drive.wheelRadius * 0.5f) -
                          forward * (backward * v.drive.wheelRadius * 0.8f) + right * (side * 0.15f);
    switch (v.ground) {
      case GroundType::Mud: {
        if (!wheels.rear[w]) break;
        for (int n = due(state.carry[w], kMudRate * pace, dt); n > 0; --n) {
          Particle p;
          p.kind = ParticleKind::Mud;
          p.position = rim;
          p.velocity = v.velocity - forward * (backward * speed * (0.45f + 0.35f * random())) +
                       up * (2.5f + 3.5f * random()) + right * (side * random() * 2.0f + spread() * 0.5f);
          p.life = 0.8f + 0.6f * random();
          p.size = 0.18f + 0.2f * random();
          p.gravity = 9.8f;
          p.drag = 0.3f;
          const float shade = 0.8f + 0.3f * random();
          p.color = {0.27f * shade, 0.17f * shade, 0.09f * shade, 1.0f};
          particles_.spawn(p);
        }
        break;
      }
      case GroundType::Water: {
        for (int n = due(state.carry[w], kSprayRate * pace, dt); n > 0; --n) {
          Particle p;
          p.kind = ParticleKind::Spray;
          p.position = rim - up * (v.drive.wheelRadius * 0.3f);
          p.velocity = v.velocity * 0.6f + right * (side * (1.5f + 3.0f * random()) * std::min(pace, 1.0f)) +
                       up * (2.0f + 3.0f * random() * std::min(pace, 1.0f)) + forward * (spread() * 0.8f);
          p.life = 0.5f + 0.4f * random();
          p.size = 0.3f + 0.2f * random();
          p.grow = 1.4f;
          p.gravity = 7.0f;
          p.drag = 0.8f;
          p.color = {0.86f, 0.92f, 0.97f, 0.55f};
          particles_.spawn(p);
        }
        break;
      }
      case GroundType::Dirt:
      case GroundType::Gravel: {
        if (!wheels.rear[w]) break;
        const bool dirt = v.ground == GroundType::Dirt;
        for (int n = due(state.carry[w], kDustRate * pace * (dirt ? 1.0f : kGravelDust), dt); n > 0; --n) {
          Particle p;
          p.kind = ParticleKind::Dust;
          p.position = contact + up * 0.4f + right * (side * 0.2f) + forward * (-backward * 0.5f);
          // Billowing out to the side of its wheel, where it shows past the body.
          p.velocity = v.velocity * 0.45f + right * (side * (0.5f + 1.5f * random())) +
                       up * (0.6f + 0.8f * random()) + forward * (spread() * 0.5f);
          p.life = 1.6f + 0.8f * random();
          p.size = 1.0f + 0.5f * random();
          p.grow = 1.1f;
          p.gravity = -0.15f;
          p.drag = 1.5f;
          p.color = dirt ? glm::vec4(0.86f, 0.78f, 0.62f, 0.6f) : glm::vec4(0.80f, 0.78f, 0.74f, 0.5f);
          particles_.spawn(p);
        }
        break;
      }
      case GroundType::Snow: {
        if (!wheels.rear[w] || speed < kPowderSpeed) break;
        for (int n = due(state.carry[w], kPowderRate * pace, dt); n > 0; --n) {
          Particle p;
          p.kind = ParticleKind::Powder;
          p.position = rim;
          p.velocity = v.velocity * 0.5f + up * (0.8f + 1.0f * random()) + right * (spread() * 0.6f);
          p.life = 0.7f + 0.4f * random();
          p.size = 0.3f + 0.2f * random();
          p.grow = 0.9f;
          p.gravity = 1.5f;
          p.drag = 2.0f;
          p.color = {0.95f, 0.97f, 1.0f, 0.5f};
          particles_.spawn(p);
        }
        break;
      }
      case GroundType::None:
      case GroundType::Asphalt:
      case GroundType::Grass:
        break;
    }
  }
  // The exhaust: at the back on the left, low, as much as the engine works.
  if (v.engineLoad < kWorking || dt <= 0) return;
  const glm::vec3 pipe(pose * glm::vec4(-v.size.x * 0.3f, -v.size.y / 2 + 0.15f, -v.size.z / 2 - 0.05f, 1));
  for (int n = due(state.carry[7], kExhaustLow + (kExhaustHigh - kExhaustLow) * v.engineLoad, dt); n > 0;
       --n) {
    Particle p;
    p.kind = ParticleKind::Exhaust;
    p.position = pipe;
    p.velocity = v.velocity * 0.7f - forward * (1.2f + random()) + up * 0.2f + right * (spread() * 0.3f);
    p.life = 1.2f + 0.6f * random();
    p.size = 0.16f + 0.08f * random();
    p.grow = 0.8f;
    p.gravity = -0.5f;
    p.drag = 1.6f;
    p.color = {0.40f, 0.41f, 0.43f, 0.3f + 0.3f * v.engineLoad};
    particles_.spawn(p);
  }
}

void RoadEffects::emitMover(const MoverSample& m, float dt) {
  Followed& state = followed(movers_, m.id);
  const glm::vec3 was = state.last;
  const bool known = state.known;
  state.last = m.position;
  state.known = true;
  if (!known || dt <= 0) return;
  const glm::vec3 velocity = (m.position - was) / dt;
  const float speed = glm::length(velocity);
  // Standing, or put somewhere else (spawned ahead, taken away behind): nothing to see.
  if (speed < kMoving || speed > 60.0f) return;
  const glm::vec3 forward = glm::length(m.forward) > 0 ? glm::normalize(m.forward) : glm::vec3(0, 0, 1);
  const glm::vec3 pipe =
      m.position - forward * (m.size.z / 2 + 0.05f) + glm::vec3(0, -m.size.y / 2 + 0.25f, 0);
  for (int n = due(state.carry[0], kTrafficExhaust * std::min(speed / kFullSpeed + 0.5f, 1.5f), dt); n > 0;
       --n) {
    Particle p;
    p.kind = ParticleKind::Exhaust;
    p.position = pipe;
    p.velocity =
        velocity * 0.6f - forward * (0.8f + random()) + glm::vec3(spread() * 0.3f, 0.2f, spread() * 0.3f);
    p.life = 1.0f + 0.5f * random();
    p.size = 0.12f + 0.06f * random();
    p.grow = 0.7f;
    p.gravity = -0.5f;
    p.drag = 1.6f;
    p.color = {0.42f, 0.43f, 0.45f, 0.25f};
    particles_.spawn(p);
  }
}

}  // namespace window
