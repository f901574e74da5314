#pragma once

#include <glm/glm.hpp>
#include <span>

#include "engine/Camera.h"
#include "engine/Shape.h"

namespace engine {
struct Route;
}  // namespace engine

namespace window {

// A static collider of the scene as the camera keeps out of it: its shape and size as the physics
// reads them (engine/Physics.h), about its object's place and turn.
struct CameraObstacle {
  engine::Shape shape = engine::Shape::Box;
  glm::mat4 world{1.0f};  // a place and a turn, no scale
  glm::vec3 size{1.0f};
};

// What the rig reads of the followed object this frame.
struct FollowTarget {
  glm::mat4 world{1.0f};  // its place and turn
  glm::vec3 velocity{0};  // metres per second (its body's; zero without one)
  float steer = 0;        // radians its front wheels are turned, positive to the right (0: no car)
  glm::vec3 half{0};      // half its body's size (zero without one): a view inside it is a cab
};

struct FollowShot {
  glm::vec3 eye{0};
  glm::vec3 lookAt{0, 0, 1};
  glm::vec3 up{0, 1, 0};
};

// How a follow camera (engine/Camera.h) moves to the place its view gives, frame by frame. Seen from
// outside its target (a chase view) it swings round behind it as a critically damped spring on the
// target's heading, and rides its height the same way over bumps, so that it neither jerks with the
// body nor overshoots; it looks where the target heads (and a little further toward its steering),
// so in a bend the view leads into it. It keeps above the land of the routes (engine::Route) along
// its line of sight to the target and in front of the static colliders on that line, pulled in at
// once and let out again softly. From inside the target (the cab) it is carried by the body, lagging
// a little behind its roll and pitch and leaning against its accelerations, as a head does.
//
// Each spring is stepped in closed form with its goal moving in a straight line through the frame,
// so a camera drawn at 30 frames a second passes through the places of one drawn at 60. Time is the
// game's: a frame with none passed moves nothing. A new camera or view, a camera activated again, a
// jump in time (more than kLongestStep) or a target put somewhere else starts at its place at once.
class FollowCameraRig {
 public:
  // Springs' rates (per second): a critically damped spring closes most of a gap in about 3 / rate.
  static constexpr float kHeadingRate = 6.0f;
  static constexpr float kHeightRate = 8.0f;
  static constexpr float kReleaseRate = 3.0f;  // back out once nothing stands in the way
  static constexpr float kSwayRate = 6.0f;     // the cab's lag behind the body
  // Seconds between frames beyond which the camera starts afresh rather than catching up.
  static constexpr double kLongestStep = 0.25;
  // Metres a target may move in one frame, besides what 60 m/s carries it, before that is a jump.
  static constexpr float kJump = 10.0f;
  // Metres the eye keeps above the land and in front of a collider.
  static constexpr float kGroundClearance = 0.8f;
  static constexpr float kWallGap = 0.4f;
  // The nearest share of its view's distance the eye is pulled in to.
  static constexpr float kNearestReach = 0.15f;
  // Metres sideways the look moves per radian of steering, and the most.
  static constexpr float kSteerLead = 3.0f;
  static constexpr float kMostLead = 1.5f;
  // The share of the body's tilt the cab takes, and its head's lean: metres per m/s^2, and the most.
  static constexpr float kTiltShare = 0.8f;
  static constexpr float kHeadLean = 0.015f;
  static constexpr float kMostLean = 0.2f;

  // The shot of `view` of the follow camera `camera` (what it is, to tell a new one) at game time
  // `time`, seen through its target, the land of `routes` and `obstacles`.
  FollowShot update(const void* camera, int viewIndex, double activatedAt, double time,
                    const engine::CameraView& view, const FollowTarget& target,
                    std::span<const engine::Route* const> routes, std::span<const CameraObstacle> obstacles);
  // The next update starts at its place.
  void reset() { camera_ = nullptr; }

  // Metres along the ray from `from` toward `to` (a unit `direction`, `length` metres) to the first
  // collider it meets, grown by `grow`; `length` when it meets none. One that holds `from` is passed
  // through.
  static float firstHit(glm::vec3 from, glm::vec3 direction, float length, float grow,
                        std::span<const CameraObstacle> obstacles);
  // The highest of the routes' land and water at (x, z); nothing where no route's land reaches.
  static bool groundAt(std::span<const engine::Route* const> routes, float x, float z, float& height);

 private:
  struct Spring {
    float value = 0;
    float rate = 0;  // its velocity
  };
  // One step of `dt` seconds toward a goal moving from `from` to `to` through it.
  static void step(Spring& s, float from, float to, float dt, float omega);
  void start(const FollowTarget& target, float heading);
  FollowShot outside(const engine::CameraView& view, const FollowTarget& target, float heading,
                     std::span<const engine::Route* const> routes, std::span<const CameraObstacle> obstacles,
                     float dt);
  FollowShot inside(const engine::CameraView& view, const FollowTarget& target, float heading, float dt);

  const void* camera_ = nullptr;
  int view_ = -1;
  double activatedAt_ = 0;
  double time_ = 0;
  glm::vec3 lastPlace_{0};
  float lastHeading_ = 0;
  glm::vec3 lastVelocity_{0};
  Spring yaw_, height_, reach_;
  Spring tilt_[3], lean_[3];
};

}  // namespace window
