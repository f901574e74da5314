/*
 * Measures levels from their route data and prints the results as a text table or as JSON. ofScene
 * builds a mode's scene under a scratch object and calls of for each level in it. of walks the
 * road samples several times, for turning, elevation, bends and grades, and surfaces, then gathers
 * the tagged triggers as markers. table and json only format finished descriptions, so they need
 * no engine.
 */
#include "host/LevelDescription.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Route.h"
#include "engine/SceneLoader.h"
#include "engine/SceneObject.h"

namespace host {

namespace {

constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

// Distance seen from above: height is left out, so a climb does not lengthen it.
float flat(engine::Vec3 a, engine::Vec3 b) {
  return std::hypot(b.x - a.x, b.z - a.z);
}

// The radius of the circle through three places, seen from above; infinite for three in a line.
float radiusThrough(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c) {
  // The cross product is twice the triangle's area, so the circumradius, the product of the sides
  // over four areas, becomes that product over twice the cross. For (0,0), (1,1), (2,0) in x and z
  // the cross is -2 and the sides multiply to 4, giving radius 1.
  const float cross = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
  if (std::abs(cross) < 1e-6f) return std::numeric_limits<float>::infinity();
  return flat(a, b) * flat(b, c) * flat(c, a) / (2 * std::abs(cross));
}

// Lists tagged triggers below the object, parents before their children. A child that carries a
// route is skipped with its whole subtree; an untagged trigger is not listed, but its children are
// still searched.
void collectMarkers(const engine::SceneObject& object, const engine::Route& route,
                    std::vector<LevelDescription::Marker>& out) {
  for (const auto& child : object.children()) {
    if (child->route) continue;
    if (child->trigger && child->tag != "Untagged") {
      LevelDescription::Marker marker{child->name(), child->tag};
      marker.distance = route.distanceOf(child->worldPosition(), &marker.offset);
      out.push_back(marker);
    }
    collectMarkers(*child, route, out);
  }
}

std::string metres(float value) {
  return std::isfinite(value) ? fmt::format("{:.1f}", value) : "-";
}

}  // namespace

// Throws std::runtime_error unless the level has a "Route" object whose road holds at least two
// samples; the code below relies on that for front() and for the pairs it walks.
LevelDescription LevelDescription::of(const engine::SceneObject& level, const std::string& mode) {
  const engine::SceneObject* holder = level.findChild("Route");
  if (!holder || !holder->route || holder->route->road.size() < 2)
    throw std::runtime_error(
        fmt::format("the level \"{}\" has no \"Route\" object with a road", level.path()));
  const engine::Route& route = *holder->route;
  LevelDescription d;
  d.mode = mode;
  d.level = level.name();
  d.length = route.length();

  const std::vector<engine::RoadPoint>& road = route.road;
  float previous = 0;
  bool first = true;
  for (std::size_t i = 0; i + 1 < road.size(); ++i) {
    const engine::Vec3 a = road[i].centre, b = road[i + 1].centre;
    // Samples on the same spot give no heading; skipping them keeps the last real one for the next
    // comparison.
    if (flat(a, b) < 1e-4f) continue;
    const float heading = std::atan2(b.x - a.x, b.z - a.z) * kDegrees;
    // remainder takes the short way round: from 170 to -170 degrees the difference of -340 becomes
    // 20. Taking the absolute value makes left and right bends add up instead of cancelling.
    if (!first) d.turning += std::abs(std::remainder(heading - previous, 360.0f));
    previous = heading;
    first = false;
  }
  d.lowest = d.highest = road.front().centre.y;
  for (const engine::RoadPoint& p : road) {
    d.lowest = std::min(d.lowest, p.centre.y);
    d.highest = std::max(d.highest, p.centre.y);
  }
  // At each sample, through the samples about kReach before and after it: the samples are the road's
  // own points (what lies between them is a straight line), so a bend of samples on a circle measures
  // as that circle.
  for (std::size_t i = 0, before = 0, after = 0; i < road.size(); ++i) {
    while (before + 1 < i && road[before + 1].distance <= road[i].distance - kReach) ++before;
    while (after < road.size() && road[after].distance < road[i].distance + kReach) ++after;
    // Samples with less than kReach of road on either side are left out, as a shorter span would
    // measure differently. Both indices only move forward, so the whole loop stays linear in the
    // number of samples.
    if (after == road.size() || road[before].distance > road[i].distance - kReach) continue;
    const engine::Vec3 a = road[before].centre, b = road[i].centre, c = road[after].centre;
    d.tightestBend = std::min(d.tightestBend, radiusThrough(a, b, c));
    const float run = flat(a, c);
    // Percent of climb over horizontal run, up or down alike: 2 m over 40 m is 5. The run test
    // avoids dividing by almost nothing.
    if (run > 1e-3f) d.steepestGrade = std::max(d.steepestGrade, 100 * std::abs(c.y - a.y) / run);
  }

  // Each stretch between two samples is of the first one's surface, but where a bridge spans it.
  std::vector<float> lengths(engine::kRoadSurfaceNames.entries().size() + 1, 0.0f);
  for (std::size_t i = 0; i + 1 < road.size(); ++i) {
    const float from = road[i].distance, to = road[i + 1].distance;
    float spanned = 0;
    for (const engine::River& river : route.rivers) {
      // The overlap of the stretch with the bridge's gap, zero when they do not meet. A stretch
      // from 100 to 110 with a gap from 104 to 120 gives 6 m to the bridge and leaves 4 m to the
      // surface.
      if (river.bridge) spanned += std::max(0.0f, std::min(to, river.gapTo) - std::max(from, river.gapFrom));
    }
    lengths[static_cast<std::size_t>(road[i].surface)] += (to - from) - spanned;
    lengths.back() += spanned;
  }
  // Slots follow the surface enum's values, and the extra last one is the bridge. Totals of 5 cm
  // or less are dropped as too short to list.
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] <= 0.05f) continue;
    const std::string name =
        s + 1 < lengths.size()
            ? std::string(engine::kRoadSurfaceNames.word(static_cast<engine::RoadSurface>(s)))
            : "bridge";
    d.surfaces.emplace_back(name, lengths[s]);
  }

  collectMarkers(level, route, d.markers);
  // Stable, so markers at the same distance keep the order in which the tree was walked.
  std::stable_sort(d.markers.begin(), d.markers.end(),
                   [](const Marker& a, const Marker& b) { return a.distance < b.distance; });
  return d;
}

const char* LevelDescription::sceneFileOf(const std::string& mode) {
  if (mode == "city") return "HolderBus.json";
  if (mode == "snow") return "HolderBusSnow.json";
  return nullptr;
}

std::vector<LevelDescription> LevelDescription::ofScene(engine::Engine& engine, const std::string& mode) {
  const char* file = sceneFileOf(mode);
  // Tested before the path is built, because sceneFileOf returns null for any mode it does not
  // know.
  if (!file) throw std::runtime_error(fmt::format("no route mode \"{}\" (city or snow)", mode));
  engine::SceneObject scratch(engine, "");
  engine::SceneLoader(engine).build(engine.settings().assets / "scenes" / file, scratch, false);
  const engine::SceneObject* levels = scratch.findChild("Levels");
  if (!levels) throw std::runtime_error(fmt::format("scenes/{} has no \"Levels\" object", file));
  std::vector<LevelDescription> out;
  for (const auto& level : levels->children()) out.push_back(of(*level, mode));
  return out;
}

std::string LevelDescription::table(const std::vector<LevelDescription>& levels) {
  std::string out = fmt::format("{:<5} {:<7} {:>8} {:>9} {:>9} {:>8} {:>15}  {}\n", "mode", "level", "length",
                                "turning", "tightest", "steepest", "elevation", "surfaces");
  out += fmt::format("{:<5} {:<7} {:>8} {:>9} {:>9} {:>8} {:>15}  {}\n", "", "", "m", "degrees", "bend m",
                     "grade %", "m", "m");
  for (const LevelDescription& d : levels) {
    std::string surfaces;
    for (const auto& [name, length] : d.surfaces)
      surfaces += fmt::format("{}{} {:.0f}", surfaces.empty() ? "" : ", ", name, length);
    // The column widths repeat those of the two heading rows above; change them together or the
    // columns no longer line up.
    out += fmt::format("{:<5} {:<7} {:>8.1f} {:>9.0f} {:>9} {:>8.1f} {:>15}  {}\n", d.mode, d.level, d.length,
                       d.turning, metres(d.tightestBend), d.steepestGrade,
                       fmt::format("{:.1f} to {:.1f}", d.lowest, d.highest), surfaces);
  }
  out += "\nmarkers, metres along the road\n";
  for (const LevelDescription& d : levels) {
    std::string markers;
    for (const Marker& m : d.markers)
      markers += fmt::format("{}{} {:.0f}", markers.empty() ? "" : ", ", m.name, m.distance);
    out += fmt::format("{:<5} {:<7} {}\n", d.mode, d.level, markers);
  }
  return out;
}

std::string LevelDescription::json(const std::vector<LevelDescription>& levels) {
  // Rounds to two decimals, so 12.346 is written as about 12.35. An infinite bend never gets here:
  // it is written as null, since JSON has no infinity.
  const auto number = [](float v) { return std::round(v * 100) / 100; };
  nlohmann::json out = nlohmann::json::object();
  for (const LevelDescription& d : levels) {
    nlohmann::json level = {
        {"level", d.level},
        {"length", number(d.length)},
        {"turning", number(d.turning)},
        {"tightestBend", std::isfinite(d.tightestBend) ? nlohmann::json(number(d.tightestBend)) : nullptr},
        {"steepestGrade", number(d.steepestGrade)},
        {"elevation",
         {{"lowest", number(d.lowest)},
          {"highest", number(d.highest)},
          {"range", number(d.highest - d.lowest)}}},
        {"surfaces", nlohmann::json::object()},
        {"markers", nlohmann::json::array()},
    };
    for (const auto& [name, length] : d.surfaces) level["surfaces"][name] = number(length);
    for (const Marker& m : d.markers)
      level["markers"].push_back(
          {{"name", m.name}, {"tag", m.tag}, {"distance", number(m.distance)}, {"offset", number(m.offset)}});
    // The first level of a mode creates its entry, which push_back turns into an array. Levels are
    // thus grouped by mode in the order given, and an empty input prints an empty object.
    out[d.mode].push_back(level);
  }
  return out.dump(2) + "\n";
}

}  // namespace host
