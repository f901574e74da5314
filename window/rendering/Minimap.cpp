#include "window/rendering/Minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/Route.h"
#include "engine/RouteLookup.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"

namespace window {

namespace {

// Screen pixels a line's points keep apart at least: a road sampled every metre or two needs no more
// on a map a few hundred metres across, and the drawing stays a few hundred pieces.
constexpr float kMinStep = 2.5f;

// Where places of the level fall on the map: turned so the centre's forward is up, scaled.
struct Projection {
  engine::Vec3 centre;
  float fx = 0, fz = 1;  // the level's forward, unit
  float scale = 1;       // pixels per metre
  MapPoint middle;

  MapPoint operator()(engine::Vec3 p) const {
    const float dx = p.x - centre.x, dz = p.z - centre.z;
    const float along = dx * fx + dz * fz;
    const float side = dx * fz - dz * fx;  // right of the forward
    return {middle.x + side * scale, middle.y - along * scale};
  }
};

MapPoint lerp(MapPoint a, MapPoint b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The part [t0, t1] of the segment a-b inside the circle round `c`; false when none of it is.
bool clip(MapPoint a, MapPoint b, MapPoint c, float radius, float& t0, float& t1) {
  const float dx = b.x - a.x, dy = b.y - a.y, ox = a.x - c.x, oy = a.y - c.y;
  const float qa = dx * dx + dy * dy, qb = 2 * (ox * dx + oy * dy), qc = ox * ox + oy * oy - radius * radius;
  if (qa <= 0) {
    t0 = 0;
    t1 = 1;
    return qc <= 0;
  }
  const float disc = qb * qb - 4 * qa * qc;
  if (disc <= 0) return false;
  const float root = std::sqrt(disc);
  t0 = std::max((-qb - root) / (2 * qa), 0.0f);
  t1 = std::min((-qb + root) / (2 * qa), 1.0f);
  return t0 < t1;
}

// Lines through points on the map, cut where they leave the circle: each piece inside it a line.
class Lines {
 public:
  Lines(std::vector<std::vector<MapPoint>>& out, MapPoint middle, float radius)
      : out_(out), middle_(middle), radius_(radius) {}

  void add(MapPoint p) {
    if (!started_) {
      last_ = p;
      started_ = true;
      return;
    }
    float t0 = 0, t1 = 0;
    // Most of a long road lies off the map: both ends beyond one side of the disc's square miss it.
    const bool off = (last_.x < middle_.x - radius_ && p.x < middle_.x - radius_) ||
                     (last_.x > middle_.x + radius_ && p.x > middle_.x + radius_) ||
                     (last_.y < middle_.y - radius_ && p.y < middle_.y - radius_) ||
                     (last_.y > middle_.y + radius_ && p.y > middle_.y + radius_);
    if (off || !clip(last_, p, middle_, radius_, t0, t1)) {
      open_ = false;
    } else {
      const MapPoint from = lerp(last_, p, t0), to = lerp(last_, p, t1);
      if (!open_ || t0 > 0) out_.push_back({from});
      out_.back().push_back(to);
      open_ = t1 >= 1;
    }
    last_ = p;
  }
  // The next point starts a line of its own.
  void lift() {
    started_ = false;
    open_ = false;
  }

 private:
  std::vector<std::vector<MapPoint>>& out_;
  MapPoint middle_;
  float radius_;
  MapPoint last_;
  bool started_ = false;
  bool open_ = false;
};

// Points of a line through `lines`, leaving out those closer than kMinStep to the last one kept (the
// last point always goes in).
class Thinned {
 public:
  explicit Thinned(Lines& lines) : lines_(lines) { lines_.lift(); }
  void add(MapPoint p, bool last = false) {
    const float dx = p.x - kept_.x, dy = p.y - kept_.y;
    if (started_ && !last && dx * dx + dy * dy < kMinStep * kMinStep) return;
    lines_.add(p);
    kept_ = p;
    started_ = true;
  }

 private:
  Lines& lines_;
  MapPoint kept_;
  bool started_ = false;
};

void draw(const std::vector<engine::RoadPoint>& road, const Projection& at, Lines& lines) {
  Thinned thinned(lines);
  for (std::size_t i = 0; i < road.size(); ++i) thinned.add(at(road[i].centre), i + 1 == road.size());
}

// The main road from `a` to `b` metres along it.
void drawStretch(const engine::Route& route, float a, float b, const Projection& at, Lines& lines) {
  const auto& road = route.road;
  const auto first = std::upper_bound(road.begin(), road.end(), a,
                                      [](float d, const engine::RoadPoint& p) { return d < p.distance; });
  const auto last = std::lower_bound(first, road.end(), b,
                                     [](const engine::RoadPoint& p, float d) { return p.distance < d; });
  Thinned thinned(lines);
  thinned.add(at(route.at(a).centre));
  for (auto it = first; it != last; ++it) thinned.add(at(it->centre));
  thinned.add(at(route.at(b).centre), true);
}

}  // namespace

MinimapPlan Minimap::plan(const engine::Route* route, engine::Vec3 centre, engine::Vec3 forward,
                          const std::optional<engine::Vec3>& target, float metres, const ScreenRect& rect) {
  MinimapPlan out;
  const float side = std::min(rect.width, rect.height);
  out.middle = {rect.x + rect.width / 2, rect.y + rect.height / 2};
  out.radius = side / 2;
  Projection at;
  at.centre = centre;
  const float level = std::hypot(forward.x, forward.z);
  if (level > 1e-4f) {
    at.fx = forward.x / level;
    at.fz = forward.z / level;
  }
  at.scale = metres > 0 ? side / metres : 1;
  at.middle = out.middle;
  // The lines stop short of the rim by their own half width, so their round ends stay on the disc.
  out.roadPx = std::max(side * 0.035f, 2.0f);
  if (route && !route->road.empty()) out.roadPx = std::max(out.roadPx, route->road.front().width * at.scale);
  const float inside = std::max(out.radius - out.roadPx, 0.0f);

  if (route && !route->road.empty()) {
    const std::vector<engine::RoadPoint>& road = route->road;
    // The main road in three stretches: before the way, the way (between the centre and the target,
    // whichever lies first along it), after it.
    float from = route->distanceOf(centre), to = from;
    if (target) {
      to = route->distanceOf(*target);
      if (to < from) std::swap(from, to);
    }
    auto piece = [&](float a, float b, std::vector<std::vector<MapPoint>>& into) {
      if (b <= a) return;
      Lines lines(into, out.middle, inside);
      drawStretch(*route, a, b, at, lines);
    };
    piece(road.front().distance, from, out.road);
    if (target) piece(from, to, out.way);
    piece(to, road.back().distance, out.road);
    if (!target) piece(from, to, out.road);
    Lines lines(out.sideRoads, out.middle, inside);
    for (const auto& sideRoad : route->sideRoads) draw(sideRoad, at, lines);
  }

  if (target) {
    out.hasTarget = true;
    out.target = at(*target);
    // Its dot stays whole on the disc.
    const float reach = out.radius * 0.86f;
    const float dx = out.target.x - out.middle.x, dy = out.target.y - out.middle.y;
    const float off = std::hypot(dx, dy);
    if (off > reach) {
      out.targetOnRim = true;
      out.target = {out.middle.x + dx / off * reach, out.middle.y + dy / off * reach};
    }
  }
  return out;
}

MinimapPlan Minimap::of(engine::SceneManager& scenes, const PlacedUi& placed) {
  const engine::UiMinimap& map = placed.ui->minimap;
  engine::SceneObject* centre = map.centre.empty() ? nullptr : scenes.findObject(map.centre);
  if (!centre) {
    MinimapPlan empty = plan(nullptr, {}, {0, 0, 1}, std::nullopt, map.metres, placed.rect);
    empty.hasCentre = false;
    return empty;
  }
  std::optional<engine::Vec3> target;
  if (!map.target.empty()) {
    if (const engine::SceneObject* t = scenes.findObject(map.target)) target = t->worldPosition();
  }
  const engine::Vec3 forward = centre->worldRotation().rotate({0, 0, 1});
  const engine::SceneObject* road = engine::activeRouteObject(scenes);
  return plan(road ? &*road->route : nullptr, centre->worldPosition(), forward, target, map.metres,
              placed.rect);
}

}  // namespace window
