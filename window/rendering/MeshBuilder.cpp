#include "window/rendering/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <utility>

namespace window {

namespace {

struct P {
  float x, y, z;
};

// Few sides on purpose: the look is low-poly, and a level draws hundreds of trees and people on a
// software rasterizer.
constexpr int kRoundSides = 10;

class Builder {
 public:
  Builder(MeshData& out, P size, bool fit) : out_(out), size_(size), fit_(fit) {}

  // Texture coordinates of a point on a flat face: the face's two in-plane axes, u to the right and v
  // up as one looks at the face, in metres or stretched over the shape's extent.
  std::pair<float, float> uvOf(P p, P n) const {
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    float u, v, su, sv;
    if (ay >= ax && ay >= az) {
      u = p.x, v = p.z, su = size_.x, sv = size_.z;
      if (fit_) return {0.5f, 0.95f};  // a roof or floor takes the plain paint of the picture's top
    } else if (ax >= az) {
      u = n.x > 0 ? -p.z : p.z, v = p.y, su = size_.z, sv = size_.y;
    } else {
      u = n.z > 0 ? p.x : -p.x, v = p.y, su = size_.x, sv = size_.y;
    }
    if (!fit_) return {u, v};
    return {su > 0 ? u / su + 0.5f : 0.5f, sv > 0 ? v / sv + 0.5f : 0.5f};
  }

  void vertex(P p, P n, float r, float g, float bl, float paint) {
    const auto [u, v] = uvOf(p, n);
    out_.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, r, g, bl, paint, u, v});
  }

  // A flat four-cornered face, corners in order round its edge.
  void quad(P a, P b, P c, P d, P n, float r = 1, float g = 1, float bl = 1, float paint = 1) {
    const auto base = static_cast<std::uint32_t>(out_.vertices.size());
    for (const P& p : {a, b, c, d}) vertex(p, n, r, g, bl, paint);
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) out_.indices.push_back(base + i);
  }
  void triangle(P a, P b, P c, P n) {
    const auto base = static_cast<std::uint32_t>(out_.vertices.size());
    for (const P& p : {a, b, c}) vertex(p, n, 1, 1, 1, 1);
    for (std::uint32_t i : {0u, 1u, 2u}) out_.indices.push_back(base + i);
  }

  void box(float w, float h, float l) {
    const float x = w / 2, y = h / 2, z = l / 2;
    quad({-x, y, -z}, {x, y, -z}, {x, y, z}, {-x, y, z}, {0, 1, 0});
    quad({-x, -y, -z}, {-x, -y, z}, {x, -y, z}, {x, -y, -z}, {0, -1, 0});
    quad({x, -y, -z}, {x, -y, z}, {x, y, z}, {x, y, -z}, {1, 0, 0});
    quad({-x, -y, -z}, {-x, y, -z}, {-x, y, z}, {-x, -y, z}, {-1, 0, 0});
    quad({-x, -y, z}, {-x, y, z}, {x, y, z}, {x, -y, z}, {0, 0, 1});
    quad({-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z}, {0, 0, -1});
  }

  // A wedge whose top rises from the bottom at -z to the full height at +z.
  void ramp(float w, float h, float l) {
    const float x = w / 2, y = h / 2, z = l / 2;
    const float len = std::sqrt(h * h + l * l);
    const P slope{0, len > 0 ? l / len : 1, len > 0 ? -h / len : 0};
    quad({-x, -y, -z}, {x, -y, -z}, {x, y, z}, {-x, y, z}, slope);
    quad({-x, -y, -z}, {-x, -y, z}, {x, -y, z}, {x, -y, -z}, {0, -1, 0});
    quad({-x, -y, z}, {-x, y, z}, {x, y, z}, {x, -y, z}, {0, 0, 1});
    triangle({x, -y, -z}, {x, -y, z}, {x, y, z}, {1, 0, 0});
    triangle({-x, -y, -z}, {-x, y, z}, {-x, -y, z}, {-1, 0, 0});
  }

  // A solid of revolution about y from a profile of (radius, height) points, bottom to top; x and z
  // radii follow the size, so a round shape may be oval.
  void lathe(const std::vector<std::pair<float, float>>& profile, float rx, float rz,
             int sides = kRoundSides) {
    for (std::size_t s = 0; s + 1 < profile.size(); ++s) {
      const auto [r0, y0] = profile[s];
      const auto [r1, y1] = profile[s + 1];
      const float dr = r1 - r0, dy = y1 - y0, len = std::hypot(dr, dy);
      if (len <= 0) continue;

      const bool flat = std::fabs(dy) < 1e-6f;
      for (int i = 0; i < sides; ++i) {
        const float a0 = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 =
            2 * std::numbers::pi_v<float> * static_cast<float>(i + 1) / static_cast<float>(sides);
        auto at = [&](float r, float y, float a) { return P{r * rx * std::cos(a), y, r * rz * std::sin(a)}; };
        // Across the surface as it is, radii and height in metres: the gradient of
        // |(x / rx, z / rz)| - r(y), so a squat cone or an oval crown is lit along its real slope.
        auto normal = [&](float a) {
          const float nx = dy * std::cos(a) / std::max(rx, 1e-6f),
                      nz = dy * std::sin(a) / std::max(rz, 1e-6f);
          const float n = std::hypot(nx, dr, nz);
          return P{nx / n, -dr / n, nz / n};
        };
        const auto base = static_cast<std::uint32_t>(out_.vertices.size());
        const P corners[4] = {at(r0, y0, a0), at(r0, y0, a1), at(r1, y1, a1), at(r1, y1, a0)};
        const P normals[4] = {normal(a0), normal(a1), normal(a1), normal(a0)};
        // Round the side, u goes once round (in metres or 0..1) and v up; a flat end is mapped from above.
        const float around[4] = {a0, a1, a1, a0};
        const float girth = std::numbers::pi_v<float> * (rx + rz);
        for (int k = 0; k < 4; ++k) {
          float u, v;
          if (flat) {
            u = fit_ ? corners[k].x / std::max(2 * rx, 1e-6f) + 0.5f : corners[k].x;
            v = fit_ ? corners[k].z / std::max(2 * rz, 1e-6f) + 0.5f : corners[k].z;
          } else {
            const float share = around[k] / (2 * std::numbers::pi_v<float>);
            u = fit_ ? share : share * girth;
            v = fit_ ? (size_.y > 0 ? corners[k].y / size_.y + 0.5f : 0.5f) : corners[k].y;
          }
          out_.vertices.push_back({corners[k].x, corners[k].y, corners[k].z, normals[k].x, normals[k].y,
                                   normals[k].z, 1, 1, 1, 1, u, v});
        }
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) out_.indices.push_back(base + k);
      }
    }
  }

  // A road: the surface in the road's colour, and on a stretch long and wide enough to be a road
  // rather than a patch (a bay, mud) white edge lines and a dashed centre line.
  void road(float w, float h, float l) {
    const float x = w / 2, y = h / 2, z = l / 2;
    quad({-x, y, -z}, {x, y, -z}, {x, y, z}, {-x, y, z}, {0, 1, 0});
    if (w < 6.0f || l < 40.0f) return;
    const float lift = y + 0.01f, line = 0.15f, edge = x - 0.35f;
    auto stripe = [&](float cx, float z0, float z1) {
      quad({cx - line / 2, lift, z0}, {cx + line / 2, lift, z0}, {cx + line / 2, lift, z1},
           {cx - line / 2, lift, z1}, {0, 1, 0}, 0.95f, 0.95f, 0.92f, 0);
    };
    stripe(-edge, -z, z);
    stripe(edge, -z, z);
    constexpr float kDash = 3.0f, kGap = 6.0f;
    for (float at = -z + kGap / 2; at + kDash <= z; at += kDash + kGap) stripe(0, at, at + kDash);
  }

 private:
  MeshData& out_;
  P size_;
  bool fit_;
};

// One vertex for corners that are alike in every attribute: round shapes are shaded smooth, so
// neighbouring faces share their corners, and the GPU shades each corner once.
void weld(MeshData& mesh) {
  using Key = std::array<float, sizeof(MeshVertex) / sizeof(float)>;
  std::map<Key, std::uint32_t> seen;
  std::vector<MeshVertex> kept;
  std::vector<std::uint32_t> to(mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    Key key;
    std::memcpy(key.data(), &mesh.vertices[i], sizeof(MeshVertex));
    auto [it, added] = seen.try_emplace(key, static_cast<std::uint32_t>(kept.size()));
    if (added) kept.push_back(mesh.vertices[i]);
    to[i] = it->second;
  }
  for (std::uint32_t& index : mesh.indices) index = to[index];
  mesh.vertices = std::move(kept);
}

}  // namespace

MeshData buildMesh(const engine::Visual& visual, bool fitUv) {
  MeshData out;
  const float w = std::max(visual.size.x, 0.0f), h = std::max(visual.size.y, 0.0f),
              l = std::max(visual.size.z, 0.0f);
  Builder b(out, {w, h, l}, fitUv);
  const float half = h / 2;
  switch (visual.shape) {
    case engine::Shape::Box:
      b.box(w, h, l);
      break;
    case engine::Shape::Ramp:
      b.ramp(w, h, l);
      break;
    case engine::Shape::Plane:
      b.quad({-w / 2, 0, -l / 2}, {w / 2, 0, -l / 2}, {w / 2, 0, l / 2}, {-w / 2, 0, l / 2}, {0, 1, 0});
      break;
    case engine::Shape::Road:
      b.road(w, h, l);
      break;
    case engine::Shape::Cylinder: {
      const float r = w / 2, top = 1 - std::clamp(visual.taper, 0.0f, 1.0f);
      // A cone needs no top cap; a cone or a wheel reads well with fewer sides.
      if (top > 0)
        b.lathe({{0, -half}, {1, -half}, {1, half}, {top, half}, {0, half}}, r, l / 2);
      else
        b.lathe({{0, -half}, {1, -half}, {0, half}}, r, l / 2, 10);
      break;
    }
    case engine::Shape::Sphere:
    case engine::Shape::Capsule: {
      // A sphere is a capsule with no straight middle; the ends are half spheres of the width.
      const float r = w / 2;
      const float cap = visual.shape == engine::Shape::Sphere ? half : std::min(r, half);
      const float straight = half - cap;
      std::vector<std::pair<float, float>> profile;
      constexpr int kSteps = 3;
      for (int i = 0; i <= kSteps; ++i) {
        const float a =
            -std::numbers::pi_v<float> / 2 + std::numbers::pi_v<float> / 2 * static_cast<float>(i) / kSteps;
        profile.push_back({std::cos(a), -straight + cap * std::sin(a)});
      }
      for (int i = 0; i <= kSteps; ++i) {
        const float a = std::numbers::pi_v<float> / 2 * static_cast<float>(i) / kSteps;
        profile.push_back({std::cos(a), straight + cap * std::sin(a)});
      }
      b.lathe(profile, r, l / 2);
      break;
    }
  }
  weld(out);
  return out;
}

}  // namespace window
