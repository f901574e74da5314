#include "engine/RoadMeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

namespace {

float lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

std::uint32_t hash(std::int32_t x, std::int32_t z) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(z) * 0xd8163841u;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

// Value noise in [-1, 1), smooth between lattice points `kBumpSpacing` apart.
float bumpNoise(float along, float across) {
  const float u = along / kBumpSpacing, v = across / kBumpSpacing;
  const float cu = std::floor(u), cv = std::floor(v);
  const auto iu = static_cast<std::int32_t>(cu), iv = static_cast<std::int32_t>(cv);
  auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
  const float fu = smooth(u - cu), fv = smooth(v - cv);
  auto value = [](std::int32_t x, std::int32_t z) {
    return static_cast<float>(hash(x, z) >> 8) * (2.0f / 16777216.0f) - 1.0f;
  };
  return lerp(lerp(value(iu, iv), value(iu + 1, iv), fu), lerp(value(iu, iv + 1), value(iu + 1, iv + 1), fu),
              fv);
}

// Vertices across a strip of a surface `widest` metres wide at most: a smooth road needs its edges,
// kerbs and middle, a rough one a point every metre or so for its bumps.
std::size_t acrossCount(RoadSurface surface, float widest) {
  return roughness(surface) > 0 ? static_cast<std::size_t>(std::ceil(widest / kMeshAcrossRough)) + 1 : 5;
}

Vec3 flatUnit(float x, float z) {
  const float length = std::sqrt(x * x + z * z);
  if (length <= 0) return {0, 0, 1};
  return {x / length, 0, z / length};
}

Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// One road's triangles appended to `mesh`.
class RoadStrips {
 public:
  // `side`: the index of the side road, or none for the main road.
  RoadStrips(const Route& route, const std::vector<RoadPoint>& road, std::optional<std::size_t> side,
             RoadMesh& mesh)
      : route_(route), road_(road), main_(!side), side_(side.value_or(0)), mesh_(mesh) {
    // Each sample's direction, from its neighbours either side, so that the road turns smoothly through
    // it rather than at a corner.
    tangents_.resize(road.size());
    for (std::size_t i = 0; i < road.size(); ++i) {
      const Vec3 a = road[i > 0 ? i - 1 : i].centre, b = road[i + 1 < road.size() ? i + 1 : i].centre;
      tangents_[i] = flatUnit(b.x - a.x, b.z - a.z);
    }
  }

  void build() {
    // The distances a piece must end at: every sample (where surfaces change) and every gap's ends.
    std::vector<float> cuts;
    cuts.reserve(road_.size() + 2 * route_.rivers.size());
    for (const RoadPoint& p : road_) cuts.push_back(p.distance);
    if (main_) {
      for (const River& river : route_.rivers) {
        if (river.gapTo <= river.gapFrom) continue;
        cuts.push_back(river.gapFrom);
        cuts.push_back(river.gapTo);
      }
      std::sort(cuts.begin(), cuts.end());
    }
    // Runs of pieces of one surface outside the gaps, each a strip of its own.
    std::vector<float> strip;
    RoadSurface surface = RoadSurface::Asphalt;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
      const float from = cuts[k], to = cuts[k + 1];
      if (to - from <= 1e-4f) continue;
      const float middle = (from + to) / 2;
      const std::size_t i = sampleBefore(middle);
      const RoadSurface here = road_[i].surface;
      if ((main_ && route_.inGap(middle)) || (!strip.empty() && here != surface)) {
        emit(strip, surface);
        strip.clear();
        if (main_ && route_.inGap(middle)) continue;
      }
      surface = here;
      const float step = roughness(here) > 0 ? kMeshStepRough : kMeshStepSmooth;
      const int pieces = std::max(1, static_cast<int>(std::ceil((to - from) / step - 0.01f)));
      if (strip.empty()) strip.push_back(from);
      for (int p = 1; p <= pieces; ++p)
        strip.push_back(from + (to - from) * static_cast<float>(p) / static_cast<float>(pieces));
    }
    emit(strip, surface);
  }

 private:
  std::size_t sampleBefore(float distance) const {
    const auto after = std::upper_bound(road_.begin(), road_.end(), distance,
                                        [](float d, const RoadPoint& p) { return d < p.distance; });
    const auto i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(after - road_.begin() - 1, 0));
    return std::min(i, road_.size() - 2);
  }

  // The stations `along` (metres along the road, rising) as cross-sections joined by triangles.
  void emit(const std::vector<float>& along, RoadSurface surface) {
    if (along.size() < 2) return;
    const float rough = roughness(surface);
    const float start = along.front(), end = along.back();
    const auto first = static_cast<std::uint32_t>(mesh_.positions.size());
    std::size_t across = 0;
    for (const float s : along) {
      const std::size_t i = sampleBefore(s);
      const RoadPoint& a = road_[i];
      const RoadPoint& b = road_[i + 1];
      const float span = b.distance - a.distance;
      const float t = span > 0 ? std::clamp((s - a.distance) / span, 0.0f, 1.0f) : 0.0f;
      const Vec3 centre{lerp(a.centre.x, b.centre.x, t), lerp(a.centre.y, b.centre.y, t),
                        lerp(a.centre.z, b.centre.z, t)};
      const Vec3 forward =
          flatUnit(lerp(tangents_[i].x, tangents_[i + 1].x, t), lerp(tangents_[i].z, tangents_[i + 1].z, t));
      const Vec3 right{forward.z, 0, -forward.x};
      const float half = lerp(a.width, b.width, t) / 2 + kRoadShoulder;
      const float slope = bankSlope(lerp(a.bank, b.bank, t));
      // The same count across for the whole strip.
      if (across == 0) across = acrossCount(surface, std::max(a.width, b.width) + 2 * kRoadShoulder);
      const float ramp = std::clamp(std::min(s - start, end - s) / kBumpRamp, 0.0f, 1.0f);
      for (std::size_t j = 0; j < across; ++j) {
        const float offset = -half + 2 * half * static_cast<float>(j) / static_cast<float>(across - 1);
        float y = centre.y - offset * slope;
        if (rough > 0) y += ramp * bumpAt(surface, s, offset);
        const float x = centre.x + right.x * offset, z = centre.z + right.z * offset;
        if (!main_ && route_.onRoadBefore(x, z, side_)) y -= kJoinSink;
        mesh_.positions.push_back({x, y, z});
        mesh_.along.push_back(s);
        mesh_.across.push_back(offset);
        mesh_.surfaces.push_back(surface);
      }
    }
    const auto columns = static_cast<std::uint32_t>(across);
    const auto stations = static_cast<std::uint32_t>(along.size());
    const std::size_t firstIndex = mesh_.indices.size();
    for (std::uint32_t k = 0; k + 1 < stations; ++k) {
      for (std::uint32_t j = 0; j + 1 < columns; ++j) {
        const std::uint32_t a = first + k * columns + j, b = a + 1, c = a + columns, d = c + 1;
        // Counter-clockwise seen from above: left to right is +x when the road runs along +z.
        mesh_.indices.insert(mesh_.indices.end(), {a, c, b, b, c, d});
      }
    }
    // Normals: the triangles' round each vertex, weighed by their areas.
    mesh_.normals.resize(mesh_.positions.size(), Vec3{});
    for (std::size_t k = firstIndex; k < mesh_.indices.size(); k += 3) {
      const std::uint32_t i0 = mesh_.indices[k], i1 = mesh_.indices[k + 1], i2 = mesh_.indices[k + 2];
      const Vec3 n =
          cross(mesh_.positions[i1] - mesh_.positions[i0], mesh_.positions[i2] - mesh_.positions[i0]);
      for (const std::uint32_t v : {i0, i1, i2}) mesh_.normals[v] = mesh_.normals[v] + n;
    }
    for (std::size_t v = first; v < mesh_.normals.size(); ++v) {
      const Vec3 n = mesh_.normals[v];
      const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      mesh_.normals[v] = length > 0 ? n * (1.0f / length) : Vec3{0, 1, 0};
    }
  }

  const Route& route_;
  const std::vector<RoadPoint>& road_;
  bool main_;
  std::size_t side_;
  RoadMesh& mesh_;
  std::vector<Vec3> tangents_;
};

}  // namespace

float roughness(RoadSurface surface) {
  switch (surface) {
    case RoadSurface::Asphalt:
      return 0.0f;
    case RoadSurface::Gravel:
      return 0.03f;
    case RoadSurface::Dirt:
      return 0.05f;
    case RoadSurface::Snow:
      return 0.025f;
  }
  return 0.0f;
}

float bumpAt(RoadSurface surface, float along, float across) {
  const float rough = roughness(surface);
  return rough > 0 ? rough * bumpNoise(along, across) : 0.0f;
}

std::size_t roadMeshVerticesAtMost(const Route& route) {
  double total = 0;
  auto add = [&total](const std::vector<RoadPoint>& road) {
    // A strip keeps the count across of its first piece, which may be the road's widest.
    float widest = 0;
    for (const RoadPoint& p : road) widest = std::max(widest, p.width + 2 * kRoadShoulder);
    for (std::size_t i = 0; i + 1 < road.size(); ++i) {
      const RoadPoint& a = road[i];
      const float span = road[i + 1].distance - a.distance;
      const float step = roughness(a.surface) > 0 ? kMeshStepRough : kMeshStepSmooth;
      // A piece's stations, and one more where a strip starts or a gap's end cuts in.
      total += (std::ceil(span / step) + 3) * static_cast<double>(acrossCount(a.surface, widest));
    }
  };
  add(route.road);
  for (const auto& side : route.sideRoads) add(side);
  return static_cast<std::size_t>(std::min(total, 1e18));
}

RoadMesh buildRoadMesh(const Route& route) {
  RoadMesh mesh;
  if (route.road.size() >= 2) RoadStrips(route, route.road, std::nullopt, mesh).build();
  for (std::size_t side = 0; side < route.sideRoads.size(); ++side) {
    if (route.sideRoads[side].size() >= 2) RoadStrips(route, route.sideRoads[side], side, mesh).build();
  }
  return mesh;
}

}  // namespace engine
