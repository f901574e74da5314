/*
 * Grows a road sample by sample from chained calls, then turns it into a full route. Each piece
 * moves a running position and heading, and add() stores a sample with the width, bank and surface
 * held at that moment, so setters go before the pieces they should affect. Rivers are placed
 * against the road laid so far, so they come after the pieces that reach them. build() works on a
 * copy, so one HandRoute can give several routes; it writes the mesh first and the terrain last.
 */
#include "tests/support/HandRoute.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace testsupport {

namespace {

constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;

engine::Vec3 headingOf(float yaw) {
  return {std::sin(yaw * kRadians), 0, std::cos(yaw * kRadians)};
}

// Both ends are open, so a bridge with a gap from 40 to 60 m leaves 40 and 60 themselves outside
// it.
bool inGap(const engine::Route& route, float distance) {
  return std::any_of(route.rivers.begin(), route.rivers.end(), [&](const engine::River& r) {
    return r.bridge && distance > r.gapFrom && distance < r.gapTo;
  });
}

}  // namespace

// Storing the start here keeps the road from ever being empty, which surface() relies on when it
// reads the last sample. This first sample has the default width and bank, whatever is set
// afterwards.
HandRoute::HandRoute(engine::Vec3 start, float yaw) : at_(start), yaw_(yaw) {
  add(start);
}

HandRoute& HandRoute::width(float metres) {
  width_ = metres;
  return *this;
}

HandRoute& HandRoute::bank(float degrees) {
  bank_ = degrees;
  return *this;
}

HandRoute& HandRoute::surface(engine::RoadSurface surface) {
  surface_ = surface;
  // The stretch from the last sample on is of the new surface.
  route_.road.back().surface = surface;
  return *this;
}

// Distance is measured in three dimensions, so a climbing piece adds more than its flat length:
// straight(100, 0.1) adds about 100.5 m.
void HandRoute::add(engine::Vec3 at) {
  engine::RoadPoint point;
  point.centre = at;
  point.width = width_;
  point.bank = bank_;
  point.surface = surface_;
  if (!route_.road.empty()) {
    const engine::Vec3 d = at - route_.road.back().centre;
    point.distance = route_.road.back().distance + std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  }
  route_.road.push_back(point);
}

HandRoute& HandRoute::straight(float metres, float grade) {
  // The spacing is stretched or shrunk so the piece ends exactly at its length: 5 m gives 2.5,
  // rounded to 3 steps of 1.67 m. Short pieces still get one step.
  const int steps = std::max(1, static_cast<int>(std::lround(metres / kSpacing)));
  const float step = metres / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) {
    at_ = at_ + headingOf(yaw_) * step + engine::Vec3{0, grade * step, 0};
    add(at_);
  }
  return *this;
}

HandRoute& HandRoute::bend(float radius, float degrees, float grade) {
  const float arc = radius * std::abs(degrees) * kRadians;
  // A 90 degree bend of radius 20 is 31.4 m of arc, so 16 steps of 5.625 degrees each.
  const int steps = std::max(1, static_cast<int>(std::lround(arc / kSpacing)));
  const float side = degrees > 0 ? 1.0f : -1.0f;
  // The centre of the bend, to the side it turns to.
  const engine::Vec3 right = headingOf(yaw_ + 90);
  const engine::Vec3 centre = at_ + right * (side * radius);
  const float from = yaw_;
  const float rise = grade * arc / static_cast<float>(steps);
  for (int i = 1; i <= steps; ++i) {
    yaw_ = from + degrees * static_cast<float>(i) / static_cast<float>(steps);
    // Each sample is placed from the fixed centre, not from the sample before, so plan errors
    // don't build up round the bend. Only the height is added up step by step.
    const engine::Vec3 out = headingOf(yaw_ + 90) * (-side * radius);
    at_ = {centre.x + out.x, at_.y + rise, centre.z + out.z};
    add(at_);
  }
  return *this;
}

HandRoute& HandRoute::river(float at, float width, float water, float gap) {
  engine::River river;
  river.at = at;
  river.width = width;
  river.water = water;
  river.bed = water - 1.5f;
  river.bridge = gap > 0;
  river.gapFrom = at - gap / 2;
  river.gapTo = at + gap / 2;
  // Centre and direction are read from the road as it stands at this call; pieces added later
  // don't move the river.
  river.centre = route_.at(at).centre;
  const engine::Vec3 forward = route_.forwardAt(at);
  river.direction = {forward.z, 0, -forward.x};
  route_.rivers.push_back(river);
  return *this;
}

engine::Route HandRoute::build(const std::function<float(float x, float z)>& land, float cell, float margin,
                               const std::string& look) const {
  engine::Route route = route_;
  route.terrainSettings.look = look;
  route.terrainSettings.cell = cell;
  route.terrainSettings.margin = margin;

  // The road's triangles: a quad between each pair of samples, its right side lowered by the bank.
  engine::RoadMesh& mesh = route.mesh;
  // Sample i owns vertices 2i (left) and 2i + 1 (right). They are written even inside a gap, since
  // the index sums below count on two per sample.
  for (std::size_t i = 0; i < route.road.size(); ++i) {
    const engine::RoadPoint& p = route.road[i];
    const engine::Vec3 forward = route.forwardAt(p.distance);
    const engine::Vec3 right{forward.z, 0, -forward.x};
    const float half = p.width / 2, drop = std::tan(p.bank * kRadians) * half;
    for (const float side : {-1.0f, 1.0f}) {
      mesh.positions.push_back(p.centre + right * (side * half) + engine::Vec3{0, -side * drop, 0});
      mesh.normals.push_back({0, 1, 0});
      mesh.along.push_back(p.distance);
      mesh.across.push_back(side * half);
      mesh.surfaces.push_back(p.surface);
    }
    // The midpoint decides for the whole stretch: with a gap from 40 to 60, samples at 38 and 40
    // are joined, those at 40 and 42 are not.
    if (i == 0 || inGap(route, (route.road[i - 1].distance + p.distance) / 2)) continue;
    const auto l0 = static_cast<std::uint32_t>(2 * (i - 1)), r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
    // Wound to face up, as seen from above.
    mesh.indices.insert(mesh.indices.end(), {l0, l1, r0, r0, l1, r1});
  }
  if (!land) return route;

  float minX = std::numeric_limits<float>::max(), maxX = -minX, minZ = minX, maxZ = -minX;
  for (const engine::RoadPoint& p : route.road) {
    minX = std::min(minX, p.centre.x), maxX = std::max(maxX, p.centre.x);
    minZ = std::min(minZ, p.centre.z), maxZ = std::max(maxZ, p.centre.z);
  }
  engine::HeightField& field = route.terrain;
  field.cell = cell;
  field.origin = {minX - margin, 0, minZ - margin};
  field.columns = static_cast<int>(std::ceil((maxX - minX + 2 * margin) / cell)) + 1;
  field.rows = static_cast<int>(std::ceil((maxZ - minZ + 2 * margin) / cell)) + 1;
  field.heights.resize(static_cast<std::size_t>(field.columns) * static_cast<std::size_t>(field.rows));
  for (int row = 0; row < field.rows; ++row) {
    for (int column = 0; column < field.columns; ++column) {
      const float x = field.origin.x + cell * static_cast<float>(column);
      const float z = field.origin.z + cell * static_cast<float>(row);
      // Rivers are not carved here, so `land` has to bring any channel itself.
      float height = land(x, z);
      float offset = 0;
      const float along = route.distanceOf({x, 0, z}, &offset);
      const engine::RoadPoint p = route.at(along);
      const float away = std::hypot(x - p.centre.x, z - p.centre.z);
      const float flat = p.width / 2 + kVerge;
      if (!inGap(route, along) && away < flat + kBankWidth) {
        const float across = std::clamp(offset, -p.width / 2, p.width / 2);
        const float cut = p.centre.y - std::tan(p.bank * kRadians) * across - kCutBelow;
        // With a road 8 m wide the cut is flat to 5.5 m from the centreline and meets the land at
        // 11.5 m; at 8.5 m the height is halfway between them.
        const float t = std::clamp((away - flat) / kBankWidth, 0.0f, 1.0f);
        height = cut + (height - cut) * t;
      }
      field.heights[static_cast<std::size_t>(row) * field.columns + column] = height;
    }
  }
  return route;
}

}  // namespace testsupport
