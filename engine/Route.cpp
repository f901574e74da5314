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
  const float length = std::hypot(v.x, v.z);
  if (length <= 0.0f) return {0, 0, 1};
  return {v.x / length, 0, v.z / length};
}

// The index of the last sample at or before `distance` (the samples' distances rise).
std::size_t sampleBefore(const std::vector<RoadPoint>& road, float distance) {
  const auto after = std::upper_bound(road.begin(), road.end(), distance,
                                      [](float d, const RoadPoint& p) { return d < p.distance; });
  if (after == road.begin()) return 0;
  return std::min<std::size_t>(static_cast<std::size_t>(after - road.begin()) - 1, road.size() - 1);
}

}  // namespace

bool HeightField::contains(float x, float z) const {
  if (columns < 2 || rows < 2) return false;
  const float u = (x - origin.x) / cell, v = (z - origin.z) / cell;
  return u >= 0 && v >= 0 && u <= static_cast<float>(columns - 1) && v <= static_cast<float>(rows - 1);
}

float HeightField::heightAt(float x, float z) const {
  if (columns < 1 || rows < 1) return 0.0f;
  const float u = std::clamp((x - origin.x) / cell, 0.0f, static_cast<float>(columns - 1));
  const float v = std::clamp((z - origin.z) / cell, 0.0f, static_cast<float>(rows - 1));
  const int c = std::min(static_cast<int>(u), std::max(columns - 2, 0));
  const int r = std::min(static_cast<int>(v), std::max(rows - 2, 0));
  const int c1 = std::min(c + 1, columns - 1), r1 = std::min(r + 1, rows - 1);
  const float fu = u - static_cast<float>(c), fv = v - static_cast<float>(r);
  return lerp(lerp(sample(c, r), sample(c1, r), fu), lerp(sample(c, r1), sample(c1, r1), fu), fv);
}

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
  RoadPoint p = a;
  p.centre = lerp(a.centre, b.centre, t);
  p.width = lerp(a.width, b.width, t);
  p.bank = lerp(a.bank, b.bank, t);
  p.distance = distance;
  return p;
}

Vec3 Route::forwardAt(float distance) const {
  if (road.size() < 2) return {0, 0, 1};
  const std::size_t i = std::min(sampleBefore(road, distance), road.size() - 2);
  return flatUnit(road[i + 1].centre - road[i].centre);
}

float Route::distanceOf(Vec3 place, float* offset) const {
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
    if (d < best) {
      best = d;
      bestDistance = lerp(road[i].distance, road[i + 1].distance, t);
      // Right of the way the road runs: +x when it runs along +z.
      const Vec3 forward = flatUnit(b - a);
      bestOffset = (place.x - px) * forward.z - (place.z - pz) * forward.x;
    }
  }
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
    if (std::abs(across) <= river.width / 2) return river.water;
  }
  return std::nullopt;
}

}  // namespace engine
