/*
 * Keeps the live particles packed in one vector: spawning appends to its end, and stepping ages
 * and moves each one, filling a dead one's place from the end.
 */
#include "window/rendering/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace window {

void ParticleSystem::setCapacity(std::size_t capacity) {
  capacity_ = capacity;
  if (live_.size() > capacity) live_.resize(capacity);
  live_.reserve(capacity);
}

bool ParticleSystem::spawn(const Particle& particle) {
  if (live_.size() >= capacity_ || !(particle.life > 0)) return false;
  live_.push_back(particle);
  return true;
}

void ParticleSystem::step(float dt) {
  if (!(dt > 0)) return;
  for (std::size_t i = 0; i < live_.size();) {
    Particle& p = live_[i];
    p.age += dt;
    if (p.age >= p.life) {
      // The particle moved in here has not been stepped yet, so `i` stays put.
      p = live_.back();
      live_.pop_back();
      continue;
    }
    p.velocity *= 1.0f / (1.0f + p.drag * dt);
    p.velocity.y -= p.gravity * dt;
    p.position += p.velocity * dt;
    p.size = std::max(p.size + p.grow * dt, 0.0f);
    ++i;
  }
}

}  // namespace window
