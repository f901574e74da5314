/*
 * Turns a level's JSON route block into a checked Route and attaches it to the scene object. The
 * main road is read first, because each river is placed by a distance along it and tested against
 * its points; terrain and traffic settings follow, then the size checks and the index. A refusal
 * leaves as an exception, to which the outermost function adds the object's path where it is
 * lacking. The Route is built in a local variable and moved onto the object last, so a refused
 * block leaves the object's route as it was.
 */
#include "engine/RouteReader.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/NumberRange.h"
#include "engine/RoadMeshBuilder.h"
#include "engine/Route.h"
#include "engine/SceneDataReader.h"
#include "engine/SceneObject.h"
#include "engine/TerrainBuilder.h"

namespace engine {

using json = nlohmann::json;

namespace {

// The numbers of a route, and why a level needs no others.
constexpr NumberRange kRouteRanges[] = {
    {"position", -kWorldReach, kWorldReach, "m",
     "a point of the level, which lies within 100 km of its origin"},
    {"width", 3, 30, "m", "a farm track is 3 m wide, a dual carriageway 30"},
    {"bank", -15, 15, "degrees", "a bend is banked a few degrees; past 15 a bus slides off at a crawl"},
    {"spacing", 0.5, 6, "m",
     "flat metres from the sample before; closer they say nothing, farther a bend is drawn in corners"},
    {"seed", 0, 2147483647, "", "any whole number"},
    {"relief", 0, 300, "m", "from flat land to mountains that dwarf the road"},
    {"scale", 20, 5000, "m", "a hill a bus climbs in seconds to a range beyond the level"},
    {"margin", 50, 1500, "m", "land reaching to the horizon past the road's farthest point"},
    {"cell", 1, 16, "m", "a metre's detail to a coarse grid that still lays a road into it"},
    {"river width", 2, 200, "m", "a brook to a broad river"},
    {"perKm", 0, 30, "vehicles per km", "an empty road to a busy town street, both ways together"},
    {"speed", 3, 25, "m/s", "a tractor's crawl to a fast road's pace"},
};

// Default stream formatting keeps six significant digits, so 12.3456789 appears in a message as
// 12.3457.
std::string shown(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Reads the road samples of one road: "[x, y, z, width, bank, surface]" each, 0.5 to 6 m apart.
class RoadSamples {
 public:
  RoadSamples(LoadContext& ctx, const std::string& where) : ctx_(ctx), where_(where) {}

  // Takes its samples out of `budget`, which the caller hands on to the next road, so all roads
  // share one total: a main road of 15000 samples leaves 5000 for the side roads. The code after
  // each fail call counts on it not returning; the optional surface, for one, is dereferenced
  // straight after.
  std::vector<RoadPoint> read(const json& list, std::size_t& budget) const {
    if (!list.is_array() || list.size() < 2)
      ctx_.fail(where_,
                "expected a list of at least two road samples [x, y, z, width, bank, surface], found " +
                    base::excerptOf(list));
    if (list.size() > budget)
      ctx_.fail(where_,
                "a route's roads hold at most " + std::to_string(kMaxRoadSamples) + " samples in all");
    budget -= list.size();
    std::vector<RoadPoint> road;
    road.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      const json& sample = list[i];
      if (!sample.is_array() || sample.size() != 6)
        ctx_.fail(place(i),
                  "expected a road sample [x, y, z, width, bank, surface], found " + base::excerptOf(sample));
      RoadPoint p;
      p.centre = {number(sample, i, 0, rangeOf(kRouteRanges, "position")),
                  number(sample, i, 1, rangeOf(kRouteRanges, "position")),
                  number(sample, i, 2, rangeOf(kRouteRanges, "position"))};
      p.width = number(sample, i, 3, rangeOf(kRouteRanges, "width"));
      p.bank = number(sample, i, 4, rangeOf(kRouteRanges, "bank"));
      const json& surface = sample[5];
      std::optional<RoadSurface> parsed;
      if (surface.is_string()) parsed = kRoadSurfaceNames.parse(surface.get_ref<const std::string&>());
      if (!parsed)
        ctx_.fail(place(i) + "/5", "expected a surface: " + kRoadSurfaceNames.wordList() + ", found " +
                                       base::excerptOf(surface));
      p.surface = *parsed;
      if (i > 0) {
        const RoadPoint& before = road.back();
        const float dx = p.centre.x - before.centre.x, dz = p.centre.z - before.centre.z;
        // Spacing is judged on the flat, while the distance along the road follows the slope: a
        // step of 4 m flat that climbs 3 m is checked as 4 m and adds 5 m to the distance.
        const float step = std::sqrt(dx * dx + dz * dz);
        if (!rangeOf(kRouteRanges, "spacing").holds(step))
          ctx_.fail(place(i), "the samples of a road lie " + rangeOf(kRouteRanges, "spacing").rule() +
                                  " apart (" + std::string(rangeOf(kRouteRanges, "spacing").why) +
                                  "), found " + shown(step));
        const float dy = p.centre.y - before.centre.y;
        p.distance = before.distance + std::sqrt(step * step + dy * dy);
      }
      road.push_back(p);
    }
    return road;
  }

 private:
  std::string place(std::size_t i) const { return where_ + "/" + std::to_string(i); }
  // Checks the value as a double and only then narrows it to float, so the range is tested before
  // any rounding to float. Refusals point at the part: the width of the third sample is at
  // `where_`/2/3.
  float number(const json& sample, std::size_t i, std::size_t part, const NumberRange& rule) const {
    const json& value = sample[part];
    if (value.is_number()) {
      const double n = value.get<double>();
      if (rule.holds(n)) return static_cast<float>(n);
      ctx_.fail(place(i) + "/" + std::to_string(part), rule.refusal(n, ctx_.objectPath()));
    }
    ctx_.fail(place(i) + "/" + std::to_string(part), "expected a number, found " + base::excerptOf(value));
  }

  LoadContext& ctx_;
  // Only a reference: the string given to the constructor has to outlive this object.
  const std::string& where_;
};

// The road's flat direction at `distance`, averaged over a few metres either side so that a sample's
// corner does not turn it.
Vec3 squareTo(const Route& route, float distance) {
  const Vec3 a = route.at(distance - 2).centre, b = route.at(distance + 2).centre;
  const float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
  // Where both points fall together on the flat there is no direction to take, and the division
  // below would be by zero.
  if (length <= 0) return route.forwardAt(distance);
  return {(b.x - a.x) / length, 0, (b.z - a.z) / length};
}

// Needs the main road complete in `route`, since the crossing's limits, centre and direction all
// come from it. Fills `river` in place, and the caller passes an element of `route.rivers`, so
// nothing here may add to that list: growth could move the element away.
void readRiver(const SceneDataReader& in, Route& route, River& river) {
  LoadContext& ctx = in.ctx();
  in.allowOnly({"at", "width", "bed", "water", "bridge", "gap"});
  for (const char* key : {"at", "width", "bed", "water"}) {
    if (!in.has(key)) in.failAt(key, std::string("a river needs its \"") + key + "\"");
  }
  const float length = route.length();
  const NumberRange at{"at", 0, length, "m", "a river crosses the road somewhere along it"};
  river.at = in.number(at, 0);
  // A range's name is also the key it is read under, so the table's entry is copied and renamed;
  // the plain "width" entry there holds the limits of a road, not of a river.
  NumberRange width = rangeOf(kRouteRanges, "river width");
  width.name = "width";
  river.width = in.number(width, river.width);
  NumberRange height = rangeOf(kRouteRanges, "position");
  height.name = "bed";
  river.bed = in.number(height, river.bed);
  height.name = "water";
  river.water = in.number(height, river.water);
  if (!(river.bed < river.water))
    in.failAt("bed", "a river's bed lies below its water, found the bed at " + shown(river.bed) +
                         " m and the water at " + shown(river.water) + " m");
  river.bridge = in.read<bool>("bridge", false);
  // One comparison catches both mismatches, a bridge without a gap and a gap without a bridge;
  // `river.bridge` then tells which message fits.
  if (in.has("gap") != river.bridge)
    in.failAt(river.bridge ? "bridge" : "gap",
              river.bridge ? "a bridge needs its \"gap\", the stretch of road its planks span"
                           : "only a bridge has a \"gap\": a ford's road runs through the water");
  if (river.bridge) {
    const NumberRange gap{"gap", 0, length, "m", "the stretch of the road the bridge spans, within the road"};
    const auto ends = in.numbers<2>("gap", {0, 0}, "two distances along the road [from, to]", {&gap, &gap});
    river.gapFrom = ends[0];
    river.gapTo = ends[1];
    // The crossing may sit on either end of the gap, but the gap must have length: with the
    // crossing at 100 m, 90 to 110 and 100 to 120 pass, 110 to 90 and 100 to 100 do not.
    if (!(river.gapFrom < river.gapTo && river.gapFrom <= river.at && river.at <= river.gapTo))
      in.failAt("gap", "a bridge's gap runs forward along the road around where the river crosses it (" +
                           shown(river.at) + " m), found " + shown(river.gapFrom) + " to " +
                           shown(river.gapTo));
  } else {
    // A ford gets an empty gap at its crossing, so both ends are set for either kind of river.
    river.gapFrom = river.gapTo = river.at;
  }
  // With the road heading along +z, forward is (0, 0, 1) and the river's direction below comes out
  // as (1, 0, 0). The centre takes its place from the road but its height from the water.
  const Vec3 forward = squareTo(route, river.at);
  river.centre = route.at(river.at).centre;
  river.centre.y = river.water;
  // The river runs across the road, to its right.
  river.direction = {forward.z, 0, -forward.x};
  // The water lies in a band along the river's line: the road may meet it at its crossing only, or
  // some other stretch of it would lie under water with no bridge and no ford there.
  const float reach = river.width + 20;
  for (const RoadPoint& p : route.road) {
    // Samples near the crossing are left out by their distance along the road, as the road has to
    // enter the band there: for a river 10 m wide, those within 30 m either way.
    if (std::abs(p.distance - river.at) <= reach) continue;
    // Projecting onto the road's direction at the crossing gives the signed distance from the
    // river's centre line, however far along the river the sample lies. For the 10 m river, a
    // sample 5 m or less from that line is refused.
    const float across =
        (p.centre.x - river.centre.x) * forward.x + (p.centre.z - river.centre.z) * forward.z;
    if (std::abs(across) <= river.width / 2)
      ctx.fail(in.where(), "the road runs into this river again " + shown(p.distance) +
                               " m along it, away from its crossing at " + shown(river.at) +
                               " m: a river crosses the road once, in a straight line");
  }
}

void readTerrain(const SceneDataReader& in, Route& route) {
  in.allowOnly({"seed", "relief", "scale", "margin", "cell", "look"});
  TerrainSettings& t = route.terrainSettings;
  t.seed = static_cast<std::uint32_t>(in.integer(rangeOf(kRouteRanges, "seed"), static_cast<int>(t.seed)));
  t.relief = in.number(rangeOf(kRouteRanges, "relief"), t.relief);
  t.scale = in.number(rangeOf(kRouteRanges, "scale"), t.scale);
  t.margin = in.number(rangeOf(kRouteRanges, "margin"), t.margin);
  t.cell = in.number(rangeOf(kRouteRanges, "cell"), t.cell);
  t.look = in.read<std::string>("look", t.look);
  if (t.look != "grass" && t.look != "snow")
    in.failAt("look", "expected \"grass\" or \"snow\", found \"" + t.look + "\"");
}

void readTraffic(const SceneDataReader& in, Route& route) {
  in.allowOnly({"perKm", "speed", "seed"});
  TrafficSettings& t = route.traffic;
  t.perKm = in.number(rangeOf(kRouteRanges, "perKm"), t.perKm);
  t.speed = in.number(rangeOf(kRouteRanges, "speed"), t.speed);
  t.seed = static_cast<std::uint32_t>(in.integer(rangeOf(kRouteRanges, "seed"), static_cast<int>(t.seed)));
}

// Refuses a route whose height field would be past the bounds.
void checkTerrainSize(const SceneDataReader& in, const Route& route) {
  const HeightField grid = terrainGrid(route);
  // Held as doubles so that the product cannot overflow an int. Both limits are needed: 4096 x
  // 4096 passes along each side but is four times the 4194304 cells allowed, while 4096 x 1024
  // just fits.
  const double columns = grid.columns, rows = grid.rows;
  if (columns > kMaxTerrainSide || rows > kMaxTerrainSide ||
      columns * rows > static_cast<double>(kMaxTerrainCells)) {
    in.ctx().fail(in.at("terrain"), "the terrain of \"" + in.ctx().objectPath() + "\" would be " +
                                        shown(columns) + " x " + shown(rows) + " cells of " +
                                        shown(grid.cell) + " m: at most " + std::to_string(kMaxTerrainSide) +
                                        " along a side and " + std::to_string(kMaxTerrainCells) +
                                        " in all; take a larger cell or a smaller margin");
  }
}

// The route's data read, checked and filled in.
void readRouteOf(const json& data, SceneObject& object, LoadContext& ctx, const std::string& where) {
  const SceneDataReader in(data, ctx, where);
  in.allowOnly({"road", "sideRoads", "rivers", "terrain", "timeOfDay", "traffic"});
  // Climbs from the object to the last one that has a parent; the topmost object has none and is
  // not looked at.
  for (const SceneObject* o = &object; o && o->parent(); o = o->parent()) {
    if (o->position() == Vec3{} && o->rotation() == Vec3{}) continue;
    const Vec3 p = o->position(), r = o->rotation();
    ctx.fail(where,
             "a route's object and the objects above it stand at the origin, unturned, so that its "
             "coordinates are the level's: \"" +
                 o->path() + "\" is at [" + shown(p.x) + ", " + shown(p.y) + ", " + shown(p.z) +
                 "] turned [" + shown(r.x) + ", " + shown(r.y) + ", " + shown(r.z) + "]");
  }
  if (!in.has("road")) in.failAt("road", "a route needs its road");
  Route route;
  std::size_t budget = kMaxRoadSamples;
  const std::string roadAt = in.at("road");
  route.road = RoadSamples(ctx, roadAt).read(*in.find("road"), budget);
  if (const json* sides = in.find("sideRoads")) {
    const std::string sidesAt = in.at("sideRoads");
    if (!sides->is_array())
      ctx.fail(sidesAt, "expected a list of side roads, found " + base::excerptOf(*sides));
    if (sides->size() > kMaxSideRoads)
      ctx.fail(sidesAt, "a route has at most " + std::to_string(kMaxSideRoads) + " side roads");
    for (std::size_t i = 0; i < sides->size(); ++i) {
      const std::string sideAt = sidesAt + "/" + std::to_string(i);
      route.sideRoads.push_back(RoadSamples(ctx, sideAt).read((*sides)[i], budget));
    }
  }
  if (const json* rivers = in.find("rivers")) {
    const std::string riversAt = in.at("rivers");
    if (!rivers->is_array())
      ctx.fail(riversAt, "expected a list of rivers, found " + base::excerptOf(*rivers));
    if (rivers->size() > kMaxRivers)
      ctx.fail(riversAt, "a route has at most " + std::to_string(kMaxRivers) + " rivers");
    for (std::size_t i = 0; i < rivers->size(); ++i) {
      const std::string riverAt = riversAt + "/" + std::to_string(i);
      // The entry is added first and filled through a reference; if reading it fails, the whole
      // local route is dropped with it.
      route.rivers.emplace_back();
      readRiver(SceneDataReader((*rivers)[i], ctx, riverAt), route, route.rivers.back());
    }
  }
  if (const json* terrain = in.find("terrain")) {
    const std::string terrainAt = in.at("terrain");
    readTerrain(SceneDataReader(*terrain, ctx, terrainAt), route);
  }
  route.timeOfDay = in.word("timeOfDay", kTimeOfDayNames, TimeOfDay::Noon);
  if (const json* traffic = in.find("traffic")) {
    const std::string trafficAt = in.at("traffic");
    readTraffic(SceneDataReader(*traffic, ctx, trafficAt), route);
  }
  // Has to come after the terrain block, whose cell size and margin shape the grid, and runs
  // without such a block too, on the default settings.
  checkTerrainSize(in, route);
  // An upper bound worked out from the route, so an oversized mesh is refused before it is built.
  if (const std::size_t vertices = roadMeshVerticesAtMost(route); vertices > kMaxRoadVertices)
    in.failAt("road", "the roads' mesh would have up to " + std::to_string(vertices) + " vertices: at most " +
                          std::to_string(kMaxRoadVertices) + "; the roads are too long or too wide");
  route.buildIndex();
  object.route = std::move(route);
}

}  // namespace

void readRoute(const json& data, SceneObject& object, LoadContext& ctx, const std::string& where) {
  // Every refusal names the route's object: a level's place in the file does not say which it is.
  try {
    readRouteOf(data, object, ctx, where);
  } catch (const SceneDataError& e) {
    const std::string path = object.path();
    // A reason that already quotes the path is rethrown unchanged, so the path is not added a
    // second time. Otherwise a new error keeps the file and place and only lengthens the reason.
    if (e.reason().find(path) != std::string::npos) throw;
    throw SceneDataError(e.file(), e.where(), e.reason() + " (route of \"" + path + "\")");
  }
}

}  // namespace engine
