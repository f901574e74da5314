#include "engine/TerrainBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace engine {

namespace {

float lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

float smooth(float t) {
  return t * t * (3.0f - 2.0f * t);
}

// A well-mixed 32-bit hash of a lattice point: integer arithmetic only, so every platform and the
// browser build draw the same hills from the same seed.
std::uint32_t hash(std::int32_t x, std::int32_t z, std::uint32_t octave, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                    static_cast<std::uint32_t>(z) * 0xd8163841u ^ octave * 0xcb1ab31fu ^ seed * 0x9e3779b9u;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

// A lattice value in [0, 1).
float latticeValue(std::int32_t x, std::int32_t z, std::uint32_t octave, std::uint32_t seed) {
  return static_cast<float>(hash(x, z, octave, seed) >> 8) * (1.0f / 16777216.0f);
}

// Octaves of value noise summed into `out` (one value per cell of `grid`), each half the wavelength
// and half the weight of the one before, from `scale` down to a few cells. Each octave is separable
// on the grid: per row, the two lattice rows round it are blended once, then each run of cells between
// two lattice columns blends the same pair of values.
void fractalNoise(const HeightField& grid, const TerrainSettings& settings, std::vector<float>& out) {
  out.assign(static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows), 0.0f);
  const float finest = std::max(4.0f * grid.cell, 8.0f);
  std::vector<float> weightColumn(static_cast<std::size_t>(grid.columns));
  // Runs of columns between the same two lattice columns: the lattice column and the first column after.
  std::vector<std::pair<std::int32_t, int>> runs;
  std::vector<float> below, above, blended;
  float wavelength = settings.scale, weight = 1.0f;
  for (std::uint32_t octave = 0; octave < 8 && wavelength >= finest; ++octave) {
    runs.clear();
    for (int c = 0; c < grid.columns; ++c) {
      const float u = (grid.origin.x + static_cast<float>(c) * grid.cell) / wavelength;
      const float cell = std::floor(u);
      weightColumn[static_cast<std::size_t>(c)] = smooth(u - cell);
      const auto lattice = static_cast<std::int32_t>(cell);
      if (runs.empty() || runs.back().first != lattice) runs.emplace_back(lattice, c);
    }
    const std::int32_t firstLattice = runs.front().first;
    const auto lattices = static_cast<std::size_t>(runs.back().first - firstLattice + 2);
    below.resize(lattices), above.resize(lattices), blended.resize(lattices);
    std::int32_t latticeRow = std::numeric_limits<std::int32_t>::min();
    for (int r = 0; r < grid.rows; ++r) {
      const float v = (grid.origin.z + static_cast<float>(r) * grid.cell) / wavelength;
      const float cell = std::floor(v);
      const auto row = static_cast<std::int32_t>(cell);
      if (row != latticeRow) {
        latticeRow = row;
        for (std::size_t k = 0; k < lattices; ++k) {
          const auto column = firstLattice + static_cast<std::int32_t>(k);
          below[k] = latticeValue(column, row, octave, settings.seed);
          above[k] = latticeValue(column, row + 1, octave, settings.seed);
        }
      }
      const float across = smooth(v - cell);
      for (std::size_t k = 0; k < lattices; ++k) blended[k] = weight * lerp(below[k], above[k], across);
      float* heights = out.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(grid.columns);
      for (std::size_t run = 0; run < runs.size(); ++run) {
        const auto k = static_cast<std::size_t>(runs[run].first - firstLattice);
        const float left = blended[k], rise = blended[k + 1] - left;
        const int end = run + 1 < runs.size() ? runs[run + 1].second : grid.columns;
        for (int c = runs[run].second; c < end; ++c)
          heights[c] += left + rise * weightColumn[static_cast<std::size_t>(c)];
      }
    }
    wavelength *= 0.5f;
    weight *= 0.5f;
  }
}

// Per node of a coarse grid over the land: the level the road keeps nearby (its heights weighed by
// nearness, the nearest by far the most) and how far the road is, blended between nodes for each cell.
// The hills stand on that level, so the land rises and falls with the road, and they are gentler near it.
class RoadSurroundings {
 public:
  RoadSurroundings(const HeightField& grid, const Route& route) {
    origin_ = grid.origin;
    const float width = static_cast<float>(grid.columns - 1) * grid.cell;
    const float depth = static_cast<float>(grid.rows - 1) * grid.cell;
    // Every node weighs every point, so both are kept to a few thousand and a few hundred: the level the
    // road keeps is smooth, and the road's own cells are laid in after.
    spacing_ = std::max({64.0f, grid.cell * 8, std::sqrt(width * depth / kNodes)});
    float roads = route.length();
    for (const auto& side : route.sideRoads) roads += side.empty() ? 0.0f : side.back().distance;
    const float apart = std::max(8.0f, roads / kPoints);
    columns_ = static_cast<int>(std::ceil(width / spacing_)) + 1;
    rows_ = static_cast<int>(std::ceil(depth / spacing_)) + 1;
    // The roads' samples, one every few metres.
    std::vector<Vec3> points;
    auto take = [&points, apart](const std::vector<RoadPoint>& road) {
      float last = -1e30f;
      for (const RoadPoint& p : road) {
        if (p.distance - last < apart && &p != &road.back()) continue;
        points.push_back(p.centre);
        last = p.distance;
      }
    };
    take(route.road);
    for (const auto& side : route.sideRoads) take(side);
    const std::size_t nodes = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    level_.resize(nodes);
    distance_.resize(nodes);
    const float soften = spacing_ * spacing_;
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < columns_; ++c) {
        const float x = origin_.x + static_cast<float>(c) * spacing_;
        const float z = origin_.z + static_cast<float>(r) * spacing_;
        double weighed = 0, weights = 0;
        float nearest = std::numeric_limits<float>::max();
        for (const Vec3& p : points) {
          const float d2 = (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z);
          nearest = std::min(nearest, d2);
          const float w = 1.0f / ((d2 + soften) * (d2 + soften));
          weighed += static_cast<double>(w) * p.y;
          weights += w;
        }
        const std::size_t node =
            static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(c);
        level_[node] = static_cast<float>(weighed / weights);
        distance_[node] = std::sqrt(nearest);
      }
    }
  }

  // Bilinear between the nodes, for each cell of row `row` of `grid` (the grid given to the constructor).
  void row(const HeightField& grid, int row, float* level, float* distance) {
    if (column_.empty()) {
      for (int c = 0; c < grid.columns; ++c) {
        const float u =
            std::clamp(static_cast<float>(c) * grid.cell / spacing_, 0.0f, static_cast<float>(columns_ - 1));
        const int node = std::min(static_cast<int>(u), std::max(columns_ - 2, 0));
        column_.push_back(node);
        across_.push_back(u - static_cast<float>(node));
      }
      blendedLevel_.resize(static_cast<std::size_t>(columns_) + 1);
      blendedDistance_.resize(static_cast<std::size_t>(columns_) + 1);
    }
    const float v =
        std::clamp(static_cast<float>(row) * grid.cell / spacing_, 0.0f, static_cast<float>(rows_ - 1));
    const int r = std::min(static_cast<int>(v), std::max(rows_ - 2, 0));
    const int r1 = std::min(r + 1, rows_ - 1);
    const float fv = v - static_cast<float>(r);
    for (int c = 0; c < columns_; ++c) {
      const std::size_t here = static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) + c;
      const std::size_t above = static_cast<std::size_t>(r1) * static_cast<std::size_t>(columns_) + c;
      blendedLevel_[static_cast<std::size_t>(c)] = lerp(level_[here], level_[above], fv);
      blendedDistance_[static_cast<std::size_t>(c)] = lerp(distance_[here], distance_[above], fv);
    }
    blendedLevel_[static_cast<std::size_t>(columns_)] = blendedLevel_[static_cast<std::size_t>(columns_) - 1];
    blendedDistance_[static_cast<std::size_t>(columns_)] =
        blendedDistance_[static_cast<std::size_t>(columns_) - 1];
    for (int c = 0; c < grid.columns; ++c) {
      const auto node = static_cast<std::size_t>(column_[static_cast<std::size_t>(c)]);
      const float fu = across_[static_cast<std::size_t>(c)];
      level[c] = lerp(blendedLevel_[node], blendedLevel_[node + 1], fu);
      distance[c] = lerp(blendedDistance_[node], blendedDistance_[node + 1], fu);
    }
  }

 private:
  static constexpr float kNodes = 4096, kPoints = 512;
  Vec3 origin_;
  float spacing_ = 64;
  int columns_ = 0, rows_ = 0;
  std::vector<float> level_, distance_;
  // Per column of the fine grid: the node left of it and how far on from it; per node, a row's blend.
  std::vector<int> column_;
  std::vector<float> across_, blendedLevel_, blendedDistance_;
};

// Where the road is laid into the grid: per cell the nearest stretch of road that reaches it, the
// height of the level ground there and how far out that level ground reaches.
struct RoadImprint {
  std::vector<float>
      distance;              // flat metres from the nearest road's centreline, squared; infinity beyond reach
  std::vector<float> level;  // the ground's height where the road lies level with it
  std::vector<float> flat;   // how far from the centreline the level ground reaches
};

// The metres past the shared sample at which the cells nearest that sample lie, beyond the square
// ends of the two segments meeting there, out to `reach` from it: the wedge outside a bend.
float jointReach(Vec3 before, Vec3 at, Vec3 after, float reach, float cell) {
  const float ux = at.x - before.x, uz = at.z - before.z, wx = after.x - at.x, wz = after.z - at.z;
  const float lengths = std::sqrt((ux * ux + uz * uz) * (wx * wx + wz * wz));
  if (lengths <= 0 || ux * wx + uz * wz <= 0) return reach;
  return std::min(reach, reach * std::abs(ux * wz - uz * wx) / lengths + cell);
}

// The columns of the grid whose nodes at height `z` of a row lie where `lo <= k * x + m <= hi`:
// narrows [first, last].
void narrow(const HeightField& grid, float k, float m, float lo, float hi, float& first, float& last) {
  if (std::abs(k) < 1e-6f) {
    if (m < lo || m > hi) first = 1, last = 0;
    return;
  }
  float x0 = (lo - m) / k, x1 = (hi - m) / k;
  if (x0 > x1) std::swap(x0, x1);
  first = std::max(first, (x0 - grid.origin.x) / grid.cell);
  last = std::min(last, (x1 - grid.origin.x) / grid.cell);
}

// Lays the piece of a road from `a` to `b` (parts `from` to `to` of the segment between them) into the
// imprint, over the cells it reaches only: those level with it out to the bank's far side, and past
// its ends by `beforeStart` and `afterEnd` metres (a bend's outer wedge, a road's rounded end). With
// `gaps`, no cell level with a bridge's gap (its place along the road inside a gap, past the piece's
// ends too) is laid: the gorge there is the river's.
void stampPiece(const HeightField& grid, const Route* gaps, const RoadPoint& a, const RoadPoint& b,
                float from, float to, float beforeStart, float afterEnd, RoadImprint& imprint) {
  const float ex = b.centre.x - a.centre.x, ez = b.centre.z - a.centre.z;
  const float lengthSquared = ex * ex + ez * ez;
  if (lengthSquared <= 0) return;
  const float length = std::sqrt(lengthSquared), inverseSquared = 1.0f / lengthSquared;
  const float verge = std::max(kVerge, grid.cell);
  const float half = std::max(a.width, b.width) / 2 + kRoadShoulder;
  const float reach = half + verge + kBankMost;
  // The slab the piece reaches, in metres along the segment from `a` and across it.
  const float along0 = from * length - beforeStart, along1 = to * length + afterEnd;
  const float fx = ex / length, fz = ez / length;
  const float corners[4][2] = {{along0, -reach}, {along0, reach}, {along1, -reach}, {along1, reach}};
  float lowZ = std::numeric_limits<float>::max(), highZ = std::numeric_limits<float>::lowest();
  for (const auto& corner : corners) {
    // Along +f, across to the right (fz, -fx).
    const float z = a.centre.z + fz * corner[0] - fx * corner[1];
    lowZ = std::min(lowZ, z), highZ = std::max(highZ, z);
  }
  const int r0 = std::max(0, static_cast<int>(std::ceil((lowZ - grid.origin.z) / grid.cell)));
  const int r1 = std::min(grid.rows - 1, static_cast<int>(std::floor((highZ - grid.origin.z) / grid.cell)));
  // The bank's slope across, at either end: blended along, as near enough the tangent of the blend.
  const float slopeA = bankSlope(a.bank), slopeB = bankSlope(b.bank);
  const float reachSquared = reach * reach;
  for (int r = r0; r <= r1; ++r) {
    const float z = grid.origin.z + static_cast<float>(r) * grid.cell;
    // Along: fx x + fz (z - az) - fx ax; across: fz x - fx (z - az) - fz ax.
    float first = 0, last = static_cast<float>(grid.columns - 1);
    narrow(grid, fx, fz * (z - a.centre.z) - fx * a.centre.x, along0, along1, first, last);
    narrow(grid, fz, -fx * (z - a.centre.z) - fz * a.centre.x, -reach, reach, first, last);
    if (first > last) continue;
    const int c0 = static_cast<int>(std::ceil(first)), c1 = static_cast<int>(std::floor(last));
    float* nearest =
        imprint.distance.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(grid.columns);
    for (int c = c0; c <= c1; ++c) {
      const float x = grid.origin.x + static_cast<float>(c) * grid.cell;
      const float raw = ((x - a.centre.x) * ex + (z - a.centre.z) * ez) * inverseSquared;
      const float t = std::clamp(raw, from, to);
      const float dx = x - (a.centre.x + ex * t), dz = z - (a.centre.z + ez * t);
      const float squared = dx * dx + dz * dz;
      if (squared > reachSquared || squared >= nearest[c]) continue;
      if (gaps && gaps->inGap(lerp(a.distance, b.distance, raw))) continue;
      const std::size_t cell =
          static_cast<std::size_t>(r) * static_cast<std::size_t>(grid.columns) + static_cast<std::size_t>(c);
      const float halfHere = lerp(a.width, b.width, t) / 2 + kRoadShoulder;
      // Right of the way the road runs is positive; past the shoulder the ground keeps the edge's height.
      const float offset = std::clamp((dx * ez - dz * ex) / length, -halfHere, halfHere);
      nearest[c] = squared;
      imprint.level[cell] = lerp(a.centre.y, b.centre.y, t) - offset * lerp(slopeA, slopeB, t) - kRoadSink;
      imprint.flat[cell] = halfHere + verge;
    }
  }
}

// Lays a whole road in, segment by segment; on the main road, none of a bridge's gap.
void stampRoad(const HeightField& grid, const Route& route, const std::vector<RoadPoint>& road, bool main,
               RoadImprint& imprint) {
  const float verge = std::max(kVerge, grid.cell);
  for (std::size_t i = 0; i + 1 < road.size(); ++i) {
    const RoadPoint& a = road[i];
    const RoadPoint& b = road[i + 1];
    const float span = b.distance - a.distance;
    const float reach = std::max(a.width, b.width) / 2 + kRoadShoulder + verge + kBankMost;
    float from = 0, to = 1;
    bool skip = false, nearGap = false;
    if (main && span > 0) {
      for (const River& river : route.rivers) {
        if (river.gapTo <= river.gapFrom) continue;
        const float g0 = (river.gapFrom - a.distance) / span, g1 = (river.gapTo - a.distance) / span;
        const float margin = (reach + grid.cell) / span;
        if (g1 < from - margin || g0 > to + margin) continue;
        nearGap = true;
        if (g1 <= from || g0 >= to) continue;
        if (g0 <= from && g1 >= to) {
          skip = true;
          break;
        }
        // A gap reaches into the segment from one end (a gap inside one segment leaves its start).
        if (g0 > from) {
          to = g0;
        } else {
          from = g1;
        }
      }
    }
    if (skip) continue;
    // Past an end that meets the next segment, the wedge outside the bend; past the road's own ends, a
    // round end; none into a gap.
    const float beforeStart = from > 0 ? 0
                              : i == 0 ? reach
                                       : jointReach(road[i - 1].centre, a.centre, b.centre, reach, grid.cell);
    const float afterEnd = to < 1 ? 0
                           : i + 2 == road.size()
                               ? reach
                               : jointReach(a.centre, b.centre, road[i + 2].centre, reach, grid.cell);
    stampPiece(grid, nearGap ? &route : nullptr, a, b, from, to, beforeStart, afterEnd, imprint);
  }
}

// Carves a river along its line: its bed across the water's width short of the banks, which rise
// from it through the water's edge, steep in a bridge's gorge and gentle at a ford.
void carveRiver(HeightField& field, const River& river) {
  const float slope = river.bridge ? 1.2f : 0.4f;
  // Across the river is along the road where it crosses.
  const float fx = -river.direction.z, fz = river.direction.x;
  for (int r = 0; r < field.rows; ++r) {
    const float z = field.origin.z + static_cast<float>(r) * field.cell;
    float* heights =
        field.heights.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(field.columns);
    for (int c = 0; c < field.columns; ++c) {
      const float x = field.origin.x + static_cast<float>(c) * field.cell;
      const float across = std::abs((x - river.centre.x) * fx + (z - river.centre.z) * fz);
      const float bank = std::max(river.bed, river.water + (across - river.width / 2) * slope);
      heights[c] = std::min(heights[c], bank);
    }
  }
}

}  // namespace

HeightField terrainGrid(const Route& route) {
  HeightField grid;
  if (route.road.empty()) return grid;
  float minX = route.road.front().centre.x, maxX = minX;
  float minZ = route.road.front().centre.z, maxZ = minZ;
  auto extend = [&](const std::vector<RoadPoint>& road) {
    for (const RoadPoint& p : road) {
      minX = std::min(minX, p.centre.x), maxX = std::max(maxX, p.centre.x);
      minZ = std::min(minZ, p.centre.z), maxZ = std::max(maxZ, p.centre.z);
    }
  };
  extend(route.road);
  for (const auto& side : route.sideRoads) extend(side);
  const TerrainSettings& t = route.terrainSettings;
  grid.cell = t.cell;
  grid.origin = {minX - t.margin, 0, minZ - t.margin};
  grid.columns = static_cast<int>(std::ceil((maxX - minX + 2 * t.margin) / t.cell)) + 1;
  grid.rows = static_cast<int>(std::ceil((maxZ - minZ + 2 * t.margin) / t.cell)) + 1;
  return grid;
}

HeightField naturalTerrain(const Route& route) {
  HeightField field = terrainGrid(route);
  if (field.columns < 2 || field.rows < 2) return field;
  const TerrainSettings& settings = route.terrainSettings;
  const std::size_t cells = static_cast<std::size_t>(field.columns) * static_cast<std::size_t>(field.rows);

  // The hills: noise spread to span the relief, centred on the level the road keeps nearby, a quarter
  // as high by the road as they are a hill away from it.
  std::vector<float> noise;
  fractalNoise(field, settings, noise);
  const auto [low, high] = std::minmax_element(noise.begin(), noise.end());
  const float lowest = *low, spread = *high - *low;
  const float stretch = spread > 0 ? settings.relief / spread : 0.0f;
  RoadSurroundings surroundings(field, route);
  const float calm = std::clamp(settings.scale * 0.5f, 40.0f, 400.0f);
  field.heights.resize(cells);
  std::vector<float> level(static_cast<std::size_t>(field.columns)), away(level.size());
  for (int r = 0; r < field.rows; ++r) {
    surroundings.row(field, r, level.data(), away.data());
    const std::size_t first = static_cast<std::size_t>(r) * static_cast<std::size_t>(field.columns);
    for (int c = 0; c < field.columns; ++c) {
      const std::size_t cell = first + static_cast<std::size_t>(c);
      const float hills = 0.25f + 0.75f * smooth(std::min(away[static_cast<std::size_t>(c)] / calm, 1.0f));
      field.heights[cell] = level[static_cast<std::size_t>(c)] +
                            ((noise[cell] - lowest) * stretch - settings.relief / 2) * hills;
    }
  }

  for (const River& river : route.rivers) carveRiver(field, river);
  return field;
}

HeightField buildTerrain(const Route& route) {
  HeightField field = naturalTerrain(route);
  if (field.columns < 2 || field.rows < 2) return field;
  const std::size_t cells = field.heights.size();

  // The roads laid in: level ground across the road and its verges, then a bank to the natural ground,
  // wider the more it cuts or fills.
  RoadImprint imprint;
  imprint.distance.assign(cells, std::numeric_limits<float>::infinity());
  imprint.level.assign(cells, 0.0f);
  imprint.flat.assign(cells, 0.0f);
  stampRoad(field, route, route.road, true, imprint);
  for (const auto& side : route.sideRoads) stampRoad(field, route, side, false, imprint);
  for (std::size_t cell = 0; cell < cells; ++cell) {
    if (!(imprint.distance[cell] < std::numeric_limits<float>::infinity())) continue;
    const float d = std::sqrt(imprint.distance[cell]);
    const float natural = field.heights[cell], level = imprint.level[cell];
    const float bank = std::clamp(kBankLeast + 0.5f * std::abs(natural - level), kBankLeast, kBankMost);
    const float u = (d - imprint.flat[cell]) / bank;
    field.heights[cell] = u <= 0 ? level : u >= 1 ? natural : lerp(level, natural, smooth(u));
  }
  return field;
}

}  // namespace engine
