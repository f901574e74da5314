#pragma once

namespace engine {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
};

// How far from the origin a place may be, in metres along each axis: what scene data and placing keep
// to. A level is a few kilometres across; a float still tells centimetres apart this far out.
inline constexpr float kWorldReach = 100000.0f;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
};

// An orientation. Scene objects keep theirs as Euler angles in degrees, turned about z, then x, then
// y (roll, pitch, yaw); these convert between the two and blend.
struct Quat {
  float w = 1, x = 0, y = 0, z = 0;

  static Quat fromEuler(Vec3 degrees);
  // Pitch within -90 to 90, yaw and roll within -180 to 180.
  Vec3 toEuler() const;
  Vec3 rotate(Vec3 v) const;
  friend Quat operator*(const Quat& a, const Quat& b);
};

// Normalised linear blend by t (0 gives a, 1 gives b), along the shorter way round.
Quat nlerp(const Quat& a, const Quat& b, float t);

// Degrees about the vertical (-180 to 180) that an orientation heads: where its forward (+z) points on
// the level, and for a nose tipped up or down the more from where its roof faces, so that something
// stood on its end heads where it did before it tipped. What a vehicle set down upright keeps.
float headingOf(const Quat& q);

}  // namespace engine
