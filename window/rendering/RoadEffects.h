#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/Vehicle.h"
#include "window/rendering/ParticleSystem.h"
#include "window/rendering/RenderQuality.h"
#include "window/rendering/WheelTracks.h"

namespace engine {
struct Route;
}

namespace window {

// What the window reads of a bus in a frame: where its body is and what its car controller says.
struct VehicleSample {
  const void* id = nullptr;
  glm::mat4 pose{1.0f};  // the body's place and turn in the world (x right, y up, z forward), unscaled
  glm::vec3 size{2.5f, 3.2f, 11.0f};
  engine::DriveSettings drive;
  float speed = 0;       // m/s along its forward axis
  float engineLoad = 0;  // 0 idle to 1 flat out
  engine::GroundType ground = engine::GroundType::None;
  glm::vec3 velocity{0};  // m/s in the world
};

// Something else that drives (a traffic car), known only by where it is.
struct MoverSample {
  const void* id = nullptr;
  glm::vec3 position{0};
  glm::vec3 forward{0, 0, 1};
  glm::vec3 size{1.8f, 1.5f, 4.5f};
};

// The dirt and smoke that road vehicles throw up and the tracks their wheels leave, from what the
// window reads of them frame by frame: clumps of mud from the driven wheels in mud, spray from every
// wheel in water, dust on dirt (a little on gravel), powder off snow at speed, exhaust as the engine
// works, and from the traffic exhaust as it moves; tracks in mud and snow. It is the picture's alone:
// nothing it does reaches the game.
//
// It follows game time, so a pause holds everything where it is. After a gap in the frames it hears
// (the first one, or a picture taken after frames that drew nothing), it plays the last kWarmUp
// seconds over with what it reads now, each vehicle moved back along its velocity, so that the picture
// shows what a player watching all along would see.
class RoadEffects {
 public:
  static constexpr double kGap = 0.25;          // seconds between frames past which it warms up again
  static constexpr double kWarmUp = 1.5;        // seconds played over after a gap
  static constexpr float kMoving = 0.5f;        // m/s below which a wheel throws nothing up
  static constexpr std::size_t kFollowed = 16;  // vehicles and movers followed at once, each

  // The pool's size, the ring's and how much is thrown up, by the quality level.
  void setQuality(const RenderQuality& quality);
  // One frame at game time `now`; `routes` are the active levels' (for the ground under the tracks).
  void update(double now, const std::vector<VehicleSample>& vehicles, const std::vector<MoverSample>& movers,
              const std::vector<const engine::Route*>& routes);
  void clear();

  const ParticleSystem& particles() const { return particles_; }
  const WheelTracks& tracks() const { return tracks_; }
  // Where the wheels of a bus touch the ground, in the body's own axes, as the physics lays them out;
  // the first `count` of them, the rear ones flagged.
  struct Wheels {
    std::array<glm::vec3, 6> at{};
    std::array<bool, 6> rear{};
    int count = 0;
  };
  static Wheels wheelsOf(const VehicleSample& vehicle);

 private:
  struct Followed {
    const void* id = nullptr;
    std::array<float, 8> carry{};  // particles owed to each emitter, in parts of one
    glm::vec3 last{0};             // a mover's place in the last frame
    bool known = false;
    bool seen = false;
  };

  // `back` seconds before now: the vehicles are drawn that far back along their velocity.
  void emit(double at, float dt, float back, const std::vector<VehicleSample>& vehicles,
            const std::vector<MoverSample>& movers, bool moversToo);
  void emitVehicle(const VehicleSample& vehicle, const glm::mat4& pose, float dt, double at);
  void emitMover(const MoverSample& mover, float dt);
  Followed& followed(std::array<Followed, kFollowed>& list, const void* id);
  // How many particles an emitter of `rate` a second gives in `dt`, with its carry.
  int due(float& carry, float rate, float dt);
  float random();  // 0..1
  float spread() { return random() * 2 - 1; }
  glm::vec3 groundUnder(const glm::vec3& contact) const;

  ParticleSystem particles_;
  WheelTracks tracks_;
  float budget_ = 1;  // share of the richest level's particles
  std::array<Followed, kFollowed> vehicles_{};
  std::array<Followed, kFollowed> movers_{};
  const std::vector<const engine::Route*>* routes_ = nullptr;
  std::vector<const engine::Route*> lastRoutes_;
  double last_ = 0;
  bool started_ = false;
  std::uint32_t seed_ = 0x9e3779b9u;
};

}  // namespace window
