/*
 * Builds one fixed test route from a few options, with no randomness, so equal options give equal
 * routes. The centreline comes first, then its distances, a side street, and two crossings that
 * take their heights from the finished road. The land follows: every road is stamped into a grid
 * of nearest-road records, which then blends the hills down to the road before the rivers are cut
 * through. The road mesh is added last and leaves a hole at the bridge, where the terrain drops to
 * the river bed.
 */
#include "tests/support/RouteFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace testsupport {

namespace {

// Eases from 0 to 1 with no slope at either end; the two edges must differ, as their difference is
// the divisor. A quarter of the way gives 0.156, halfway gives 0.5.
float smoothstep(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The road's height a metre along: a climb with a rise and fall on it, and the dip through the ford.
float roadHeight(float s, float length) {
  // The dip is 0.9 m deep at the ford and about 0.33 m deep ten metres to either side.
  const float ford = s - kFixtureFordAt;
  return 12.0f * smoothstep(0, length, s) + 2.0f * std::sin(s / 90.0f) -
         0.9f * std::exp(-ford * ford / 100.0f);
}

// The limits are multiples of the 4 m sample step, so each change of surface falls on a sample,
// and a limit belongs to the surface after it: 240 is already gravel.
engine::RoadSurface surfaceAt(float s) {
  if (s < 240) return engine::RoadSurface::Asphalt;
  if (s < 380) return engine::RoadSurface::Gravel;
  if (s < 540) return engine::RoadSurface::Dirt;
  return engine::RoadSurface::Snow;
}

float widthOf(engine::RoadSurface surface) {
  switch (surface) {
    case engine::RoadSurface::Asphalt:
      return 8.0f;
    case engine::RoadSurface::Gravel:
      return 7.0f;
    case engine::RoadSurface::Dirt:
      return 5.5f;
    case engine::RoadSurface::Snow:
      return 7.0f;
  }
  return 8.0f;
}

// Unit vector to the right with any slope dropped: forward along +z gives +x. A direction with no
// flat length falls back to +x instead of dividing by zero.
engine::Vec3 flatRight(engine::Vec3 forward) {
  const float length = std::hypot(forward.x, forward.z);
  return length > 0 ? engine::Vec3{forward.z / length, 0, -forward.x / length} : engine::Vec3{1, 0, 0};
}

// Distances are flat, so climbs don't lengthen the road, and the first sample keeps the distance
// it came with.
void fillDistances(std::vector<engine::RoadPoint>& road) {
  for (std::size_t i = 1; i < road.size(); ++i) {
    const engine::Vec3 d = road[i].centre - road[i - 1].centre;
    road[i].distance = road[i - 1].distance + std::hypot(d.x, d.z);
  }
}

// The direction a road runs at sample i, flat.
engine::Vec3 forwardOf(const std::vector<engine::RoadPoint>& road, std::size_t i) {
  // Uses the neighbours on both sides, or just one at the ends of the road. The road must hold at
  // least one sample, or size() - 1 wraps round.
  const std::size_t a = i > 0 ? i - 1 : 0, b = std::min(i + 1, road.size() - 1);
  engine::Vec3 d = road[b].centre - road[a].centre;
  d.y = 0;
  const float length = std::hypot(d.x, d.z);
  return length > 0 ? engine::Vec3{d.x / length, 0, d.z / length} : engine::Vec3{0, 0, 1};
}

bool inGap(const engine::Route& route, float s) {
  for (const engine::River& river : route.rivers) {
    if (river.gapTo > river.gapFrom && s > river.gapFrom && s < river.gapTo) return true;
  }
  return false;
}

// Two triangles a stretch between samples i and i + 1, four corners of its own, so a change of
// surface is a clean edge.
void addRoad(engine::Route& route, const std::vector<engine::RoadPoint>& road, bool gaps) {
  engine::RoadMesh& mesh = route.mesh;
  // Appends one corner at sample i, side -1 for left and 1 for right. The index order below
  // depends on the order of these calls.
  auto edge = [&](std::size_t i, float side, engine::RoadSurface surface) {
    const engine::RoadPoint& p = road[i];
    const engine::Vec3 right = flatRight(forwardOf(road, i));
    const float bank = p.bank * std::numbers::pi_v<float> / 180.0f;
    const float half = p.width / 2;
    engine::Vec3 at = p.centre + right * (side * half);
    // A positive bank lowers the right edge and raises the left: 5 degrees on an 8 m road is 0.35
    // m each way. The normal below leans to the right to match.
    at.y -= std::tan(bank) * side * half;
    const bool rough = surface == engine::RoadSurface::Gravel || surface == engine::RoadSurface::Dirt;
    // Up to 3 cm of ripple along the road; the side shifts its phase so the two edges don't rise
    // and fall together.
    if (rough) at.y += 0.03f * std::sin(p.distance * 2.1f + side * 1.7f);
    mesh.positions.push_back(at);
    mesh.normals.push_back(engine::Vec3{0, std::cos(bank), 0} + right * std::sin(bank));
    mesh.along.push_back(p.distance);
    mesh.across.push_back(side * half);
    mesh.surfaces.push_back(surface);
  };
  for (std::size_t i = 0; i + 1 < road.size(); ++i) {
    if (gaps && inGap(route, (road[i].distance + road[i + 1].distance) / 2)) continue;
    // Taken from the current size, not from i, because skipped stretches add no corners and the
    // side streets append to the same mesh.
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    // The far corners take this stretch's surface, whatever the next stretch is made of.
    const engine::RoadSurface own = road[i].surface;
    edge(i, -1, own);
    edge(i, 1, own);
    edge(i + 1, -1, own);
    edge(i + 1, 1, own);
    for (std::uint32_t k : {0u, 2u, 1u, 1u, 2u, 3u}) mesh.indices.push_back(base + k);
  }
}

// One per grid post, for the closest stretch stamped so far. A distance still at its maximum means
// no road came near that post.
struct Nearest {
  float distance = std::numeric_limits<float>::max();  // flat, from the centreline
  float height = 0;                                    // of the road surface across from there
  float half = 0;
};

}  // namespace

// The side street branches off sample 30, so the length has to be about 120 m or more. A length
// that isn't a multiple of 4 ends at the last whole step: 602 gives a road of 600 m.
engine::Route routeFixture(const RouteFixtureOptions& options) {
  engine::Route route;
  const float L = options.length;
  constexpr float kStep = 4.0f;
  float heading = 0;
  engine::Vec3 at{0, 0, 0};
  for (float s = 0; s <= L + 0.01f; s += kStep) {
    engine::RoadPoint p;
    p.centre = {at.x, roadHeight(s, L), at.z};
    p.surface = surfaceAt(s);
    p.width = widthOf(p.surface);
    const float turn = 0.8f * std::sin(2 * std::numbers::pi_v<float> * s / 520.0f);
    const float next = 0.8f * std::sin(2 * std::numbers::pi_v<float> * (s + kStep) / 520.0f);
    // Bank in degrees follows the change of heading, lowering the inside of the bend. At the start
    // the heading turns 0.0387 over 4 m, which gives 5.8 and is clamped to 5.
    p.bank = std::clamp((next - turn) / kStep * 600.0f, -5.0f, 5.0f);
    route.road.push_back(p);
    heading = next;
    // Each step is 4 m long on the flat, so the distances filled in below match s to within
    // rounding. Heights, surfaces and crossings given in metres therefore agree on where things
    // are.
    at.x += std::sin(heading) * kStep;
    at.z += std::cos(heading) * kStep;
  }
  fillDistances(route.road);

  // A town street off to the left early on.
  {
    const std::size_t from = 30;
    const engine::Vec3 start = route.road[from].centre;
    const engine::Vec3 left = flatRight(forwardOf(route.road, from)) * -1.0f;
    std::vector<engine::RoadPoint> street;
    for (float s = 0; s <= 60.01f; s += kStep) {
      engine::RoadPoint p;
      // Starts 4 m out, at the kerb of the main road, which is 8 m wide at sample 30.
      p.centre = start + left * (s + 4.0f);
      p.centre.y = start.y + s * 0.04f;
      p.width = 6.0f;
      street.push_back(p);
    }
    fillDistances(street);
    route.sideRoads.push_back(std::move(street));
  }

  // `below` is how far the water lies under the road and `depth` how far the bed lies under the
  // water. The ford's -0.3 puts water 0.3 m over the road and the bed 0.6 m under it. Its span of
  // 0 makes an empty gap, so the road mesh runs on through.
  auto crossing = [&](float s, float width, float below, float depth, bool bridge, float span) {
    engine::River river;
    river.at = s;
    river.width = width;
    const engine::RoadPoint p = route.at(s);
    river.water = p.centre.y - below;
    river.bed = river.water - depth;
    river.bridge = bridge;
    river.gapFrom = s - span / 2;
    river.gapTo = s + span / 2;
    river.centre = p.centre;
    river.centre.y = river.water;
    river.direction = flatRight(route.forwardAt(s));
    route.rivers.push_back(river);
  };
  crossing(kFixtureBridgeAt, 16.0f, 6.0f, 1.8f, true, 24.0f);
  crossing(kFixtureFordAt, 10.0f, -0.3f, 0.9f, false, 0.0f);

  engine::TerrainSettings& settings = route.terrainSettings;
  settings.seed = 7;
  settings.relief = 14;
  settings.scale = 200;
  settings.margin = options.margin;
  settings.cell = options.cell;
  settings.look = options.look;

  // The land: rolling hills, the road laid into them, the rivers carved through.
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  // The bounds can start from 0 because the road starts at the origin. They cover the main road
  // only; stamp() clips the side street to the grid.
  for (const engine::RoadPoint& p : route.road) {
    minX = std::min(minX, p.centre.x), maxX = std::max(maxX, p.centre.x);
    minZ = std::min(minZ, p.centre.z), maxZ = std::max(maxZ, p.centre.z);
  }
  engine::HeightField& field = route.terrain;
  field.cell = options.cell;
  field.origin = {minX - options.margin, 0, minZ - options.margin};
  field.columns = static_cast<int>(std::ceil((maxX - minX + 2 * options.margin) / field.cell)) + 1;
  field.rows = static_cast<int>(std::ceil((maxZ - minZ + 2 * options.margin) / field.cell)) + 1;
  const std::size_t cells = static_cast<std::size_t>(field.columns) * static_cast<std::size_t>(field.rows);
  field.heights.assign(cells, 0.0f);
  std::vector<Nearest> nearest(cells);

  constexpr float kVerge = 2.0f, kBank = 20.0f;
  auto stamp = [&](const std::vector<engine::RoadPoint>& road) {
    for (std::size_t i = 0; i + 1 < road.size(); ++i) {
      const engine::RoadPoint& a = road[i];
      const engine::RoadPoint& b = road[i + 1];
      // Beyond this reach the blend is all hills, so posts outside the box need no record. For an
      // 8 m road it is 4 + 2 + 20 = 26 m.
      const float reach = std::max(a.width, b.width) / 2 + kVerge + kBank;
      const int c0 = std::max(
          0, static_cast<int>((std::min(a.centre.x, b.centre.x) - reach - field.origin.x) / field.cell));
      const int c1 = std::min(
          field.columns - 1,
          static_cast<int>((std::max(a.centre.x, b.centre.x) + reach - field.origin.x) / field.cell) + 1);
      const int r0 = std::max(
          0, static_cast<int>((std::min(a.centre.z, b.centre.z) - reach - field.origin.z) / field.cell));
      const int r1 = std::min(
          field.rows - 1,
          static_cast<int>((std::max(a.centre.z, b.centre.z) + reach - field.origin.z) / field.cell) + 1);
      const float ex = b.centre.x - a.centre.x, ez = b.centre.z - a.centre.z;
      // The floor keeps two samples at the same spot from dividing by zero.
      const float lengthSquared = std::max(ex * ex + ez * ez, 1e-6f);
      const engine::Vec3 right = flatRight({ex, 0, ez});
      for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
          const float x = field.origin.x + static_cast<float>(c) * field.cell;
          const float z = field.origin.z + static_cast<float>(r) * field.cell;
          const float t =
              std::clamp(((x - a.centre.x) * ex + (z - a.centre.z) * ez) / lengthSquared, 0.0f, 1.0f);
          const float px = a.centre.x + ex * t, pz = a.centre.z + ez * t;
          const float d = std::hypot(x - px, z - pz);
          Nearest& n = nearest[static_cast<std::size_t>(r) * field.columns + c];
          // The nearest centreline wins, which settles posts shared by neighbouring stretches or
          // by the street and the main road. On a tie the first one stamped stays.
          if (d >= n.distance) continue;
          const float bank = (a.bank + (b.bank - a.bank) * t) * std::numbers::pi_v<float> / 180.0f;
          const float half = (a.width + (b.width - a.width) * t) / 2;
          // Held to the road's half width, so past the kerb the ground keeps the edge's height
          // instead of carrying on the bank's slope.
          const float offset = std::clamp((x - px) * right.x + (z - pz) * right.z, -half, half);
          n.distance = d;
          n.half = half;
          n.height = a.centre.y + (b.centre.y - a.centre.y) * t - std::tan(bank) * offset;
        }
      }
    }
  };
  stamp(route.road);
  for (const auto& street : route.sideRoads) stamp(street);

  const float relief = settings.relief;
  for (int r = 0; r < field.rows; ++r) {
    for (int c = 0; c < field.columns; ++c) {
      const float x = field.origin.x + static_cast<float>(c) * field.cell;
      const float z = field.origin.z + static_cast<float>(r) * field.cell;
      // The three weights add up to 1, so with a relief of 14 the hills stay between -10 and 18.
      float h = relief * (0.45f * std::sin(x / 97.0f + 1.3f) * std::cos(z / 131.0f) +
                          0.35f * std::sin((x + z) / 53.0f) + 0.2f * std::cos(x / 31.0f - z / 47.0f)) +
                4.0f;
      const std::size_t index = static_cast<std::size_t>(r) * field.columns + c;
      const Nearest& n = nearest[index];
      if (n.distance < std::numeric_limits<float>::max()) {
        // Flat to the verge's edge a few centimetres under the road, then a bank out to the hills.
        const float t = smoothstep(0, kBank, n.distance - n.half - kVerge);
        // For an 8 m road the ground is flat to 6 m from the centreline and all hills from 26 m;
        // at 16 m it is half of each.
        h = n.height - 0.05f + (h - n.height + 0.05f) * t;
      }
      for (const engine::River& river : route.rivers) {
        // Distance from the river's centreline, which runs straight across the whole grid.
        const float across =
            std::abs((x - river.centre.x) * river.direction.z - (z - river.centre.z) * river.direction.x);
        // A ford's crossing keeps the road's bed; the channel runs either side of it.
        if (!river.bridge && n.distance < n.half + 1.0f) continue;
        const float wall = river.bridge ? 1.4f : 0.35f;
        // The bed is flat to 1 m short of the half width, then the walls rise. At the bridge, 12 m
        // from the river's centre, that is 5 m of wall at 1.4, so 7 m above the bed.
        const float carved = river.bed + std::max(0.0f, across - river.width / 2 + 1.0f) * wall;
        // Carving only lowers the land, so ground already below the channel's shape stays as it
        // is.
        h = std::min(h, carved);
      }
      field.heights[index] = h;
    }
  }

  addRoad(route, route.road, true);
  // The street counts distance from its own start, while the gaps are measured along the main
  // road, so they don't apply to it.
  for (const auto& street : route.sideRoads) addRoad(route, street, false);
  return route;
}

}  // namespace testsupport
