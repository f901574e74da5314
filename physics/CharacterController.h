#pragma once

#include <memory>

#include "engine/Math.h"

class btCollisionWorld;
class btCollisionObject;
class btCapsuleShape;

namespace engine {
class Input;
class SceneObject;
}  // namespace engine

namespace physics {

// Walks an on-foot character (an object with walker data) through a Bullet world as a kinematic
// capsule: each step it leaves anything it was put into, steps up by the walker's step height, slides
// along what it meets on the way, and comes down onto the ground or falls. Its collider is in the
// world so that volumes hear it and its own sweeps skip it; bodies pass through it (it has no contact
// response), so it never shoves a body and no body shoves it, but its sweeps stop at statics and
// bodies alike, so it walks into no wall, bus or plank.
//
// The stick walks it only while its view (when it has one) is active: the on-foot phase of a level.
// The object's position is the capsule's centre, its rotation a turn about the vertical only: it turns
// toward where it walks at the walker's turn speed. Nothing random and no clock but the step: the
// same inputs give the same path.
class CharacterController {
 public:
  static constexpr float kMaxFallSpeed = 50.0f;
  // Ground steeper than this (degrees from level) is a wall to it.
  static constexpr float kMaxSlope = 50.0f;

  CharacterController(engine::SceneObject& object, btCollisionWorld& world, float gravity);
  ~CharacterController();
  CharacterController(const CharacterController&) = delete;
  CharacterController& operator=(const CharacterController&) = delete;

  engine::SceneObject& object() const { return object_; }
  const btCollisionObject& collider() const;
  bool grounded() const { return grounded_; }
  engine::Vec3 position() const { return position_; }

  // The stick as the walker reads it now: the joystick plus the keys' axes, at most 1 long.
  static engine::Vec3 stickOf(const engine::Input& input);
  // Where a stick (x right, y forward) walks in the world (y is 0), after the view's turn.
  engine::Vec3 worldDirection(engine::Vec3 stick) const;

  // One step of `dt` seconds with the stick; writes the object's (and its view's) new place. False
  // when that place would not have been a number: it stays where it was, at rest.
  bool step(const engine::Input& input, float dt);
  // Game code put the object somewhere: it goes on from there, at rest. False when the place is not
  // a number: it stays where it was, and its next step writes that back.
  bool placed();
  // Held where it is, stepping no more, until game code places it (it fell off the world).
  void hold() { held_ = true; }
  bool held() const { return held_; }

 private:
  engine::Vec3 sweep(engine::Vec3 from, engine::Vec3 to, engine::Vec3* normal, bool* hit,
                     engine::Vec3* point = nullptr) const;
  bool standsOnEdge(engine::Vec3 centre, engine::Vec3 point, float walkable) const;
  engine::Vec3 slide(engine::Vec3 from, engine::Vec3 move) const;
  engine::Vec3 recover(engine::Vec3 at) const;
  void write(engine::Vec3 at, float yaw);

  engine::SceneObject& object_;
  btCollisionWorld& world_;
  float gravity_;
  std::unique_ptr<btCapsuleShape> shape_;
  std::unique_ptr<btCollisionObject> collider_;
  engine::Vec3 position_;
  engine::Vec3 viewOffset_;  // the view's place less the walker's, kept as it walks
  float yaw_ = 0;            // degrees
  float fallSpeed_ = 0;      // metres per second downward
  bool grounded_ = false;
  bool held_ = false;
};

}  // namespace physics
