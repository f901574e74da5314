/*
 * Answers where the road, the water and the ground are on a level. Questions asked by metres along
 * the main road find their segment by binary search, so the samples' distances must rise.
 * Questions asked by place either walk the whole main road, or look up a coarse grid that lists
 * the segments near each cell and measure just those. `buildIndex` must have filled that grid
 * first: while it is empty, the lookups find no road and `groundAt` falls back to the terrain.
 */
#include "engine/Route.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

float lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

Vec3 lerp(Vec3 a, Vec3 b, float t) {
  return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}

Vec3 flatUnit(Vec3 v) {
  const float length = std::sqrt(v.x * v.x + v.z * v.z);
  // Two samples at the same place give no direction, so +z stands in and the division by zero is
  // avoided.
  if (length <= 0.0f) return {0, 0, 1};
  return {v.x / length, 0, v.z / length};
}

// The index of the last sample at or before `distance` (the samples' distances rise).
std::size_t sampleBefore(const std::vector<RoadPoint>& road, float distance) {
  // Finds the first sample strictly beyond `distance`, so the one before it is wanted. Where
  // samples share a distance the last of them is chosen: with 0, 5, 5, 9 and a distance of 5, the
  // search stops at index 3 and the result is 2.
  const auto after = std::upper_bound(road.begin(), road.end(), distance,
                                      [](float d, const RoadPoint& p) { return d < p.distance; });
  if (after == road.begin()) return 0;
  return std::min<std::size_t>(static_cast<std::size_t>(after - road.begin()) - 1, road.size() - 1);
}

}  // namespace

bool HeightField::contains(float x, float z) const {
  // A single row or column encloses no area, so such a grid contains nothing, though `heightAt`
  // still answers from it.
  if (columns < 2 || rows < 2) return false;
  const float u = (x - origin.x) / cell, v = (z - origin.z) / cell;
  return u >= 0 && v >= 0 && u <= static_cast<float>(columns - 1) && v <= static_cast<float>(rows - 1);
}

float HeightField::heightAt(float x, float z) const {
  if (columns < 1 || rows < 1) return 0.0f;
  const float u = std::clamp((x - origin.x) / cell, 0.0f, static_cast<float>(columns - 1));
  const float v = std::clamp((z - origin.z) / cell, 0.0f, static_cast<float>(rows - 1));
  // The lower corner stops one short of the last column, so a point on the far edge is blended
  // inside the last cell. With 5 columns and u = 4, c is 3, c1 is 4 and fu is 1, which gives
  // column 4's height exactly.
  const int c = std::min(static_cast<int>(u), std::max(columns - 2, 0));
  const int r = std::min(static_cast<int>(v), std::max(rows - 2, 0));
  const int c1 = std::min(c + 1, columns - 1), r1 = std::min(r + 1, rows - 1);
  const float fu = u - static_cast<float>(c), fv = v - static_cast<float>(r);
  return lerp(lerp(sample(c, r), sample(c1, r), fu), lerp(sample(c, r1), sample(c1, r1), fu), fv);
}

// Takes the slope along each axis from heights one cell to either side, then scales (-dx, 1, -dz)
// to unit length. Land rising 1 m per 4 m along x has dx = 0.25 and a normal of about (-0.24,
// 0.97, 0). The length is at least 1, so the division holds on flat land too.
Vec3 HeightField::normalAt(float x, float z) const {
  const float dx = (heightAt(x + cell, z) - heightAt(x - cell, z)) / (2 * cell);
  const float dz = (heightAt(x, z + cell) - heightAt(x, z - cell)) / (2 * cell);
  const float length = std::sqrt(dx * dx + 1 + dz * dz);
  return {-dx / length, 1 / length, -dz / length};
}

RoadPoint Route::at(float distance) const {
  if (road.empty()) return {};
  if (road.size() == 1 || distance <= road.front().distance) return road.front();
  if (distance >= road.back().distance) return road.back();
  const std::size_t i = sampleBefore(road, distance);
  const RoadPoint& a = road[i];
  const RoadPoint& b = road[std::min(i + 1, road.size() - 1)];
  const float span = b.distance - a.distance;
  const float t = span > 0 ? (distance - a.distance) / span : 0.0f;
  // Starting from a copy of the earlier sample keeps its surface for the whole segment: surfaces
  // change at samples and are not blended.
  RoadPoint p = a;
  p.centre = lerp(a.centre, b.centre, t);
  p.width = lerp(a.width, b.width, t);
  p.bank = lerp(a.bank, b.bank, t);
  p.distance = distance;
  return p;
}

Vec3 Route::forwardAt(float distance) const {
  if (road.size() < 2) return {0, 0, 1};
  // Held to the last segment, so a distance at or past the road's end still has a next sample to
  // point to. The direction is constant along a segment and turns at the samples.
  const std::size_t i = std::min(sampleBefore(road, distance), road.size() - 2);
  return flatUnit(road[i + 1].centre - road[i].centre);
}

float Route::distanceOf(Vec3 place, float* offset) const {
  // An empty road returns before `offset` is written, so the caller's value stays as it was.
  if (road.empty()) return 0.0f;
  float best = std::numeric_limits<float>::max(), bestDistance = 0.0f, bestOffset = 0.0f;
  for (std::size_t i = 0; i + 1 < road.size(); ++i) {
    const Vec3 a = road[i].centre, b = road[i + 1].centre;
    const float ex = b.x - a.x, ez = b.z - a.z, lengthSquared = ex * ex + ez * ez;
    const float t =
        lengthSquared > 0
            ? std::clamp(((place.x - a.x) * ex + (place.z - a.z) * ez) / lengthSquared, 0.0f, 1.0f)
            : 0.0f;
    const float px = a.x + ex * t, pz = a.z + ez * t;
    const float d = (place.x - px) * (place.x - px) + (place.z - pz) * (place.z - pz);
    // Strictly nearer, so where two segments are equally near, as at the sample they share, the
    // earlier one keeps the answer.
    if (d < best) {
      best = d;
      bestDistance = lerp(road[i].distance, road[i + 1].distance, t);
      // Right of the way the road runs: +x when it runs along +z.
      const Vec3 forward = flatUnit(b - a);
      // Counts just the sideways part of the way from the centreline. For a road along +z, a place
      // 3 m towards +x gives 3 * 1 - 0 = 3, and one beyond the road's end gains nothing from how
      // far past it lies.
      bestOffset = (place.x - px) * forward.z - (place.z - pz) * forward.x;
    }
  }
  // A single sample makes no segment, so the loop above never ran. The road is taken to run along
  // +z, as `forwardAt` does, which makes the offset a plain difference in x.
  if (road.size() == 1) {
    bestDistance = road.front().distance;
    bestOffset = place.x - road.front().centre.x;
  }
  if (offset) *offset = bestOffset;
  return bestDistance;
}

std::optional<float> Route::waterAt(float x, float z) const {
  for (const River& river : rivers) {
    // Square to the river's direction, how far (x, z) lies from its middle line.
    const float across = (x - river.centre.x) * river.direction.z - (z - river.centre.z) * river.direction.x;
    // The river is a band without ends, its banks included. Where two rivers overlap, the one
    // listed first gives the height.
    if (std::abs(across) <= river.width / 2) return river.water;
  }
  return std::nullopt;
}

bool Route::inGap(float distance) const {
  for (const River& river : rivers) {
    // Both ends are exclusive: with a gap from 100 to 130, the road still has its surface at 100
    // and at 130 but not at 115. A ford's equal ends enclose nothing.
    if (river.gapTo > river.gapFrom && distance > river.gapFrom && distance < river.gapTo) return true;
  }
  return false;
}

namespace {

// Where (x, z) stands on the segment from sample `i` of `road` to the next: how far from it (flat),
// and the road's smooth surface height there.
struct OnSegment {
  float distance;  // flat metres from the segment's centreline
  float height;
  float along;      // metres along that road
  float halfWidth;  // kerb to centre plus the shoulder, there
};

// Sample `i` must have a successor. Because `t` is clamped, a point past either end is measured to
// the sample itself, so a segment's reach is rounded at its ends and covers the wedge on the
// outside of a bend.
OnSegment onSegment(const std::vector<RoadPoint>& road, std::size_t i, float x, float z) {
  const RoadPoint& a = road[i];
  const RoadPoint& b = road[i + 1];
  const float ex = b.centre.x - a.centre.x, ez = b.centre.z - a.centre.z;
  const float lengthSquared = ex * ex + ez * ez;
  const float t =
      lengthSquared > 0
          ? std::clamp(((x - a.centre.x) * ex + (z - a.centre.z) * ez) / lengthSquared, 0.0f, 1.0f)
          : 0.0f;
  const float px = a.centre.x + ex * t, pz = a.centre.z + ez * t;
  const float length = std::sqrt(lengthSquared);
  // Right of the way the road runs is positive.
  const float offset = length > 0 ? ((x - px) * ez - (z - pz) * ex) / length : x - px;
  // A positive bank lowers the right-hand side, hence the minus below: at 5 degrees the slope is
  // about 0.087, so a point 4 m to the right lies about 0.35 m under the centreline.
  const float bank = lerp(a.bank, b.bank, t);
  return {std::sqrt((x - px) * (x - px) + (z - pz) * (z - pz)),
          lerp(a.centre.y, b.centre.y, t) - offset * bankSlope(bank), lerp(a.distance, b.distance, t),
          lerp(a.width, b.width, t) / 2 + kRoadShoulder};
}

}  // namespace

std::optional<float> Route::roadHeightAt(float x, float z) const {
  if (index.columns <= 0 || index.rows <= 0) return std::nullopt;
  const float u = (x - index.origin.x) / index.cell, v = (z - index.origin.z) / index.cell;
  // Written as a negated "inside" test so that NaN is turned away too, and done before the casts
  // to int, which need values in range.
  if (!(u >= 0 && v >= 0 && u < static_cast<float>(index.columns) && v < static_cast<float>(index.rows)))
    return std::nullopt;
  const std::size_t cell =
      static_cast<std::size_t>(static_cast<int>(v)) * static_cast<std::size_t>(index.columns) +
      static_cast<std::size_t>(static_cast<int>(u));
  std::optional<float> height;
  float nearest = std::numeric_limits<float>::max();
  for (std::uint32_t k = index.first[cell], end = k + index.count[cell]; k < end; ++k) {
    const RoadIndex::Segment& s = index.segments[k];
    const auto& samples = s.road < 0 ? road : sideRoads[static_cast<std::size_t>(s.road)];
    const OnSegment on = onSegment(samples, static_cast<std::size_t>(s.sample), x, z);
    // Where roads overlap, the one whose centreline is nearest gives the height. On a tie the
    // earlier segment stays, and `buildIndex` lists the main road's first.
    if (on.distance > on.halfWidth || on.distance >= nearest) continue;
    // Must come before `nearest` is updated, or a segment without surface in a gap would hide a
    // side road farther from its centreline.
    if (s.road < 0 && inGap(on.along)) continue;
    nearest = on.distance;
    height = on.height;
  }
  return height;
}

bool Route::onRoadBefore(float x, float z, std::size_t side) const {
  if (index.columns <= 0 || index.rows <= 0) return false;
  const float u = (x - index.origin.x) / index.cell, v = (z - index.origin.z) / index.cell;
  if (!(u >= 0 && v >= 0 && u < static_cast<float>(index.columns) && v < static_cast<float>(index.rows)))
    return false;
  const std::size_t cell =
      static_cast<std::size_t>(static_cast<int>(v)) * static_cast<std::size_t>(index.columns) +
      static_cast<std::size_t>(static_cast<int>(u));
  for (std::uint32_t k = index.first[cell], end = k + index.count[cell]; k < end; ++k) {
    const RoadIndex::Segment& s = index.segments[k];
    // Each side road yields to those listed before it: side 0 is tested against the main road
    // alone, side 2 against the main road and sides 0 and 1. The sign is tested first because -1
    // cast to an unsigned type would be huge and skip the main road.
    if (s.road >= 0 && static_cast<std::size_t>(s.road) >= side) continue;
    const auto& samples = s.road < 0 ? road : sideRoads[static_cast<std::size_t>(s.road)];
    const OnSegment on = onSegment(samples, static_cast<std::size_t>(s.sample), x, z);
    if (on.distance <= on.halfWidth && !(s.road < 0 && inGap(on.along))) return true;
  }
  return false;
}

float Route::groundAt(float x, float z) const {
  // In a bridge's gap the main road gives no height, so unless a side road is there the answer is
  // the terrain below, not the bridge.
  if (auto onRoad = roadHeightAt(x, z)) return *onRoad;
  return terrain.heightAt(x, z);
}

// The grid stores sample indices, not copies, so build it again whenever samples are added,
// removed, moved or widened.
void Route::buildIndex() {
  index = {};
  float minX = std::numeric_limits<float>::max(), minZ = minX;
  float maxX = std::numeric_limits<float>::lowest(), maxZ = maxX;
  float reach = 0;
  auto extend = [&](const std::vector<RoadPoint>& samples) {
    for (const RoadPoint& p : samples) {
      minX = std::min(minX, p.centre.x), maxX = std::max(maxX, p.centre.x);
      minZ = std::min(minZ, p.centre.z), maxZ = std::max(maxZ, p.centre.z);
      reach = std::max(reach, p.width / 2 + kRoadShoulder);
    }
  };
  extend(road);
  for (const auto& side : sideRoads) extend(side);
  // With no samples at all the limits are still inverted, and the index stays empty.
  if (minX > maxX) return;
  // Half a metre more than the padding each segment gets below, which keeps cell coordinates above
  // zero, where the casts to int round down.
  reach += 1.0f;
  // Cells stay at 16 m up to an extent of 8192 m; an extent of 10240 m gives 20 m.
  index.cell = std::max(16.0f, std::max(maxX - minX, maxZ - minZ) / 512.0f);
  index.origin = {minX - reach, 0, minZ - reach};
  index.columns = static_cast<int>((maxX - minX + 2 * reach) / index.cell) + 1;
  index.rows = static_cast<int>((maxZ - minZ + 2 * reach) / index.cell) + 1;
  const std::size_t cells = static_cast<std::size_t>(index.columns) * static_cast<std::size_t>(index.rows);
  // Two passes over the segments: count what each cell holds, then place each.
  index.count.assign(cells, 0);
  index.first.assign(cells, 0);
  auto eachCell = [&](auto&& visit) {
    auto over = [&](const std::vector<RoadPoint>& samples, int which) {
      for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
        const Vec3 a = samples[i].centre, b = samples[i + 1].centre;
        // At least as wide as any half width `onSegment` can return here, plus half a metre. The
        // box round a slanting segment also takes in cells the road misses, which costs time but
        // not correctness, as lookups measure the real distance.
        const float r = std::max(samples[i].width, samples[i + 1].width) / 2 + kRoadShoulder + 0.5f;
        const int c0 = static_cast<int>((std::min(a.x, b.x) - r - index.origin.x) / index.cell);
        const int c1 = static_cast<int>((std::max(a.x, b.x) + r - index.origin.x) / index.cell);
        const int r0 = static_cast<int>((std::min(a.z, b.z) - r - index.origin.z) / index.cell);
        const int r1 = static_cast<int>((std::max(a.z, b.z) + r - index.origin.z) / index.cell);
        for (int row = std::max(r0, 0); row <= std::min(r1, index.rows - 1); ++row) {
          for (int column = std::max(c0, 0); column <= std::min(c1, index.columns - 1); ++column) {
            visit(static_cast<std::size_t>(row) * static_cast<std::size_t>(index.columns) +
                      static_cast<std::size_t>(column),
                  RoadIndex::Segment{which, static_cast<int>(i)});
          }
        }
      }
    };
    over(road, -1);
    for (std::size_t s = 0; s < sideRoads.size(); ++s) over(sideRoads[s], static_cast<int>(s));
  };
  eachCell([&](std::size_t cell, RoadIndex::Segment) { ++index.count[cell]; });
  std::uint32_t total = 0;
  for (std::size_t c = 0; c < cells; ++c) {
    // Running totals give each cell its own range: counts of 2, 0 and 3 give firsts of 0, 2 and 2,
    // and 5 segments in all.
    index.first[c] = total;
    total += index.count[c];
  }
  index.segments.resize(total);
  std::vector<std::uint32_t> filled(cells, 0);
  // This pass must visit exactly what the counting pass did, or a cell would spill into the next
  // one's range. Each cell fills in visiting order, main road first.
  eachCell([&](std::size_t cell, RoadIndex::Segment s) {
    index.segments[index.first[cell] + filled[cell]++] = s;
  });
}

}  // namespace engine
