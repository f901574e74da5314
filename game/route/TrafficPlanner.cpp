/*
 * Works out for one vehicle at a time the speed to take and the lane point to steer for. alongNear
 * and footprintOf turn world positions into metres along and across the road, the terms plan works
 * in. plan narrows a single gap over vehicles, bus and holds, turns it into a speed, caps that by
 * the bends ahead and returns the aim in world coordinates. The route is held by reference and
 * must outlive the planner.
 */
#include "game/route/TrafficPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Route.h"

namespace game {

namespace {

engine::Vec3 rightOf(engine::Vec3 forward) {
  return {forward.z, 0, -forward.x};
}

}  // namespace

// On a 7 m road a 1.8 m vehicle runs at 2.3 m, its kerb room kept. On a 6 m road a 2.5 m one would
// get 1.45 m, so the quarter width, 1.5 m, wins and it gives up a little kerb room.
float TrafficPlanner::laneOffset(float roadWidth, float vehicleWidth) {
  const float atKerb = roadWidth / 2 - vehicleWidth / 2 - kKerbRoom;
  return std::max(roadWidth / 4, atKerb);
}

// From v² = 2as: a gap of 24 m leaves 20 m of room, hence 10 m/s. At or inside the standstill gap
// it is 0, which also keeps the root off negative numbers.
float TrafficPlanner::stoppingSpeed(float gap) {
  const float room = gap - kStandstillGap;
  return room > 0 ? std::sqrt(2 * kComfortBraking * room) : 0.0f;
}

engine::Vec3 TrafficPlanner::lanePoint(float along, int way, float vehicleWidth) const {
  const engine::RoadPoint p = route_.at(along);
  const engine::Vec3 right = rightOf(route_.forwardAt(along));
  const float offset = static_cast<float>(way) * laneOffset(p.width, vehicleWidth);
  engine::Vec3 point{p.centre.x + right.x * offset, p.centre.y, p.centre.z + right.z * offset};
  if (const auto height = route_.roadHeightAt(point.x, point.z)) point.y = *height;
  return point;
}

// The corners are measured against the road's straight tangent at `along`, so `along` must be
// close to the bus for the result to hold in a bend.
TrafficPlanner::Footprint TrafficPlanner::footprintOf(engine::Vec3 middle, engine::Vec3 forward, float length,
                                                      float width, float along) const {
  const engine::Vec3 centre = route_.at(along).centre;
  const engine::Vec3 roadForward = route_.forwardAt(along), roadRight = rightOf(roadForward);
  const float flat = std::hypot(forward.x, forward.z);
  // A forward that points straight up or down has no heading, so the road's is used.
  const engine::Vec3 f = flat > 1e-5f ? engine::Vec3{forward.x / flat, 0, forward.z / flat} : roadForward;
  const engine::Vec3 r = rightOf(f);
  Footprint out{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
  for (const float a : {-length / 2, length / 2}) {
    for (const float b : {-width / 2, width / 2}) {
      const float dx = middle.x + f.x * a + r.x * b - centre.x, dz = middle.z + f.z * a + r.z * b - centre.z;
      const float on = along + dx * roadForward.x + dz * roadForward.z;
      const float across = dx * roadRight.x + dz * roadRight.z;
      out.alongFrom = std::min(out.alongFrom, on);
      out.alongTo = std::max(out.alongTo, on);
      out.rightFrom = std::min(out.rightFrom, across);
      out.rightTo = std::max(out.rightTo, across);
    }
  }
  return out;
}

bool TrafficPlanner::intoLane(const Vehicle& v, const Footprint& bus) const {
  const float width = route_.at(v.along).width;
  const float middle = static_cast<float>(v.way) * laneOffset(width, v.width);
  const float from = middle - v.width / 2 - kBusRoom, to = middle + v.width / 2 + kBusRoom;
  return bus.rightTo > from && bus.rightFrom < to;
}

float TrafficPlanner::bendSpeed(float along, int way, float ahead) const {
  // The sharpest turning of the road over the stretch ahead, 10 m at a time.
  float fastest = std::numeric_limits<float>::max();
  for (float d = 0; d < ahead; d += 10) {
    const float a = along + static_cast<float>(way) * d, b = a + static_cast<float>(way) * 10;
    const engine::Vec3 fa = route_.forwardAt(std::min(a, b)), fb = route_.forwardAt(std::max(a, b));
    const float turn = std::acos(std::clamp(fa.x * fb.x + fa.z * fb.z, -1.0f, 1.0f));
    if (turn < 1e-3f) continue;
    const float radius = 10 / turn;
    // The bend's speed, reached from here by braking gently.
    const float at = std::sqrt(kBendGrip * radius);
    // A turn of 0.5 rad in 10 m is a 20 m radius, about 6.3 m/s; met 10 m ahead, it allows about
    // 9.5 m/s here.
    fastest = std::min(fastest, std::sqrt(at * at + 2 * kComfortBraking * d));
  }
  return fastest;
}

TrafficPlanner::Plan TrafficPlanner::plan(const Vehicle& v, float speed, const std::vector<Vehicle>& others,
                                          const Footprint* bus, const std::vector<Hold>& holds) const {
  const float way = static_cast<float>(v.way);
  const float nose = v.along + way * v.length / 2;
  float gap = kLookAhead;
  const auto nearer = [&](float place) {
    const float d = (place - nose) * way;
    // A place up to 1 m behind the nose still counts, as a gap of 0, so a slight overrun stops the
    // vehicle instead of freeing it.
    if (d > -1.0f) gap = std::min(gap, std::max(d, 0.0f));
  };
  for (const Vehicle& o : others) {
    if (&o == &v || o.way != v.way) continue;
    // A vehicle exactly level with this one is skipped too, so two at the same place do not hold
    // each other.
    if ((o.along - v.along) * way <= 0) continue;
    nearer(o.along - way * o.length / 2);
  }
  if (bus && intoLane(v, *bus)) {
    // Its near end, seen from this vehicle; none when the vehicle is already alongside or past it.
    const float near = v.way > 0 ? bus->alongFrom : bus->alongTo;
    if ((near - v.along) * way > 0) nearer(near);
  }
  for (const Hold& h : holds) {
    if (h.way == 0 || h.way == v.way) nearer(h.at);
  }
  float target = std::min(v.cruise, stoppingSpeed(gap));
  target =
      std::min(target, bendSpeed(v.along, v.way, std::max(20.0f, speed * speed / (2 * kComfortBraking))));
  // Far enough ahead that the heading turns smoothly at speed, near enough to keep to the lane in bends.
  const float ahead = std::clamp(2.5f + speed * 0.45f, 4.0f, 10.0f);
  const float aimAt = std::clamp(v.along + way * (v.length / 2 + ahead), 0.0f, route_.length());
  return {lanePoint(aimAt, v.way, v.width), std::max(target, 0.0f), gap};
}

// Whole segments that overlap the stretch are searched, ignoring height, so the result can lie a
// little outside it. With none in reach it gives `from`, held to the road, and a `right` of 0.
float TrafficPlanner::alongNear(engine::Vec3 place, float from, float to, float* right) const {
  const auto& road = route_.road;
  float best = std::numeric_limits<float>::max(), bestAlong = std::clamp(from, 0.0f, route_.length()),
        bestRight = 0;
  for (std::size_t i = 0; i + 1 < road.size(); ++i) {
    if (road[i + 1].distance < from || road[i].distance > to) continue;
    const engine::Vec3 a = road[i].centre, b = road[i + 1].centre;
    const float ex = b.x - a.x, ez = b.z - a.z, lengthSquared = ex * ex + ez * ez;
    const float t =
        lengthSquared > 0
            ? std::clamp(((place.x - a.x) * ex + (place.z - a.z) * ez) / lengthSquared, 0.0f, 1.0f)
            : 0.0f;
    const float px = a.x + ex * t, pz = a.z + ez * t;
    const float d = (place.x - px) * (place.x - px) + (place.z - pz) * (place.z - pz);
    if (d < best) {
      best = d;
      bestAlong = road[i].distance + (road[i + 1].distance - road[i].distance) * t;
      const float length = std::sqrt(lengthSquared);
      bestRight = length > 0 ? ((place.x - px) * ez - (place.z - pz) * ex) / length : 0;
    }
  }
  if (right) *right = bestRight;
  return bestAlong;
}

}  // namespace game
