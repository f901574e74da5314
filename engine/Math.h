#pragma once

namespace engine {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
};

}  // namespace engine
