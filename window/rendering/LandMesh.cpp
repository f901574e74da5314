/*
 * Turns a route into one list of vertices and one list of indices, with ranges and boxes that say
 * which indices belong to which part. buildLandMesh() runs the steps in turn, each appending to
 * the same two lists. The terrain has to come first: its samples sit at r * columns + c from the
 * start of the vertex list, and both the skirts and the horizon read them back by that index. The
 * horizon also needs the plain ground colour set beforehand. The later steps remember the list's
 * size as their base and count from there.
 */
#include "window/rendering/LandMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "base/ParallelFor.h"

namespace window {

namespace {

// The edges may be given in falling order, which turns the curve round: with 2.5 and 0.5 the
// result is 0 at 2.5 and beyond, 0.5 at 1.5 and 1 from 0.5 down. They must differ, or the division
// is by zero.
float smoothstep(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Works in unsigned numbers throughout, where overflow wraps by definition; negative coordinates
// convert the same way, so a place and a seed give the same value everywhere.
std::uint32_t hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Blends the hashed values of the four whole-numbered corners round the point, giving 0 to 1. The
// smoothed fractions flatten out at the corners, so no crease shows along the lattice lines.
float valueNoise(float x, float y, std::uint32_t seed) {
  // Floor rather than a plain cast, which rounds toward zero: -0.25 must give cell -1 and fraction
  // 0.75, not cell 0 and fraction -0.25.
  const float fx0 = std::floor(x), fy0 = std::floor(y);
  const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
  const float fx = x - fx0, fy = y - fy0;
  auto at = [&](int i, int j) { return static_cast<float>(hash(i, j, seed) & 0xffffu) / 65535.0f; };
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return top + (bottom - top) * sy;
}

glm::vec3 vec(engine::Vec3 v) {
  return {v.x, v.y, v.z};
}

// Packs the normal into signed bytes (1 becomes 127) and the colour and paint into unsigned ones
// (0.5 becomes 128). The clamps matter, since a value out of range would wrap in the narrowing
// casts: a colour of 1.1 would turn almost black.
LandVertex vertex(glm::vec3 p, glm::vec3 n, glm::vec3 colour, float paint, float u, float v) {
  auto normal = [](float c) {
    return static_cast<std::int8_t>(std::lround(std::clamp(c, -1.0f, 1.0f) * 127.0f));
  };
  auto byte = [](float c) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
  };
  return {p.x,
          p.y,
          p.z,
          u,
          v,
          normal(n.x),
          normal(n.y),
          normal(n.z),
          0,
          byte(colour.r),
          byte(colour.g),
          byte(colour.b),
          byte(paint)};
}

// What the road nearest to a sample of the terrain is: how far past its kerb, and its surface.
struct Kerb {
  // Stays at the largest float where no road marks the sample, which the shading reads as no verge
  // at all.
  float beyond = std::numeric_limits<float>::max();
  engine::RoadSurface surface = engine::RoadSurface::Asphalt;
};

// The distance past the kerb of every road, at every sample of the field within `reach` of one:
// each stretch of road marks the samples round it, so the cost is the road's, not the field's times
// the road's.
std::vector<Kerb> kerbs(const engine::Route& route, float reach) {
  const engine::HeightField& field = route.terrain;
  std::vector<Kerb> out(static_cast<std::size_t>(field.columns) * static_cast<std::size_t>(field.rows));
  auto mark = [&](const std::vector<engine::RoadPoint>& road) {
    for (std::size_t i = 0; i + 1 < road.size(); ++i) {
      const engine::RoadPoint& a = road[i];
      const engine::RoadPoint& b = road[i + 1];
      // Measured from the centreline, so half the wider end's width is added to a reach that
      // counts from the kerb.
      const float around = std::max(a.width, b.width) / 2 + reach;
      // Clamped to the field at both ends, so a road that runs outside it still gives valid
      // indices.
      auto index = [&](float v, float origin, int count) {
        return std::clamp(static_cast<int>(std::floor((v - origin) / field.cell)), 0, count - 1);
      };
      const int c0 = index(std::min(a.centre.x, b.centre.x) - around, field.origin.x, field.columns);
      const int c1 = index(std::max(a.centre.x, b.centre.x) + around, field.origin.x, field.columns) + 1;
      const int r0 = index(std::min(a.centre.z, b.centre.z) - around, field.origin.z, field.rows);
      const int r1 = index(std::max(a.centre.z, b.centre.z) + around, field.origin.z, field.rows) + 1;
      const float ex = b.centre.x - a.centre.x, ez = b.centre.z - a.centre.z;
      // The floor keeps two points at the same place from dividing by zero; t is then 0 and the
      // distance is taken to the first point.
      const float lengthSquared = std::max(ex * ex + ez * ez, 1e-6f);
      for (int r = r0; r <= std::min(r1, field.rows - 1); ++r) {
        for (int c = c0; c <= std::min(c1, field.columns - 1); ++c) {
          const float x = field.origin.x + static_cast<float>(c) * field.cell;
          const float z = field.origin.z + static_cast<float>(r) * field.cell;
          // The share of the way from a to b at which the stretch comes nearest to the sample; the
          // clamp makes the ends round.
          const float t =
              std::clamp(((x - a.centre.x) * ex + (z - a.centre.z) * ez) / lengthSquared, 0.0f, 1.0f);
          const float half = (a.width + (b.width - a.width) * t) / 2;
          // Negative on the road itself. A sample 6 m from the centreline of a road 8 m wide is 2
          // m beyond the kerb.
          const float beyond = std::hypot(x - a.centre.x - ex * t, z - a.centre.z - ez * t) - half;
          Kerb& k = out[static_cast<std::size_t>(r) * static_cast<std::size_t>(field.columns) +
                        static_cast<std::size_t>(c)];
          // The nearest kerb wins where stretches or roads overlap. On a tie the earlier mark
          // stays, so the main road goes before the side roads.
          if (beyond < k.beyond) k = {beyond, t < 0.5f ? a.surface : b.surface};
        }
      }
    }
  };
  mark(route.road);
  for (const auto& side : route.sideRoads) mark(side);
  return out;
}

// The road (of the route's centreline and its side roads) a vertex of its mesh belongs to, told by
// where that road's centreline lies at the vertex's distance along: the width there.
float roadWidthAt(const engine::Route& route, glm::vec3 p, float along, float across) {
  // The 8 m stand only when every road is empty.
  float best = std::numeric_limits<float>::max(), width = 8.0f;
  auto consider = [&](const std::vector<engine::RoadPoint>& road) {
    if (road.empty()) return;
    // Needs the points' distances in rising order. With points at 0, 10 and 20 and a vertex at 12,
    // the search stops at 20, so i is 1 and t is 0.2. Past the last point a and b are the same one
    // and t is 0.
    const auto after = std::upper_bound(road.begin(), road.end(), along,
                                        [](float d, const engine::RoadPoint& q) { return d < q.distance; });
    const std::size_t i =
        after == road.begin()
            ? 0
            : std::min<std::size_t>(static_cast<std::size_t>(after - road.begin()) - 1, road.size() - 1);
    const engine::RoadPoint& a = road[i];
    const engine::RoadPoint& b = road[std::min(i + 1, road.size() - 1)];
    const float span = b.distance - a.distance;
    const float t = span > 0 ? std::clamp((along - a.distance) / span, 0.0f, 1.0f) : 0.0f;
    const glm::vec3 centre = glm::mix(vec(a.centre), vec(b.centre), t);
    // How badly this road explains the vertex: one lying 3 m from this centre with an across of -3
    // misses by 0, while a road whose centre is 40 m away misses by 37.
    const float miss = std::abs(std::hypot(p.x - centre.x, p.z - centre.z) - std::abs(across));
    if (miss < best) {
      best = miss;
      width = a.width + (b.width - a.width) * t;
    }
  };
  consider(route.road);
  for (const auto& side : route.sideRoads) consider(side);
  // The caller divides by this width, so it must not reach zero.
  return std::max(width, 0.5f);
}

// Makes one vertex for each sample of the field, then cuts the field into chunks that index those
// shared vertices at several levels of detail.
void addTerrain(const engine::Route& route, LandMesh& out) {
  const engine::HeightField& field = route.terrain;
  const bool snow = route.terrainSettings.look == "snow";
  const int columns = field.columns, rows = field.rows;
  // The verge has faded out 2.5 m past the kerb, so samples beyond this reach would look the same
  // with their distance known.
  const std::vector<Kerb> kerb = kerbs(route, 4.0f + 2 * field.cell);
  auto height = [&](int c, int r) {
    return field.sample(std::clamp(c, 0, columns - 1), std::clamp(r, 0, rows - 1));
  };
  const std::uint32_t seed = route.terrainSettings.seed;
  out.vertices.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) * 9 / 8);
  constexpr int kHollowReach = 3;  // samples to each side the ground round about is taken over
  // Each sample's corner stands alone (the slow part of the land's meshes): rows side by side.
  out.vertices.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  base::parallelFor(static_cast<std::size_t>(rows), [&](std::size_t row) {
    const int r = static_cast<int>(row);
    for (int c = 0; c < columns; ++c) {
      const float x = field.origin.x + static_cast<float>(c) * field.cell;
      const float z = field.origin.z + static_cast<float>(r) * field.cell;
      const float h = field.sample(c, r);
      const float dx = (height(c + 1, r) - height(c - 1, r)) / (2 * field.cell);
      const float dz = (height(c, r + 1) - height(c, r - 1)) / (2 * field.cell);
      // The upward normal of a surface with these slopes. A rise of 1 in 1 along x gives about
      // (-0.71, 0.71, 0), so upright is 0.71 there and 1 on the flat.
      const glm::vec3 n = glm::normalize(glm::vec3(-dx, 1, -dz));
      GroundSample g;
      g.upright = n.y;
      // The mean height of four samples round about less the sample's own: positive down in a
      // hollow, negative on a crest. Neighbours averaging 13 m round a sample at 10 m give 3.
      g.hollow = (height(c - kHollowReach, r) + height(c + kHollowReach, r) + height(c, r - kHollowReach) +
                  height(c, r + kHollowReach)) /
                     4 -
                 h;
      for (const engine::River& river : route.rivers) {
        // The distance from the river's line, by the cross product with its direction; it is in
        // metres when that direction has unit length in x and z.
        const float across =
            std::abs((x - river.centre.x) * river.direction.z - (z - river.centre.z) * river.direction.x);
        // Only ground within 8 m of the water's edge counts, so a low spot far from the river gets
        // no sand. Of several rivers the one it stands least above decides.
        if (across < river.width / 2 + 8.0f) g.aboveWater = std::min(g.aboveWater, h - river.water);
      }
      const std::size_t sample = row * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c);
      const Kerb& k = kerb[sample];
      g.beyondKerb = k.beyond;
      g.road = k.surface;
      // Broad patches of about 90 m with finer ones of 23 m over them; the weights add up to 1, so
      // the mix stays between 0 and 1. The second seed keeps the two patterns from being alike.
      g.patch = std::clamp(
          valueNoise(x / 90.0f, z / 90.0f, seed) * 0.7f + valueNoise(x / 23.0f, z / 23.0f, seed + 1) * 0.3f,
          0.0f, 1.0f);
      out.vertices[sample] = vertex({x, h, z}, n, terrainShade(snow, g), 0, x, z);
    }
  });

  // Squares of kChunkCells samples a side, each with its triangles at every step and a skirt below
  // its edges as deep as the coarsest step can miss the ground by.
  const auto at = [columns](int c, int r) { return static_cast<std::uint32_t>(r * columns + c); };
  // Neighbouring chunks share their border samples: one ends on the row or column the next begins
  // with. The last of a row or column may be smaller.
  for (int r0 = 0; r0 < rows - 1; r0 += kChunkCells) {
    for (int c0 = 0; c0 < columns - 1; c0 += kChunkCells) {
      const int r1 = std::min(r0 + kChunkCells, rows - 1), c1 = std::min(c0 + kChunkCells, columns - 1);
      TerrainChunk chunk;
      float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
      for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
          low = std::min(low, field.sample(c, r));
          high = std::max(high, field.sample(c, r));
        }
      }
      // A quarter of the chunk's height range but at least 2 m: a range of 20 m hangs 5 m down,
      // one of 4 m still 2 m.
      const float skirt = std::max(2.0f, (high - low) * 0.25f);
      // The box reaches down to the skirt's foot, so it holds everything the chunk draws.
      chunk.low = {field.origin.x + static_cast<float>(c0) * field.cell, low - skirt,
                   field.origin.z + static_cast<float>(r0) * field.cell};
      chunk.high = {field.origin.x + static_cast<float>(c1) * field.cell, high,
                    field.origin.z + static_cast<float>(r1) * field.cell};
      for (std::size_t s = 0; s < kTerrainSteps.size(); ++s) {
        const int step = kTerrainSteps[s];
        // The far end is always in the list, even when the step does not divide the side: 0 to 10
        // by 4 gives 0, 4, 8, 10. Without it the chunk would stop short of its neighbour.
        auto samples = [step](int from, int to) {
          std::vector<int> list;
          for (int i = from; i < to; i += step) list.push_back(i);
          list.push_back(to);
          return list;
        };
        const std::vector<int> cs = samples(c0, c1), rs = samples(r0, r1);
        IndexRange& range = chunk.steps[s];
        range.first = static_cast<std::uint32_t>(out.indices.size());
        for (std::size_t j = 0; j + 1 < rs.size(); ++j) {
          for (std::size_t i = 0; i + 1 < cs.size(); ++i) {
            const std::uint32_t a = at(cs[i], rs[j]), b = at(cs[i + 1], rs[j]), c = at(cs[i], rs[j + 1]),
                                d = at(cs[i + 1], rs[j + 1]);
            // Two triangles for each cell of the thinned grid, sharing the diagonal from b to c.
            for (std::uint32_t v : {a, c, b, b, c, d}) out.indices.push_back(v);
          }
        }
        // The skirt: each edge's samples again, lowered, joined to the edge.
        auto hang = [&](const std::vector<std::pair<int, int>>& edge) {
          // A neighbour drawn at another step follows the border with other samples, which opens
          // slits between them; the skirt hangs behind those.
          const auto base = static_cast<std::uint32_t>(out.vertices.size());
          for (const auto& [c, r] : edge) {
            // A copy, so that lowering it leaves the ground's own vertex alone; it keeps the
            // colour and normal and shades like the edge above it.
            LandVertex v = out.vertices[at(c, r)];
            v.y -= skirt;
            out.vertices.push_back(v);
          }
          for (std::size_t i = 0; i + 1 < edge.size(); ++i) {
            const std::uint32_t a = at(edge[i].first, edge[i].second),
                                b = at(edge[i + 1].first, edge[i + 1].second);
            const auto a2 = base + static_cast<std::uint32_t>(i), b2 = a2 + 1;
            for (std::uint32_t v : {a, b, a2, a2, b, b2}) out.indices.push_back(v);
          }
        };
        // Made from the thinned samples of this step, so the skirt's upper edge runs exactly along
        // the triangles just added.
        std::vector<std::pair<int, int>> south, north, west, east;
        for (int c : cs) south.emplace_back(c, r0), north.emplace_back(c, r1);
        for (int r : rs) west.emplace_back(c0, r), east.emplace_back(c1, r);
        for (const auto* edge : {&south, &north, &west, &east}) hang(*edge);
        // Counted after the skirts, so drawing one step's range draws its ground and its skirts
        // together.
        range.count = static_cast<std::uint32_t>(out.indices.size()) - range.first;
      }
      out.chunks.push_back(chunk);
    }
  }
}

// The land past the field's edge: each edge sample drawn out in rings to kHorizonReach, rising and
// falling into low hills as it goes and taking on the look's plain colour, so that no view sees where
// the height field ends and the skyline is not a ruler's edge.
void addHorizon(const engine::Route& route, LandMesh& out) {
  const engine::HeightField& field = route.terrain;
  const int columns = field.columns, rows = field.rows;
  constexpr int kEvery = 4;
  // Metres out from the edge; the first ring is the edge itself.
  constexpr std::array<float, 4> kRings{0.0f, 250.0f, 900.0f, kHorizonReach};
  const glm::vec3 up{0, 1, 0};
  const float relief = std::max(route.terrainSettings.relief, 0.0f);
  const std::uint32_t seed = route.terrainSettings.seed + 7;
  out.horizon.first = static_cast<std::uint32_t>(out.indices.size());
  // Returns a copy, since the vertices appended afterwards may move the list. The index holds
  // because the terrain's samples are the first vertices.
  auto edgeVertex = [&](int c, int r) { return out.vertices[static_cast<std::size_t>(r * columns + c)]; };
  // A point `ring` rings out from an edge sample, `dx`, `dz` its outward directions (a corner has both).
  auto ringVertex = [&](const LandVertex& inner, float dx, float dz, std::size_t ringX, std::size_t ringZ) {
    // The innermost ring repeats the edge vertex as it is, so place, colour and normal join the
    // field without a step.
    if (ringX == 0 && ringZ == 0) return inner;
    const std::size_t ring = std::max(ringX, ringZ);
    glm::vec3 p{inner.x + dx * kRings[ringX], inner.y, inner.z + dz * kRings[ringZ]};
    // The noise is taken from the place in the world, so a point made once by a side and once by a
    // corner patch gets the same height and leaves no crack.
    const float hills = valueNoise(p.x / 700.0f, p.z / 700.0f, seed);
    // Hills grow with each ring. With a relief of 10 and noise of 0.5 the first ring rises by 1 m
    // and the third by 7 m; where the noise is 0 the ground sinks by 2 m.
    p.y += relief * (0.6f * static_cast<float>(ring) * hills - 0.2f);
    const glm::vec3 shade{inner.r / 255.0f, inner.g / 255.0f, inner.b / 255.0f};
    // The first ring is still 30 parts in a hundred the edge's own shade, the further ones wholly
    // the plain colour.
    return vertex(p, up, ring == 1 ? glm::mix(shade, out.ground, 0.7f) : out.ground, 0, p.x, p.z);
  };
  auto quad = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    for (std::uint32_t v : {a, b, c, c, b, d}) out.indices.push_back(v);
  };
  // One side at a time, from one corner to the next, with the outward direction of that side.
  auto side = [&](int c0, int r0, int dc, int dr, int count, float dx, float dz) {
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    std::vector<int> ks;
    for (int i = 0; i < count; i += kEvery) ks.push_back(i);
    // The closing corner is always a stop, so this side meets the corner patch whatever the count
    // is.
    ks.push_back(count);
    const bool alongX = dx != 0;
    for (int k : ks) {
      const LandVertex inner = edgeVertex(c0 + dc * k, r0 + dr * k);
      for (std::size_t ring = 0; ring < kRings.size(); ++ring)
        out.vertices.push_back(ringVertex(inner, dx, dz, alongX ? ring : 0, alongX ? 0 : ring));
    }
    const auto per = static_cast<std::uint32_t>(kRings.size());
    for (std::uint32_t i = 0; i + 1 < ks.size(); ++i) {
      for (std::uint32_t ring = 0; ring + 1 < per; ++ring) {
        // Vertices run ring by ring within a stop, so a + 1 is the next ring out and a + per the
        // same ring at the next stop.
        const std::uint32_t a = base + i * per + ring;
        quad(a, a + 1, a + per, a + per + 1);
      }
    }
  };
  // Once round the field, each side starting at the corner where the one before it ended.
  side(0, 0, 1, 0, columns - 1, 0, -1);
  side(columns - 1, 0, 0, 1, rows - 1, 1, 0);
  side(columns - 1, rows - 1, -1, 0, columns - 1, 0, 1);
  side(0, rows - 1, 0, -1, rows - 1, -1, 0);
  // The corners between the sides' ends: a patch of every ring out along x by every ring out along z.
  for (const auto& [c, r, dx, dz] :
       {std::tuple{0, 0, -1.0f, -1.0f}, std::tuple{columns - 1, 0, 1.0f, -1.0f},
        std::tuple{columns - 1, rows - 1, 1.0f, 1.0f}, std::tuple{0, rows - 1, -1.0f, 1.0f}}) {
    // Four rings by four make 16 vertices and 9 squares. Its first row and column lie where the
    // two neighbouring sides end.
    const LandVertex inner = edgeVertex(c, r);
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    const auto per = static_cast<std::uint32_t>(kRings.size());
    for (std::size_t rz = 0; rz < kRings.size(); ++rz) {
      for (std::size_t rx = 0; rx < kRings.size(); ++rx)
        out.vertices.push_back(ringVertex(inner, dx, dz, rx, rz));
    }
    for (std::uint32_t rz = 0; rz + 1 < per; ++rz) {
      for (std::uint32_t rx = 0; rx + 1 < per; ++rx) {
        const std::uint32_t a = base + rz * per + rx;
        quad(a, a + 1, a + per, a + per + 1);
      }
    }
  }
  out.horizon.count = static_cast<std::uint32_t>(out.indices.size()) - out.horizon.first;
}

// Each river's surface along its line, across the whole field and on over the land beyond it.
void addWater(const engine::Route& route, LandMesh& out) {
  const engine::HeightField& field = route.terrain;
  // At least the field's diagonal, so a river crosses the whole field wherever its centre lies
  // within it.
  const float span =
      std::hypot(static_cast<float>(field.columns) * field.cell, static_cast<float>(field.rows) * field.cell);
  out.water.first = static_cast<std::uint32_t>(out.indices.size());
  const glm::vec3 up{0, 1, 0}, white{1, 1, 1};
  for (const engine::River& river : route.rivers) {
    // The slope of the direction is dropped: the surface lies level at the river's water height.
    const glm::vec3 along = glm::normalize(glm::vec3(river.direction.x, 0, river.direction.z));
    const glm::vec3 across{along.z, 0, -along.x};
    const glm::vec3 centre{river.centre.x, river.water, river.centre.z};
    // A little wider than the water's width: its edges meet the banks under the ground.
    const float half = river.width / 2 + 1.0f;
    const float reach = span + kHorizonReach;
    constexpr int kPieces = 24;
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    for (int i = 0; i <= kPieces; ++i) {
      // Runs from -reach to +reach in 24 equal pieces, with i = 12 at the river's centre.
      const float t = -reach + 2 * reach * static_cast<float>(i) / kPieces;
      for (float s : {-1.0f, 1.0f}) {
        const glm::vec3 p = centre + along * t + across * (s * half);
        // The paint of 1 sets water apart: every other part of the mesh is built with 0.
        out.vertices.push_back(vertex(p, up, white, 1, p.x, p.z));
      }
    }
    for (int i = 0; i < kPieces; ++i) {
      const auto a = base + static_cast<std::uint32_t>(2 * i);
      for (std::uint32_t v : {a, a + 1, a + 2, a + 2, a + 1, a + 3}) out.indices.push_back(v);
    }
  }
  out.water.count = static_cast<std::uint32_t>(out.indices.size()) - out.water.first;
}

// The road's own triangles, those of each surface together, so that each draws with its texture.
void addRoad(const engine::Route& route, LandMesh& out) {
  // Copies the road's vertices in their own order, so an index of the road's mesh needs only
  // `base` added, and then regroups the triangles.
  const engine::RoadMesh& mesh = route.mesh;
  const auto base = static_cast<std::uint32_t>(out.vertices.size());
  const std::size_t count = mesh.positions.size();
  for (std::size_t i = 0; i < count; ++i) {
    const glm::vec3 p = vec(mesh.positions[i]);
    // Normals, distances and surfaces may be fewer than the positions; what is lacking gets a
    // plain value instead of being read past the end.
    const glm::vec3 n = i < mesh.normals.size() ? glm::normalize(vec(mesh.normals[i])) : glm::vec3(0, 1, 0);
    const float along = i < mesh.along.size() ? mesh.along[i] : 0.0f;
    const float across = i < mesh.across.size() ? mesh.across[i] : 0.0f;
    const float width = roadWidthAt(route, p, along, across);
    // Turns metres across into a share of the width. On a road 8 m wide an across of -4 gives 0, 2
    // gives 0.75 and 4 gives 1, each times kRoadRepeat; the clamp holds whatever lies past the
    // kerb to the edge.
    const float u = std::clamp(across / width + 0.5f, 0.0f, 1.0f) * kRoadRepeat;
    out.vertices.push_back(vertex(p, n, {1, 1, 1}, 0, u, along));
  }
  // Each triangle by its surface, then by the square of land its first corner lies in: a piece.
  struct Triangle {
    std::size_t surface;
    long long square;
    // Where the triangle's three indices begin in the road's own index list.
    std::size_t at;
  };
  std::vector<Triangle> triangles;
  triangles.reserve(mesh.indices.size() / 3);
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const std::uint32_t first = mesh.indices[t];
    // A triangle that names a vertex the mesh does not have is left out; the code below reads all
    // three corners unchecked.
    if (first >= count || mesh.indices[t + 1] >= count || mesh.indices[t + 2] >= count) continue;
    const auto surface = first < mesh.surfaces.size() ? static_cast<std::size_t>(mesh.surfaces[first]) : 0u;
    const engine::Vec3 p = mesh.positions[first];
    // Floor, so that the squares on either side of zero stay apart: a cast would put -0.5 and 0.5
    // together.
    const auto sx = static_cast<long long>(std::floor(p.x / kRoadPieceSize));
    const auto sz = static_cast<long long>(std::floor(p.z / kRoadPieceSize));
    // A surface past the last one counts as the last, so it stays within the ranges. The square's
    // two numbers are folded into one key, (2, 5) becoming 2000011; keys clash only when the z
    // numbers lie 1000003 or more apart.
    triangles.push_back({std::min<std::size_t>(surface, kRoadSurfaces - 1), sx * 1000003LL + sz, t});
  }
  // Puts each surface's triangles in one run and each square's in a run within it, which the
  // single pass below relies on. Being stable, it keeps the mesh's order inside a piece.
  std::stable_sort(triangles.begin(), triangles.end(), [](const Triangle& a, const Triangle& b) {
    return std::tie(a.surface, a.square) < std::tie(b.surface, b.square);
  });
  std::size_t next = 0;
  for (std::size_t s = 0; s < kRoadSurfaces; ++s) {
    // A surface without triangles still gets its range, with a count of 0.
    out.road[s].first = static_cast<std::uint32_t>(out.indices.size());
    while (next < triangles.size() && triangles[next].surface == s) {
      RoadPiece piece;
      piece.surface = s;
      piece.range.first = static_cast<std::uint32_t>(out.indices.size());
      // An inside-out box, so the first corner sets both ends.
      piece.low = glm::vec3(std::numeric_limits<float>::max());
      piece.high = glm::vec3(std::numeric_limits<float>::lowest());
      const long long square = triangles[next].square;
      {
        // The square's corner is worked out from the triangle again, as the folded key does not
        // give it back directly.
        const engine::Vec3 p = mesh.positions[mesh.indices[triangles[next].at]];
        piece.square = {std::floor(p.x / kRoadPieceSize) * kRoadPieceSize,
                        std::floor(p.z / kRoadPieceSize) * kRoadPieceSize};
      }
      for (; next < triangles.size() && triangles[next].surface == s && triangles[next].square == square;
           ++next) {
        for (std::size_t k = 0; k < 3; ++k) {
          const std::uint32_t v = mesh.indices[triangles[next].at + k];
          out.indices.push_back(base + v);
          const glm::vec3 p = vec(mesh.positions[v]);
          piece.low = glm::min(piece.low, p);
          piece.high = glm::max(piece.high, p);
        }
      }
      piece.range.count = static_cast<std::uint32_t>(out.indices.size()) - piece.range.first;
      out.roadPieces.push_back(piece);
    }
    out.road[s].count = static_cast<std::uint32_t>(out.indices.size()) - out.road[s].first;
  }
}

// The coarse stand-in of every road: each pair of neighbouring centreline samples two triangles
// kerb to kerb and over the shoulders, banked, none over a bridge's gap, in pieces by square as the
// road's own triangles are.
void addCoarseRoad(const engine::Route& route, LandMesh& out) {
  const float degrees = 3.14159265f / 180.0f;
  auto strip = [&](const std::vector<engine::RoadPoint>& road, bool gaps) {
    for (std::size_t i = 0; i + 1 < road.size(); ++i) {
      // Judged by the middle of the stretch, so one that only touches a gap with its end is still
      // laid.
      if (gaps && route.inGap((road[i].distance + road[i + 1].distance) / 2)) continue;
      const auto surface =
          std::min<std::size_t>(static_cast<std::size_t>(road[i].surface), kRoadSurfaces - 1);
      const glm::vec3 a = vec(road[i].centre), b = vec(road[i + 1].centre);
      glm::vec3 forward = b - a;
      forward.y = 0;
      // Two points at one place, or one straight above the other, have no heading and cannot be
      // normalized.
      if (glm::length(forward) <= 1e-4f) continue;
      forward = glm::normalize(forward);
      // Level and square to the heading: facing along +z, right is +x.
      const glm::vec3 right{forward.z, 0, -forward.x};
      const glm::vec2 square{std::floor(a.x / kRoadPieceSize) * kRoadPieceSize,
                             std::floor(a.z / kRoadPieceSize) * kRoadPieceSize};
      // Only the last piece is compared, because a piece must be one unbroken run of indices; a
      // road that comes back to a square later starts another piece there. The test for coarse
      // keeps the road's own last piece from being extended.
      if (out.roadPieces.empty() || !out.roadPieces.back().coarse ||
          out.roadPieces.back().surface != surface || out.roadPieces.back().square != square) {
        RoadPiece piece;
        piece.coarse = true;
        piece.surface = surface;
        piece.square = square;
        piece.range.first = static_cast<std::uint32_t>(out.indices.size());
        piece.low = glm::vec3(std::numeric_limits<float>::max());
        piece.high = glm::vec3(std::numeric_limits<float>::lowest());
        out.roadPieces.push_back(piece);
      }
      // Taken after the push_back, which may have moved the list.
      RoadPiece& piece = out.roadPieces.back();
      const auto base = static_cast<std::uint32_t>(out.vertices.size());
      for (std::size_t k : {i, i + 1}) {
        const engine::RoadPoint& p = road[k];
        // The strip reaches past the kerb to cover the shoulder, on both sides.
        const float half = p.width / 2 + engine::kRoadShoulder, bank = p.bank * degrees;
        const glm::vec3 up{0, 1, 0};
        const glm::vec3 n = glm::normalize(up * std::cos(bank) + right * std::sin(bank));
        for (float side : {-1.0f, 1.0f}) {
          glm::vec3 at = vec(p.centre) + right * (side * half);
          // A positive bank lowers the right side and raises the left by as much: 5 degrees at 5 m
          // from the centre is about 0.44 m. The normal leans to the right to match.
          at.y -= std::tan(bank) * side * half;
          out.vertices.push_back(vertex(at, n, {1, 1, 1}, 0, side < 0 ? 0.0f : kRoadRepeat, p.distance));
          piece.low = glm::min(piece.low, at);
          piece.high = glm::max(piece.high, at);
        }
      }
      // 0 and 1 are the left and right of the first point, 2 and 3 those of the next. Each stretch
      // has its own four vertices, since its sideways direction is its own.
      for (std::uint32_t v : {0u, 2u, 1u, 1u, 2u, 3u}) out.indices.push_back(base + v);
      piece.range.count = static_cast<std::uint32_t>(out.indices.size()) - piece.range.first;
    }
  };
  // Only the main road is tested for gaps; side roads are laid whole.
  strip(route.road, true);
  for (const auto& side : route.sideRoads) strip(side, false);
}

}  // namespace

// Paints in layers, each over the last: patches, hollows and crests, sand, rock, then the verge.
// The order decides what shows where they meet, so rock hides sand and the verge covers both.
glm::vec3 terrainShade(bool snow, const GroundSample& g) {
  // Full effect at 3 m above or below the ground round about.
  const float hollow = std::clamp(g.hollow / 3.0f, -1.0f, 1.0f);
  glm::vec3 colour{0};
  glm::vec3 rock{0};
  float steep = 0;
  if (snow) {
    colour = glm::mix(glm::vec3(0.88f, 0.91f, 0.96f), glm::vec3(0.97f, 0.98f, 1.0f), g.patch);
    // Hollows lie in the blue of the sky's shade.
    colour = glm::mix(colour, glm::vec3(0.76f, 0.83f, 0.94f), std::max(hollow, 0.0f) * 0.7f);
    rock = glm::mix(glm::vec3(0.36f, 0.35f, 0.37f), glm::vec3(0.5f, 0.48f, 0.47f), g.patch);
    steep = smoothstep(0.8f, 0.64f, g.upright);
  } else {
    colour = glm::mix(glm::vec3(0.36f, 0.62f, 0.2f), glm::vec3(0.56f, 0.74f, 0.28f), g.patch);
    // Darker, lusher green down in the hollows; drier, yellower on the crests.
    colour = glm::mix(colour, glm::vec3(0.25f, 0.47f, 0.17f), std::max(hollow, 0.0f) * 0.8f);
    colour = glm::mix(colour, glm::vec3(0.68f, 0.74f, 0.36f), std::max(-hollow, 0.0f) * 0.45f);
    rock = glm::mix(glm::vec3(0.5f, 0.47f, 0.43f), glm::vec3(0.64f, 0.61f, 0.56f), g.patch);
    // Bare rock comes in as the slope steepens: none at an upright of 0.82, all of it at 0.68. A
    // slope of 45 degrees, at 0.71, is already about nine tenths rock.
    steep = smoothstep(0.82f, 0.68f, g.upright);
    // Sand and pebbles where the river's water meets its banks.
    const glm::vec3 sand{0.72f, 0.65f, 0.47f};
    // Full sand up to 0.3 m above the water, half at 0.75 m and none from 1.2 m.
    colour = glm::mix(colour, sand, smoothstep(1.2f, 0.3f, g.aboveWater));
  }
  colour = glm::mix(colour, rock, steep);
  // The verge beside the kerb, as the road's surface has it.
  glm::vec3 verge{0.62f, 0.6f, 0.53f};
  switch (g.road) {
    case engine::RoadSurface::Asphalt:
      verge = snow ? glm::vec3(0.74f, 0.76f, 0.8f) : glm::vec3(0.62f, 0.6f, 0.53f);
      break;
    case engine::RoadSurface::Gravel:
    case engine::RoadSurface::Dirt:
      verge = snow ? glm::vec3(0.7f, 0.68f, 0.66f) : glm::vec3(0.56f, 0.47f, 0.34f);
      break;
    case engine::RoadSurface::Snow:
      verge = glm::vec3(0.96f, 0.97f, 1.0f);
      break;
  }
  // At most 85 parts in a hundred, so the ground's patches still show through. The verge is full
  // up to 0.5 m past the kerb, half of that at 1.5 m and gone at 2.5 m.
  return glm::mix(colour, verge, smoothstep(2.5f, 0.5f, g.beyondKerb) * 0.85f);
}

LandMesh buildLandMesh(const engine::Route& route) {
  LandMesh out;
  const bool snow = route.terrainSettings.look == "snow";
  out.ground = snow ? glm::vec3(0.9f, 0.93f, 0.97f) : glm::vec3(0.45f, 0.66f, 0.24f);
  const engine::HeightField& field = route.terrain;
  // A square needs two samples each way, and every sample must have its height. Without such a
  // field there is no land, horizon or water, but the roads are still built.
  if (field.columns >= 2 && field.rows >= 2 &&
      field.heights.size() >=
          static_cast<std::size_t>(field.columns) * static_cast<std::size_t>(field.rows)) {
    addTerrain(route, out);
    addHorizon(route, out);
    addWater(route, out);
  }
  addRoad(route, out);
  addCoarseRoad(route, out);
  return out;
}

}  // namespace window
