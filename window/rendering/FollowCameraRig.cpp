#include "window/rendering/FollowCameraRig.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/Route.h"

namespace window {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

glm::vec3 vec(engine::Vec3 v) {
  return {v.x, v.y, v.z};
}

float wrapAngle(float a) {
  return std::remainder(a, 2 * kPi);
}

// The heading frame of a yaw: x right, y up, z forward, level.
glm::vec3 inFrame(float yaw, glm::vec3 local) {
  const float s = std::sin(yaw), c = std::cos(yaw);
  return {local.x * c + local.z * s, local.y, -local.x * s + local.z * c};
}

glm::vec3 toFrame(float yaw, glm::vec3 world) {
  const float s = std::sin(yaw), c = std::cos(yaw);
  return {world.x * c - world.z * s, world.y, world.x * s + world.z * c};
}

// `v` turned as (0, 1, 0) is turned onto the unit `up`.
glm::vec3 tilted(glm::vec3 up, glm::vec3 v) {
  const glm::vec3 axis = glm::cross(glm::vec3(0, 1, 0), up);
  const float s = glm::length(axis), c = up.y;
  if (s < 1e-6f) return v;
  const glm::vec3 k = axis / s;
  return v * c + glm::cross(k, v) * s + k * glm::dot(k, v) * (1 - c);
}

// The ray's entry into the slab |x| <= half along one axis: narrows [enter, leave].
bool slab(float origin, float direction, float half, float& enter, float& leave) {
  if (std::fabs(direction) < 1e-8f) return std::fabs(origin) <= half;
  float a = (-half - origin) / direction, b = (half - origin) / direction;
  if (a > b) std::swap(a, b);
  enter = std::max(enter, a);
  leave = std::min(leave, b);
  return enter <= leave;
}

// Where the ray (in the shape's own axes) enters the shape grown by `grow`: metres along it, or
// infinity when it misses or starts inside.
float entry(const CameraObstacle& o, glm::vec3 from, glm::vec3 dir, float grow) {
  constexpr float kMiss = std::numeric_limits<float>::infinity();
  const glm::vec3 half = o.size * 0.5f + glm::vec3(grow);
  switch (o.shape) {
    case engine::Shape::Sphere: {
      const float r = std::max({o.size.x, o.size.y, o.size.z}) * 0.5f + grow;
      const float b = glm::dot(from, dir), c = glm::dot(from, from) - r * r;
      if (c <= 0) return kMiss;
      const float d = b * b - c;
      if (d < 0) return kMiss;
      const float t = -b - std::sqrt(d);
      return t >= 0 ? t : kMiss;
    }
    case engine::Shape::Cylinder:
    case engine::Shape::Capsule: {
      // Upright, round in x and z (a capsule as the cylinder round it).
      const float r =
          (o.shape == engine::Shape::Cylinder ? o.size.x : std::max(o.size.x, o.size.z)) * 0.5f + grow;
      if (from.x * from.x + from.z * from.z <= r * r && std::fabs(from.y) <= half.y) return kMiss;
      float enter = 0, leave = kMiss;
      if (!slab(from.y, dir.y, half.y, enter, leave)) return kMiss;
      const float a = dir.x * dir.x + dir.z * dir.z;
      if (a > 1e-10f) {
        const float b = from.x * dir.x + from.z * dir.z, c = from.x * from.x + from.z * from.z - r * r;
        const float d = b * b - a * c;
        if (d < 0) return kMiss;
        const float root = std::sqrt(d);
        enter = std::max(enter, (-b - root) / a);
        leave = std::min(leave, (-b + root) / a);
      } else if (from.x * from.x + from.z * from.z > r * r) {
        return kMiss;
      }
      return enter <= leave ? enter : kMiss;
    }
    case engine::Shape::Plane:
    case engine::Shape::Road:
      return kMiss;  // the ground: kept above by the land's heights
    case engine::Shape::Box:
    case engine::Shape::Ramp:
      break;
  }
  if (std::fabs(from.x) <= half.x && std::fabs(from.y) <= half.y && std::fabs(from.z) <= half.z) return kMiss;
  float enter = 0, leave = kMiss;
  if (!slab(from.x, dir.x, half.x, enter, leave) || !slab(from.y, dir.y, half.y, enter, leave) ||
      !slab(from.z, dir.z, half.z, enter, leave))
    return kMiss;
  return enter;
}

}  // namespace

void FollowCameraRig::step(Spring& s, float from, float to, float dt, float omega) {
  // The gap e = value - goal, the goal moving at `slope`: e'' + 2we' + w^2 e = -2w slope, solved.
  const float slope = (to - from) / dt;
  const float settled = -2 * slope / omega;
  const float c1 = s.value - from - settled;
  const float c2 = s.rate - slope + omega * c1;
  const float decay = std::exp(-omega * dt);
  const float gap = settled + (c1 + c2 * dt) * decay;
  s.value = to + gap;
  s.rate = (c2 - omega * (c1 + c2 * dt)) * decay + slope;
}

float FollowCameraRig::firstHit(glm::vec3 from, glm::vec3 direction, float length, float grow,
                                std::span<const CameraObstacle> obstacles) {
  float nearest = length;
  for (const CameraObstacle& o : obstacles) {
    const glm::vec3 centre(o.world[3]);
    const float reach = glm::length(o.size) * 0.5f + grow;
    // Only what lies about the ray's line between its ends.
    const glm::vec3 to = centre - from;
    const float along = glm::dot(to, direction);
    if (along < -reach || along > nearest + reach) continue;
    if (glm::dot(to, to) - along * along > reach * reach) continue;
    // Into the shape's own axes (the world is a turn and a place).
    const glm::mat3 turn(o.world);
    const glm::vec3 local = glm::transpose(turn) * to * -1.0f;
    const glm::vec3 dir = glm::transpose(turn) * direction;
    const float t = entry(o, local, dir, grow);
    if (t < nearest) nearest = t;
  }
  return nearest;
}

bool FollowCameraRig::groundAt(std::span<const engine::Route* const> routes, float x, float z,
                               float& height) {
  bool found = false;
  for (const engine::Route* route : routes) {
    const std::optional<float> road = route->roadHeightAt(x, z);
    if (!road && !route->terrain.contains(x, z)) continue;
    float h = road ? *road : route->terrain.heightAt(x, z);
    if (const std::optional<float> water = route->waterAt(x, z)) h = std::max(h, *water);
    height = found ? std::max(height, h) : h;
    found = true;
  }
  return found;
}

void FollowCameraRig::start(const FollowTarget& target, float heading) {
  yaw_ = {heading, 0};
  height_ = {target.world[3].y, 0};
  reach_ = {1, 0};
  const glm::vec3 up = toFrame(heading, glm::vec3(target.world[1]));
  for (int i = 0; i < 3; ++i) {
    tilt_[i] = {up[i], 0};
    lean_[i] = {0, 0};
  }
  lastVelocity_ = target.velocity;
}

FollowShot FollowCameraRig::update(const void* camera, int viewIndex, double activatedAt, double time,
                                   const engine::CameraView& view, const FollowTarget& target,
                                   std::span<const engine::Route* const> routes,
                                   std::span<const CameraObstacle> obstacles) {
  const glm::vec3 ahead(target.world[2]);
  const float heading = std::atan2(ahead.x, ahead.z);
  const glm::vec3 place(target.world[3]);
  const double elapsed = time - time_;
  const bool jumped =
      glm::length(place - lastPlace_) > kJump + 60.0f * static_cast<float>(std::max(elapsed, 0.0));
  const bool fresh = camera != camera_ || viewIndex != view_ || activatedAt != activatedAt_ ||
                     elapsed > kLongestStep || elapsed < 0 || jumped ||
                     std::fabs(wrapAngle(heading - lastHeading_)) > kPi / 2;
  if (fresh) start(target, heading);
  const float dt = fresh ? 0.0f : static_cast<float>(elapsed);
  // A view whose eye is within the target's body (or just ahead of its windscreen) is its cab.
  const glm::vec3 o = vec(view.offset);
  const glm::vec3 half = target.half + glm::vec3(0.5f);
  const bool cab = glm::length(target.half) > 0 && std::fabs(o.x) <= half.x && std::fabs(o.y) <= half.y &&
                   std::fabs(o.z) <= half.z;
  const FollowShot shot =
      cab ? inside(view, target, heading, dt) : outside(view, target, heading, routes, obstacles, dt);
  camera_ = camera;
  view_ = viewIndex;
  activatedAt_ = activatedAt;
  time_ = time;
  lastPlace_ = place;
  lastHeading_ = heading;
  lastVelocity_ = target.velocity;
  return shot;
}

FollowShot FollowCameraRig::outside(const engine::CameraView& view, const FollowTarget& target, float heading,
                                    std::span<const engine::Route* const> routes,
                                    std::span<const CameraObstacle> obstacles, float dt) {
  const glm::vec3 place(target.world[3]);
  if (dt > 0) {
    // The goals of this frame, moving in a straight line from the last frame's; the heading taken
    // the short way round from where the camera is.
    const float from = yaw_.value + wrapAngle(lastHeading_ - yaw_.value);
    const float to = from + wrapAngle(heading - lastHeading_);
    step(yaw_, from, to, dt, kHeadingRate);
    step(height_, lastPlace_.y, place.y, dt, kHeightRate);
  }
  const glm::vec3 pivot(place.x, height_.value, place.z);
  const glm::vec3 wanted = pivot + inFrame(yaw_.value, vec(view.offset));
  const float lead = std::clamp(target.steer * kSteerLead, -kMostLead, kMostLead);
  FollowShot shot;
  shot.lookAt = pivot + inFrame(heading, vec(view.lookAt) + glm::vec3(lead, 0, 0));

  // In front of the first collider between the target and the eye: at once when it comes nearer,
  // softly back out when it has gone.
  const glm::vec3 line = wanted - pivot;
  const float length = glm::length(line);
  float reach = 1;
  if (length > 1e-3f) {
    const float hit = firstHit(pivot, line / length, length, kWallGap, obstacles);
    reach = std::clamp(hit / length, kNearestReach, 1.0f);
  }
  if (reach <= reach_.value) {
    reach_ = {reach, 0};
  } else if (dt > 0) {
    step(reach_, reach, reach, dt, kReleaseRate);
    reach_.value = std::min(reach_.value, reach);
  }
  shot.eye = pivot + line * reach_.value;

  // Above the land along the line of sight: the eye is raised until every point of the line to it
  // clears the ground under it.
  float ground = 0;
  for (const float f : {0.25f, 0.5f, 0.75f, 1.0f}) {
    const glm::vec3 p = pivot + (shot.eye - pivot) * f;
    if (!groundAt(routes, p.x, p.z, ground)) continue;
    const float need = ground + kGroundClearance;
    if (p.y < need) shot.eye.y = std::max(shot.eye.y, pivot.y + (need - pivot.y) / f);
  }
  return shot;
}

FollowShot FollowCameraRig::inside(const engine::CameraView& view, const FollowTarget& target, float heading,
                                   float dt) {
  const glm::vec3 place(target.world[3]);
  if (dt > 0) {
    // The body's up in its heading's frame, and the head's lean against the frame's acceleration.
    const glm::vec3 up = toFrame(heading, glm::vec3(target.world[1]));
    const glm::vec3 accel = toFrame(heading, (target.velocity - lastVelocity_) / dt);
    glm::vec3 lean = -accel * kHeadLean;
    lean.y = 0;
    if (glm::length(lean) > kMostLean) lean *= kMostLean / glm::length(lean);
    for (int i = 0; i < 3; ++i) {
      step(tilt_[i], up[i], up[i], dt, kSwayRate);
      step(lean_[i], lean[i], lean[i], dt, kSwayRate);
    }
  }
  glm::vec3 up(tilt_[0].value, tilt_[1].value, tilt_[2].value);
  up = glm::length(up) > 1e-4f ? glm::normalize(up) : glm::vec3(0, 1, 0);
  up = glm::normalize(glm::mix(glm::vec3(0, 1, 0), up, kTiltShare));
  const glm::vec3 lean(lean_[0].value, lean_[1].value, lean_[2].value);
  const float steer = std::clamp(target.steer * kSteerLead, -kMostLead, kMostLead);
  FollowShot shot;
  shot.eye = place + inFrame(heading, tilted(up, vec(view.offset)) + lean);
  shot.lookAt = place + inFrame(heading, tilted(up, vec(view.lookAt) + glm::vec3(steer, 0, 0)) + lean);
  shot.up = inFrame(heading, up);
  return shot;
}

}  // namespace window
