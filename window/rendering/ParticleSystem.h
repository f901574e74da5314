#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace window {

// What a particle stands for: how it was thrown up and how it is drawn.
enum class ParticleKind : std::uint8_t { Mud, Spray, Dust, Powder, Exhaust };

// One quad facing the camera: a clump of mud, a drop of spray, a puff of dust or smoke.
struct Particle {
  glm::vec3 position{0};
  glm::vec3 velocity{0};
  float age = 0;
  float life = 1;      // seconds until it is gone
  float size = 0.2f;   // metres across at birth
  float grow = 0;      // metres across it gains each second
  float gravity = 0;   // m/s^2 down (negative: it rises, as warm smoke does)
  float drag = 0;      // share of its speed through the air lost each second
  glm::vec4 color{1};  // its alpha fades to nothing over its life
  ParticleKind kind = ParticleKind::Dust;
};

// A fixed pool of live particles: spawning into a full pool is refused rather than growing it, and
// a dead particle's slot is taken by the last live one, so a frame allocates nothing.
class ParticleSystem {
 public:
  // Room for `capacity` at once; a smaller capacity than is live drops the newest.
  void setCapacity(std::size_t capacity);
  std::size_t capacity() const { return capacity_; }
  std::size_t live() const { return live_.size(); }
  const std::vector<Particle>& particles() const { return live_; }

  // False (and nothing kept) when the pool is full.
  bool spawn(const Particle& particle);
  // Ages, moves and lets go of the particles whose life is over.
  void step(float dt);
  void clear() { live_.clear(); }

 private:
  std::vector<Particle> live_;
  std::size_t capacity_ = 0;
};

}  // namespace window
