#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/NameTable.h"
#include "engine/Math.h"

namespace engine {

// What a stretch of road is made of: how it looks and how rough it rides.
enum class RoadSurface { Asphalt, Gravel, Dirt, Snow };

inline constexpr base::NameTable<RoadSurface, 4> kRoadSurfaceNames{{{
    {RoadSurface::Asphalt, "asphalt"},
    {RoadSurface::Gravel, "gravel"},
    {RoadSurface::Dirt, "dirt"},
    {RoadSurface::Snow, "snow"},
}}};

// The hour a level is played at: where the sun stands, the sky's and the haze's colours, and whether
// lamps and headlights are lit.
enum class TimeOfDay { Morning, Noon, Evening };

inline constexpr base::NameTable<TimeOfDay, 3> kTimeOfDayNames{{{
    {TimeOfDay::Morning, "morning"},
    {TimeOfDay::Noon, "noon"},
    {TimeOfDay::Evening, "evening"},
}}};

// One sample of a road's centreline, in the coordinates of the level (a route's object and the
// objects above it stand at the origin, unturned). The samples lie a few metres apart, close enough
// that straight lines between them are the road.
struct RoadPoint {
  Vec3 centre;
  float width = 8.0f;  // metres, kerb to kerb
  // Degrees the road leans across: positive lowers its right-hand side (seen driving on), as a bend
  // to the right is banked.
  float bank = 0.0f;
  RoadSurface surface = RoadSurface::Asphalt;
  float distance = 0.0f;  // metres along the road from its first sample; filled in at load
};

// A river crossing the level in a straight line through the road at `at` metres along it, square to
// the road there. Under a bridge it runs in a gorge and the road has a gap the bridge's planks span;
// at a ford the road dips through it.
struct River {
  float at = 0.0f;
  float width = 20.0f;  // metres of water surface across
  float bed = -6.0f;    // height of the river bed
  float water = -4.5f;  // height of the water surface
  bool bridge = false;
  // The stretch of road (metres along it) that has no road surface: the bridge's span. Equal for a
  // ford.
  float gapFrom = 0.0f, gapTo = 0.0f;
  // Filled in at load: where the river meets the road, and its direction (horizontal, unit length).
  Vec3 centre;
  Vec3 direction{1, 0, 0};
};

// How the land away from the road is shaped and coloured.
struct TerrainSettings {
  std::uint32_t seed = 1;
  float relief = 10.0f;        // metres from the lowest to the highest of the hills' noise
  float scale = 300.0f;        // metres across a typical hill
  float margin = 300.0f;       // metres the height field reaches past the road's farthest point
  float cell = 4.0f;           // metres between samples of the height field
  std::string look = "grass";  // the window's shading: "grass" (grass, rock on steep slopes) or "snow"
};

// How much traffic a level's road carries: the cars, vans, trucks and tractors that drive its lanes
// (game/route/TrafficController). None on a track off the road.
struct TrafficSettings {
  float perKm = 0.0f;      // vehicles per kilometre of road about the bus, both ways together
  float speed = 12.0f;     // m/s the road's traffic keeps to at most
  std::uint32_t seed = 1;  // where each one comes and how fast it goes follow from it alone
};

// Heights on a square grid over the level: `columns` along x, `rows` along z, row by row from the
// corner at `origin` (its y unused). What the physics collides with and the window draws.
struct HeightField {
  Vec3 origin;
  float cell = 4.0f;
  int columns = 0;
  int rows = 0;
  std::vector<float> heights;

  bool contains(float x, float z) const;
  float sample(int column, int row) const {
    return heights[static_cast<std::size_t>(row) * columns + column];
  }
  // Bilinear between the four samples round (x, z); clamped to the edge outside the grid.
  float heightAt(float x, float z) const;
  // The upward unit normal there, from the neighbouring samples.
  Vec3 normalAt(float x, float z) const;
};

// The road as triangles, its side roads included: what the physics collides with and the window draws
// (the same triangles, so what is drawn is what is driven on). Per vertex: place, upward normal,
// metres along the road and across it from the centreline (texture coordinates), and its surface.
struct RoadMesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<float> along;
  std::vector<float> across;
  std::vector<RoadSurface> surfaces;
  std::vector<std::uint32_t> indices;  // three per triangle
};

// Where the road's segments lie on the level, on a coarse grid, so that the road under a point is found
// among a few segments rather than all of them (scenery set on the ground asks thousands of times).
struct RoadIndex {
  // Metres across a cell: 16, or wider on a level so large that the grid would pass 512 cells a side.
  float cell = 16.0f;
  Vec3 origin;  // the grid's corner (y unused)
  int columns = 0;
  int rows = 0;
  // Per cell, the segments whose road (its shoulders included) may reach into it: `first` to `first +
  // count` of `segments`. A segment is the road it belongs to (-1 the main road, else the side road's
  // index) and the index of its first sample.
  struct Segment {
    int road;
    int sample;
  };
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<Segment> segments;
};

// How far the road falls per metre to the right at a bank of `degrees` (its tangent), for the few
// degrees a road is banked: in plain arithmetic, so that the land and the mesh, which lean by it, are
// the same to the bit on every platform and in the browser build, whose tangents may differ in the
// last bit.
constexpr float bankSlope(float degrees) {
  const float x = degrees * (3.14159265358979f / 180.0f), x2 = x * x;
  return x * (1.0f + x2 * (1.0f / 3 + x2 * (2.0f / 15 + x2 * (17.0f / 315 + x2 * (62.0f / 2835)))));
}

// The road's own metres on either side beyond its width (kerb to kerb): the shoulder the mesh carries.
inline constexpr float kRoadShoulder = 0.5f;

// A level's road over its land: the centreline the player follows, its side roads, the rivers and the
// terrain the road is laid into. Scene data gives it as a "route" block on one object of a level; the
// loader fills in the distances, builds the terrain and the mesh, and refuses bad data.
struct Route {
  std::vector<RoadPoint> road;
  std::vector<std::vector<RoadPoint>> sideRoads;
  std::vector<River> rivers;
  TerrainSettings terrainSettings;
  HeightField terrain;
  RoadMesh mesh;
  RoadIndex index;  // built at load with the distances (buildIndex)
  TimeOfDay timeOfDay = TimeOfDay::Noon;
  TrafficSettings traffic;

  float length() const { return road.empty() ? 0.0f : road.back().distance; }
  // The centreline at a distance along it (clamped to the road), between the samples.
  RoadPoint at(float distance) const;
  // The road's direction there: horizontal, unit length.
  Vec3 forwardAt(float distance) const;
  // The distance along the road of the centreline point nearest to `place` (measured flat, on x and
  // z); with `offset`, also how far right (positive) or left of the centreline it lies.
  float distanceOf(Vec3 place, float* offset = nullptr) const;
  // The water surface's height where a river is, at (x, z).
  std::optional<float> waterAt(float x, float z) const;
  // Whether `distance` along the road lies in a river's gap: the span a bridge's planks carry.
  bool inGap(float distance) const;
  // The road's surface height at (x, z) where the road (a side road's too, shoulders included) is
  // there, smooth (without a rough stretch's bumps); nothing off the road and over a bridge's gap.
  std::optional<float> roadHeightAt(float x, float z) const;
  // Whether (x, z) lies on the main road (outside its gaps) or on one of the side roads listed before
  // side road `side` (its shoulders included).
  bool onRoadBefore(float x, float z, std::size_t side) const;
  // What stands at (x, z) underfoot: the road's surface where it is there, else the terrain's.
  float groundAt(float x, float z) const;
  // Fills `index` from the samples (their distances filled in).
  void buildIndex();
};

}  // namespace engine
