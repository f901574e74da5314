#pragma once

class btRigidBody;

namespace engine {
class SceneObject;
struct Route;
}  // namespace engine

namespace physics {

// A traffic car's body (engine::TrafficDrive on its object), moved by its drive every step rather
// than by wheels: a dynamic body, so the bus's blows move it and what it meets stops it, whose
// velocities are brought toward what the drive asks within what a car can do (its acceleration and
// braking along its heading, a tyre's grip across it, its turning radius), floated on the road's
// surface and tipped to its slope instead of resting on it. So it costs the step only its meetings
// with the bus, the other cars and the scenery: it never touches the ground it rides on.
//
// Where the road has no surface under it (a bridge's gap, or pushed off the road onto the land), it
// rides at the height of the point it steers for, or of the land where that is higher.
class TrafficCar {
 public:
  // m/s^2 a tyre's grip takes out of a sideways slide.
  static constexpr float kGrip = 7.0f;
  // How many steps it takes to settle onto the ground's height and slope.
  static constexpr float kSettleSteps = 4.0f;
  // Metres it moves on the plane of the ground last measured under it before it measures again: the
  // road's height is asked of the route five times a measure, which is most of what a car costs.
  static constexpr float kResample = 0.6f;

  TrafficCar(btRigidBody& rigid, engine::SceneObject& object);

  engine::SceneObject& object() const { return object_; }
  // Before a step: its velocities set toward what the drive asks, on `route`'s ground (null: the
  // ground is flat at the height of its aim).
  void drive(const engine::Route* route, float dt);
  // After the step: its speed along and across its heading into the drive.
  void writeBack();

 private:
  float groundAt(const engine::Route* route, float x, float z, float fallback) const;
  // The ground's plane about (x, z), measured again when it has moved from where it was measured.
  void measure(const engine::Route* route, float x, float z, float fx, float fz, float fallback);

  btRigidBody& rigid_;
  engine::SceneObject& object_;
  float halfHeight_, halfLength_, halfWidth_;
  bool measured_ = false;
  float measuredX_ = 0, measuredZ_ = 0;
  float height_ = 0, slopeX_ = 0, slopeZ_ = 0;  // the plane: its height there and its rise per metre
};

}  // namespace physics
