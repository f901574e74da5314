#include "script/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Route.h"
#include "physics/BusVehicle.h"

namespace script {

namespace {

using engine::Vec3;

constexpr float kGravity = 9.8f;
// Of what the steering allows sideways, the share a bend is driven at: the rest is left for the
// corrections on the way round.
constexpr float kLateralShare = 0.8f;
// Of the full brake, the share the slowing down for what lies ahead counts on, so that it starts
// early enough with the brake pedal's on-and-off.
constexpr float kBrakeShare = 0.6f;
// The most the road may fall away under the bus over a crest, as a share of gravity: more and the
// wheels go light.
constexpr float kCrestLift = 0.4f;
// Grades beyond this slow the bus, down to kSteepSpeed at kSteepestGrade.
constexpr float kSteepGrade = 0.06f;
constexpr float kSteepestGrade = 0.14f;
constexpr float kSteepSpeed = 6.0f;
// The slowest the autopilot asks for: it never stands still on the way.
constexpr float kCrawl = 2.5f;
// Metres either side of a point over which its bend and grade are measured (a few road samples), and
// between the points looked at ahead.
constexpr float kProbe = 6.0f;
constexpr float kScanStep = 2.0f;
// Metres before the goal over which the bus moves over from the centreline to where the goal stands
// across the road (a stop's bay).
constexpr float kBayBlend = 30.0f;
// A goal farther than this from the centreline is not on the route, and the autopilot drives to it as
// it would without one.
constexpr float kOffRoute = 50.0f;
// The arrows turn the wheels at the steering rate while held and let them come back when let go:
// pressed while the wheels are short of the turn wanted by more than this share of full lock.
constexpr float kArrowBand = 0.03f;
// m/s below and above the speed held at which the gas and the brake come on.
constexpr float kGasBelow = 0.3f;
constexpr float kBrakeAbove = 0.7f;

Vec3 flat(Vec3 v) {
  return {v.x, 0, v.z};
}

float flatLength(Vec3 v) {
  return std::hypot(v.x, v.z);
}

// 1 / the radius of the circle through three points, on the level (0 for points in a line).
float curvatureThrough(Vec3 a, Vec3 b, Vec3 c) {
  const Vec3 ab = flat(b - a), ac = flat(c - a), bc = flat(c - b);
  const float lengths = flatLength(ab) * flatLength(ac) * flatLength(bc);
  if (lengths <= 1e-6f) return 0.0f;
  return 2 * std::abs(ab.x * ac.z - ab.z * ac.x) / lengths;
}

}  // namespace

Autopilot::Autopilot(engine::Vec3 goal, float cruise, const engine::Route* route,
                     const engine::DriveSettings& drive)
    : goal_(goal), cruise_(cruise), route_(route), drive_(drive) {
  if (route_ && route_->road.size() < 2) route_ = nullptr;
  if (route_) {
    goalDistance_ = route_->distanceOf(goal_, &goalOffset_);
    if (std::abs(goalOffset_) > kOffRoute) route_ = nullptr;
  }
}

float Autopilot::lookahead(float speed) {
  return std::max(10.0f, 1.5f * std::abs(speed));
}

float Autopilot::bendSpeed(float curvature) {
  if (curvature <= 1e-5f) return std::numeric_limits<float>::infinity();
  return std::sqrt(kLateralShare * physics::BusVehicle::kCorneringLimit / curvature);
}

float Autopilot::towardGoal(float distance) const {
  return goalDistance_ >= distance ? 1.0f : -1.0f;
}

engine::Vec3 Autopilot::aim(const Bus& bus) const {
  const float ahead = lookahead(bus.speed);
  if (!route_) {
    const float dz = goal_.z - bus.position.z;
    Vec3 aim = goal_;
    if (std::abs(dz) > ahead) aim.z = bus.position.z + std::copysign(ahead, dz);
    return aim;
  }
  const float here = route_->distanceOf(bus.position);
  const float direction = towardGoal(here);
  const float there = here + direction * ahead;
  if (direction * (there - goalDistance_) >= 0) return goal_;
  const engine::RoadPoint point = route_->at(there);
  const Vec3 forward = route_->forwardAt(there);
  const Vec3 right{forward.z, 0, -forward.x};
  const float blend = std::clamp(1 - std::abs(goalDistance_ - there) / kBayBlend, 0.0f, 1.0f);
  return point.centre + right * (goalOffset_ * blend);
}

float Autopilot::limitAt(float distance) const {
  const engine::Route& route = *route_;
  const Vec3 before = route.at(distance - kProbe).centre;
  const Vec3 here = route.at(distance).centre;
  const Vec3 after = route.at(distance + kProbe).centre;
  float limit = bendSpeed(curvatureThrough(before, here, after));
  // Climbing or coming down, the bus goes no faster than a steep grade lets it stop or hold its line.
  const float grade = std::abs(after.y - before.y) / (2 * kProbe);
  if (grade > kSteepGrade) {
    const float t = std::clamp((grade - kSteepGrade) / (kSteepestGrade - kSteepGrade), 0.0f, 1.0f);
    limit = std::min(limit, cruise_ + (std::min(kSteepSpeed, cruise_) - cruise_) * t);
  }
  // Over a crest the road falls away; the same in either direction of travel.
  const float crest = (2 * here.y - before.y - after.y) / (kProbe * kProbe);
  if (crest > 1e-5f) limit = std::min(limit, std::sqrt(kCrestLift * kGravity / crest));
  return limit;
}

float Autopilot::targetSpeed(const Bus& bus) const {
  if (!route_) return cruise_;
  const float speed = std::max(bus.speed, 0.0f);
  const float braking =
      kBrakeShare * drive_.topSpeed * drive_.topSpeed / (2 * std::max(drive_.brakingDistance, 1.0f));
  const float ahead = lookahead(speed);
  // Far enough ahead to slow down from this speed, and to the place the steering already turns for.
  const float horizon = speed * speed / (2 * braking) + ahead + kProbe;
  const float here = route_->distanceOf(bus.position);
  const float direction = towardGoal(here);
  float target = cruise_;
  for (float d = 0; d <= horizon; d += kScanStep) {
    const float at = here + direction * d;
    if (direction * (at - goalDistance_) > 0 || at < 0 || at > route_->length()) break;
    const float limit = limitAt(at);
    if (!std::isfinite(limit)) continue;
    // The steering aims ahead, so the bus starts into a bend about half its lookahead early.
    const float room = std::max(0.0f, d - ahead / 2);
    target = std::min(target, std::sqrt(limit * limit + 2 * braking * room));
  }
  return std::max(target, std::min(kCrawl, cruise_));
}

engine::DrivingControls Autopilot::controls(const Bus& bus, int mobileControlMode) const {
  const Vec3 to = flat(aim(bus) - bus.position);
  const float forwardLength = flatLength(bus.forward);
  const Vec3 forward = forwardLength > 1e-6f ? flat(bus.forward) * (1 / forwardLength) : Vec3{0, 0, 1};
  // Left-handed, y up: the right of a heading (x, z) is (z, -x).
  const float along = to.x * forward.x + to.z * forward.z;
  const float across = to.x * forward.z - to.z * forward.x;
  const float distance = std::max(flatLength(to), 1e-3f);
  // The circle through the bus and the aim that leaves along the bus's heading: 2 sin(error) / distance
  // (full lock for an aim behind the bus).
  const float curvature =
      along >= 0 ? 2 * across / (distance * distance) : std::copysign(1.0f, across) * 1.0f;
  const float lock = physics::steeringLock(drive_, bus.speed);
  const float wanted = std::atan(drive_.wheelBase * curvature);
  const float wheel = lock > 0 ? std::clamp(wanted / lock, -1.0f, 1.0f) : 0.0f;

  engine::DrivingControls out;
  if (mobileControlMode == 2) {
    out.wheel = wheel;
  } else {
    const float turned = lock > 0 ? std::clamp(bus.steerAngle / lock, -1.0f, 1.0f) : 0.0f;
    out.right = wheel > turned + kArrowBand;
    out.left = wheel < turned - kArrowBand;
  }
  // Below the speed held the gas; above it the brake, but only while still rolling forward (at a
  // standstill the brake would reverse).
  const float target = targetSpeed(bus);
  if (bus.speed < target - kGasBelow)
    out.gas = true;
  else if (bus.speed > target + kBrakeAbove && bus.speed > 0.5f)
    out.brake = true;
  return out;
}

}  // namespace script
