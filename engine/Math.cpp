#include "engine/Math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;

Quat normalised(Quat q) {
  const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  if (length <= 0.0f) return {};
  return {q.w / length, q.x / length, q.y / length, q.z / length};
}
}  // namespace

Quat operator*(const Quat& a, const Quat& b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

Quat Quat::fromEuler(Vec3 degrees) {
  const float hx = degrees.x * kRadians * 0.5f, hy = degrees.y * kRadians * 0.5f,
              hz = degrees.z * kRadians * 0.5f;
  const Quat qx{std::cos(hx), std::sin(hx), 0, 0};
  const Quat qy{std::cos(hy), 0, std::sin(hy), 0};
  const Quat qz{std::cos(hz), 0, 0, std::sin(hz)};
  return qy * qx * qz;
}

Vec3 Quat::toEuler() const {
  const Quat q = normalised(*this);
  const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
  const float sinPitch = std::clamp(-m12, -1.0f, 1.0f);
  Vec3 e;
  e.x = std::asin(sinPitch) * kDegrees;
  if (std::fabs(sinPitch) < 0.99999f) {
    e.y = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * kDegrees;
    e.z = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * kDegrees;
  } else {
    // Looking straight up or down: yaw and roll turn about the same axis; all of it goes to yaw.
    e.y = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * kDegrees;
    e.z = 0.0f;
  }
  return e;
}

Vec3 Quat::rotate(Vec3 v) const {
  const Quat p{0, v.x, v.y, v.z};
  const Quat r = *this * p * Quat{w, -x, -y, -z};
  return {r.x, r.y, r.z};
}

float headingOf(const Quat& q) {
  const Vec3 forward = q.rotate({0, 0, 1});
  const Vec3 up = q.rotate({0, 1, 0});
  // Tipped nose up by a, the level part of its forward is cos(a) of the heading and that of its roof
  // -sin(a) of it: the roof's, weighed by how far the nose points up (sin(a)), makes up what the
  // forward's lacks, all of it when it stands on its end. A roll leaves the forward level and counts
  // for nothing.
  const float x = forward.x - forward.y * up.x;
  const float z = forward.z - forward.y * up.z;
  if (x * x + z * z < 1e-12f) return 0.0f;
  return std::atan2(x, z) * kDegrees;
}

Quat nlerp(const Quat& a, const Quat& b, float t) {
  const float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  const float s = dot < 0.0f ? -1.0f : 1.0f;
  const float u = 1.0f - t;
  return normalised(
      {a.w * u + b.w * s * t, a.x * u + b.x * s * t, a.y * u + b.y * s * t, a.z * u + b.z * s * t});
}

}  // namespace engine
