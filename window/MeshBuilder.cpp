/*
 * Turns a visual's shape and size into one list of vertices and triangle indices. buildMesh clamps
 * the size, picks a routine by shape, and the Builder appends faces to the MeshData it was given.
 * Flat shapes are put together from quad and triangle, round ones from a profile that lathe spins
 * about the y axis. The faces keep one winding: for corners a, b, c the cross product (b - a) x (c
 * - a) points against the stored normal, so a new face must follow that order to be culled like
 * the rest.
 */
#include "window/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace window {

namespace {

// A point or a direction, used for corners and normals alike.
struct P {
  float x, y, z;
};

// Sides around a round shape. Each band of a profile costs 16 quads, so a cylinder's three bands
// make 192 vertices.
constexpr int kRoundSides = 16;

class Builder {
 public:
  // Keeps a reference, so the MeshData must outlive the builder.
  explicit Builder(MeshData& out) : out_(out) {}

  // A flat four-cornered face, corners in order round its edge.
  void quad(P a, P b, P c, P d, P n, float r = 1, float g = 1, float bl = 1, float paint = 1) {
    // Indices count from the vertices already there, which lets faces be appended in turn. Corners
    // are not shared between faces, as each face needs its own normal for a hard edge.
    const auto base = static_cast<std::uint32_t>(out_.vertices.size());
    for (const P& p : {a, b, c, d}) out_.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, r, g, bl, paint});
    // The four corners split along the a-c diagonal: a, b, c and a, c, d.
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) out_.indices.push_back(base + i);
  }
  void triangle(P a, P b, P c, P n) {
    const auto base = static_cast<std::uint32_t>(out_.vertices.size());
    for (const P& p : {a, b, c}) out_.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, 1, 1, 1, 1});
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
    // The slope's normal is the direction (0, h, l) turned a quarter: with h = 3 and l = 4, len is
    // 5 and the normal (0, 0.8, -0.6). With both zero it falls back to straight up instead of
    // dividing by zero.
    const P slope{0, len > 0 ? l / len : 1, len > 0 ? -h / len : 0};
    quad({-x, -y, -z}, {x, -y, -z}, {x, y, z}, {-x, y, z}, slope);
    quad({-x, -y, -z}, {-x, -y, z}, {x, -y, z}, {x, -y, -z}, {0, -1, 0});
    quad({-x, -y, z}, {-x, y, z}, {x, y, z}, {x, -y, z}, {0, 0, 1});
    triangle({x, -y, -z}, {x, -y, z}, {x, y, z}, {1, 0, 0});
    triangle({-x, -y, -z}, {-x, y, z}, {-x, -y, z}, {-1, 0, 0});
  }

  // A solid of revolution about y from a profile of (radius, height) points, bottom to top; x and z
  // radii follow the size, so a round shape may be oval.
  void lathe(const std::vector<std::pair<float, float>>& profile, float rx, float rz) {
    // Each pair of neighbouring profile points makes one band of quads.
    for (std::size_t s = 0; s + 1 < profile.size(); ++s) {
      const auto [r0, y0] = profile[s];
      const auto [r1, y1] = profile[s + 1];
      const float dr = r1 - r0, dy = y1 - y0, len = std::hypot(dr, dy);
      // Two equal points give no band and would divide by zero below. A sphere has such a pair at
      // its middle, where its two halves meet.
      if (len <= 0) continue;
      // The profile's direction turned outward. On a cylinder the bottom disc (dr = 1, dy = 0)
      // faces down, the side (dr = 0) outward and the top (dr = -1) up, so the profile must run
      // from bottom to top.
      const float nr = dy / len, ny = -dr / len;
      for (int i = 0; i < kRoundSides; ++i) {
        const float a0 = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kRoundSides;
        const float a1 = 2 * std::numbers::pi_v<float> * static_cast<float>(i + 1) / kRoundSides;
        auto at = [&](float r, float y, float a) { return P{r * rx * std::cos(a), y, r * rz * std::sin(a)}; };
        auto normal = [&](float a) { return P{nr * std::cos(a), ny, nr * std::sin(a)}; };
        const auto base = static_cast<std::uint32_t>(out_.vertices.size());
        const P corners[4] = {at(r0, y0, a0), at(r0, y0, a1), at(r1, y1, a1), at(r1, y1, a0)};
        // Normals change with the angle but not along the band, so neighbouring quads shade
        // smoothly around while the bands meet in a crease.
        const P normals[4] = {normal(a0), normal(a1), normal(a1), normal(a0)};
        for (int k = 0; k < 4; ++k) {
          out_.vertices.push_back({corners[k].x, corners[k].y, corners[k].z, normals[k].x, normals[k].y,
                                   normals[k].z, 1, 1, 1, 1});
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
    // The lines lie 0.01 above the surface, or the two would flicker at equal depth. At w = 8 the
    // edge lines are centred 3.65 from the middle.
    const float lift = y + 0.01f, line = 0.15f, edge = x - 0.35f;
    auto stripe = [&](float cx, float z0, float z1) {
      quad({cx - line / 2, lift, z0}, {cx + line / 2, lift, z0}, {cx + line / 2, lift, z1},
           {cx - line / 2, lift, z1}, {0, 1, 0}, 0.95f, 0.95f, 0.92f, 0);
    };
    stripe(-edge, -z, z);
    stripe(edge, -z, z);
    constexpr float kDash = 3.0f, kGap = 6.0f;
    // Starts half a gap in and draws whole dashes only: at l = 40 they begin at -17, -8, 1 and 10,
    // and one at 19 would run past the end at 20.
    for (float at = -z + kGap / 2; at + kDash <= z; at += kDash + kGap) stripe(0, at, at + kDash);
  }

 private:
  MeshData& out_;
};

}  // namespace

MeshData buildMesh(const engine::Visual& visual) {
  MeshData out;
  Builder b(out);
  // A negative size counts as zero, giving a flat or empty-looking mesh rather than one turned
  // inside out.
  const float w = std::max(visual.size.x, 0.0f), h = std::max(visual.size.y, 0.0f),
              l = std::max(visual.size.z, 0.0f);
  const float half = h / 2;
  switch (visual.shape) {
    case engine::Shape::Box:
      b.box(w, h, l);
      break;
    case engine::Shape::Ramp:
      b.ramp(w, h, l);
      break;
    case engine::Shape::Plane:
      // A plane lies at the object's centre height and ignores size.y, while a road lies at the
      // top of its size.
      b.quad({-w / 2, 0, -l / 2}, {w / 2, 0, -l / 2}, {w / 2, 0, l / 2}, {-w / 2, 0, l / 2}, {0, 1, 0});
      break;
    case engine::Shape::Road:
      b.road(w, h, l);
      break;
    case engine::Shape::Cylinder: {
      const float r = w / 2;
      b.lathe({{0, -half}, {1, -half}, {1, half}, {0, half}}, r, l / 2);
      break;
    }
    case engine::Shape::Sphere:
    case engine::Shape::Capsule: {
      // A sphere is a capsule with no straight middle; the ends are half spheres of the width.
      const float r = w / 2;
      // The cap never exceeds half the height, so a wide, low capsule keeps its height. With width
      // 2 and height 4 the cap is 1 and straight is 1: the ends span -2 to -1 and 1 to 2.
      const float cap = visual.shape == engine::Shape::Sphere ? half : std::min(r, half);
      const float straight = half - cap;
      std::vector<std::pair<float, float>> profile;
      constexpr int kSteps = 6;
      for (int i = 0; i <= kSteps; ++i) {
        const float a =
            -std::numbers::pi_v<float> / 2 + std::numbers::pi_v<float> / 2 * static_cast<float>(i) / kSteps;
        profile.push_back({std::cos(a), -straight + cap * std::sin(a)});
      }
      // The upper half starts at full radius, so the band joining it to the lower half's last
      // point is the capsule's straight side.
      for (int i = 0; i <= kSteps; ++i) {
        const float a = std::numbers::pi_v<float> / 2 * static_cast<float>(i) / kSteps;
        profile.push_back({std::cos(a), straight + cap * std::sin(a)});
      }
      b.lathe(profile, r, l / 2);
      break;
    }
  }
  return out;
}

}  // namespace window
