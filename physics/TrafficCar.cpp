#include "physics/TrafficCar.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/Route.h"
#include "engine/SceneObject.h"

namespace physics {

namespace {

btScalar wrapAngle(btScalar a) {
  while (a > SIMD_PI) a -= SIMD_2_PI;
  while (a < -SIMD_PI) a += SIMD_2_PI;
  return a;
}

}  // namespace

TrafficCar::TrafficCar(btRigidBody& rigid, engine::SceneObject& object)
    : rigid_(rigid),
      object_(object),
      halfHeight_(object.body->size.y / 2),
      halfLength_(object.body->size.z / 2),
      halfWidth_(object.body->size.x / 2) {}

float TrafficCar::groundAt(const engine::Route* route, float x, float z, float fallback) const {
  if (!route) return fallback;
  if (const auto road = route->roadHeightAt(x, z)) return *road;
  // No road surface here: a bridge's gap, whose deck is level with its ends, or the land beside the
  // road, which may rise above it.
  if (route->terrain.contains(x, z)) return std::max(fallback, route->terrain.heightAt(x, z));
  return fallback;
}

void TrafficCar::measure(const engine::Route* route, float x, float z, float fx, float fz, float fallback) {
  const float dx = x - measuredX_, dz = z - measuredZ_;
  if (measured_ && dx * dx + dz * dz < kResample * kResample) return;
  const float centre = groundAt(route, x, z, fallback);
  const float front = groundAt(route, x + fx * halfLength_, z + fz * halfLength_, centre);
  const float back = groundAt(route, x - fx * halfLength_, z - fz * halfLength_, centre);
  const float left = groundAt(route, x - fz * halfWidth_, z + fx * halfWidth_, centre);
  const float right = groundAt(route, x + fz * halfWidth_, z - fx * halfWidth_, centre);
  // Rise per metre along its heading and to its right, as a plane over the level's x and z.
  const float ahead = (front - back) / (2 * halfLength_), toRight = (right - left) / (2 * halfWidth_);
  slopeX_ = ahead * fx + toRight * fz;
  slopeZ_ = ahead * fz - toRight * fx;
  height_ = centre;
  measuredX_ = x;
  measuredZ_ = z;
  measured_ = true;
}

void TrafficCar::drive(const engine::Route* route, float dt) {
  const engine::TrafficDrive& ask = *object_.traffic;
  const btTransform& t = rigid_.getWorldTransform();
  const btVector3 at = t.getOrigin();
  const btVector3 nose = t.getBasis() * btVector3(0, 0, 1);
  btScalar yaw = std::atan2(nose.x(), nose.z());

  // The heading turns toward the aim, no tighter than the turning radius allows at this speed.
  const btVector3 linear = rigid_.getLinearVelocity();
  btVector3 forward(std::sin(yaw), 0, std::cos(yaw));
  const btScalar along = linear.dot(forward);
  const btScalar toX = ask.aim.x - at.x(), toZ = ask.aim.z - at.z();
  btScalar yawRate = 0;
  if (toX * toX + toZ * toZ > 0.01f) {
    const btScalar error = wrapAngle(std::atan2(toX, toZ) - yaw);
    const btScalar most = std::abs(along) / std::max(ask.turningRadius, 1.0f);
    yawRate = std::clamp(error / dt, -most, most);
  }
  yaw = wrapAngle(yaw + yawRate * dt);
  forward = btVector3(std::sin(yaw), 0, std::cos(yaw));
  const btVector3 right(forward.z(), 0, -forward.x());

  // Along the heading: toward the asked speed by the car's acceleration or braking; across it, the
  // tyres' grip takes out what a blow put in.
  btScalar speed = linear.dot(forward);
  const btScalar change = ask.speed - speed;
  speed += change > 0 ? std::min<btScalar>(change, ask.acceleration * dt)
                      : std::max<btScalar>(change, -ask.deceleration * dt);
  btScalar slide = linear.dot(right);
  slide -= std::clamp<btScalar>(slide, -kGrip * dt, kGrip * dt);

  // Up and down: onto the ground under its middle, tipped to its slope.
  const float x = at.x(), z = at.z();
  const float fx = forward.x(), fz = forward.z();
  measure(route, x, z, fx, fz, ask.aim.y);
  const float ground = height_ + slopeX_ * (x - measuredX_) + slopeZ_ * (z - measuredZ_);
  const btScalar settle = kSettleSteps * dt;
  const btScalar rise = (ground + halfHeight_ - at.y()) / settle;
  rigid_.setLinearVelocity(forward * speed + right * slide +
                           btVector3(0, std::clamp<btScalar>(rise, -8, 8), 0));

  // Nose up by the rise ahead; the right side down by the fall to the right.
  const btScalar pitch = std::atan(slopeX_ * fx + slopeZ_ * fz);
  const btScalar roll = std::atan(slopeZ_ * fx - slopeX_ * fz);
  // The turn from where it stands to where it should, as a rate over the settling time (the yaw's own
  // rate on top, reached in this step).
  const btQuaternion want = btQuaternion(btVector3(0, 1, 0), yaw) * btQuaternion(btVector3(1, 0, 0), -pitch) *
                            btQuaternion(btVector3(0, 0, 1), -roll);
  btQuaternion delta = want * t.getRotation().inverse();
  if (delta.w() < 0) delta = -delta;
  const btScalar angle = delta.getAngle();
  btVector3 spin(0, 0, 0);
  if (angle > 1e-5f) spin = delta.getAxis() * (angle / dt);
  // Yaw arrives within the step; the tipping over the settling steps, as a suspension would.
  const btVector3 up(0, 1, 0);
  const btVector3 yawPart = up * spin.dot(up);
  rigid_.setAngularVelocity(yawPart + (spin - yawPart) * (dt / settle));
  rigid_.activate(true);
}

void TrafficCar::writeBack() {
  engine::TrafficDrive& drive = *object_.traffic;
  const btVector3 nose = rigid_.getWorldTransform().getBasis() * btVector3(0, 0, 1);
  btVector3 forward(nose.x(), 0, nose.z());
  if (forward.length2() < 1e-8f) forward = btVector3(0, 0, 1);
  forward.normalize();
  const btVector3 right(forward.z(), 0, -forward.x());
  const btVector3 v = rigid_.getLinearVelocity();
  drive.speedNow = static_cast<float>(v.dot(forward));
  drive.drift = static_cast<float>(v.dot(right));
}

}  // namespace physics
