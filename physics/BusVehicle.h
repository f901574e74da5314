#pragma once

#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Vehicle.h"

class btCollisionObject;
class btDynamicsWorld;
class btRigidBody;

namespace engine {
class Input;
class SceneObject;
struct Surface;
}  // namespace engine

namespace physics {

// What the driver asks of the bus in one step, from the on-screen controls and the keys.
struct DriverAsk {
  float gas = 0.0f;    // 0..1
  float brake = 0.0f;  // 0..1: brakes while rolling forward, reverses from a standstill
  float steer = 0.0f;  // -1 full left .. +1 full right
};

// The pedals count in both control modes; of the touch steering only the mode's own does (mode 0
// the arrows, mode 2 the wheel), and the keys' "Horizontal" axis steers in both.
DriverAsk askOf(const engine::Input& input, int mobileControlMode);

// Radians the front wheels of a bus with these settings may turn at this speed (m/s): full lock for
// the turning circle at walking pace, less at speed so the bus corners within BusVehicle::kCorneringLimit.
float steeringLock(const engine::DriveSettings& drive, float speed);

// Soft ground under the bus this step: the strongest of the surfaces its body touches.
struct Ground {
  float rollingResistance = 0.0f;
  float topSpeed = 0.0f;  // 0: no limit of the ground's
  void add(const engine::Surface& surface);
};

// A bus on Bullet's raycast vehicle: its object's rigid body is the chassis, the wheels are rays
// from under it with springs, laid out from the car controller's settings on the body's box. The
// engine pulls at the rear axle(s) up to the top speed (harder up a slope at a crawl: kCrawlSpeed),
// the brake stops it from top speed within the braking distance, the front wheels turn towards what
// the driver asks at the steering rate, at most as far as the turning circle needs and less at
// speed, as a heavy bus corners gently. Rolling resistance and the soft ground act on the body as a
// whole.
//
// The chassis rests with each spring pressed by kRestCompression, so a bus whose body stands its
// height plus the ground clearance above a flat road is at rest there: that is where scenes place it.
// The wheels press down on a moving body they stand on (a bridge plank) as much as it holds them up.
class BusVehicle {
 public:
  static constexpr float kSuspensionTravel = 0.5f;     // metres of spring below the wheel's mount
  static constexpr float kRestCompression = 0.12f;     // metres each spring gives under the bus at rest
  static constexpr float kDampingRatio = 0.6f;         // of the springs' critical damping
  static constexpr float kGrip = 1.1f;                 // tyre friction, a fraction of the wheel's load
  static constexpr float kRollingResistance = 0.012f;  // of the weight, on a hard road
  static constexpr float kCorneringLimit = 3.0f;       // m/s^2 sideways the steering allows at speed
  static constexpr float kStandstill = 0.3f;           // m/s below which the brake pedal reverses
  static constexpr float kHoldDeceleration = 1.5f;     // m/s^2 the parked bus is held with, no pedal
  // Below this speed (m/s) the engine pulls harder up a slope, as in its lowest gear, up to this grade.
  static constexpr float kCrawlSpeed = 3.0f;
  static constexpr float kCrawlGrade = 0.35f;

  BusVehicle(btDynamicsWorld& world, btRigidBody& chassis, engine::SceneObject& object);
  ~BusVehicle();
  BusVehicle(const BusVehicle&) = delete;
  BusVehicle& operator=(const BusVehicle&) = delete;

  engine::SceneObject& object() const { return object_; }

  // Before a step: the driver's ask and the ground. A frozen body is driven by nothing.
  void drive(const DriverAsk& ask, const Ground& ground, bool frozen, float dt);
  // After a step: speed, engine load, steering, wheel spin and braking onto the car controller.
  void writeBack(bool frozen);
  // The body was put somewhere: springs at rest, wheels on whatever is below them there.
  void placed();

  // What each wheel stood on in the last step, in the order of the wheels: null for a wheel in the air.
  const std::vector<const btCollisionObject*>& groundUnder() const;
  // Where each wheel touched that ground, in the same order (meaningless where it stood on nothing):
  // the point, and the triangle of a mesh it touched (-1 on any other shape).
  struct Contact {
    engine::Vec3 point;
    int triangle = -1;
  };
  const std::vector<Contact>& contactsUnder() const;

  // Radians the front wheels may turn at this speed (m/s).
  float lockAt(float speed) const;
  float forwardSpeed() const;

 private:
  struct Bullet;

  btDynamicsWorld& world_;
  btRigidBody& chassis_;
  engine::SceneObject& object_;
  // The wheels' layout as the body was built with (wheels, wheel base, radius, clearance); the rest of
  // the drive (speeds, pull, brakes, steering) is read from the car controller at every step.
  engine::DriveSettings settings_;
  std::unique_ptr<Bullet> bullet_;
  float steer_ = 0.0f;    // -1..1, eased towards the ask
  float effort_ = 0.0f;   // 0..1: the pedal the engine answers this step
  bool braking_ = false;  // the brake pedal holds back a bus rolling forward this step
};

}  // namespace physics
