#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/Route.h"

namespace window {

// The kinds of road surface (engine::RoadSurface), one texture each.
inline constexpr std::size_t kRoadSurfaces = 4;

// A run of the land's index list: `count` indices from `first`.
struct IndexRange {
  std::uint32_t first = 0, count = 0;
};

// How finely a square of the terrain is drawn: every sample, every second, fourth or eighth.
inline constexpr std::array<int, 4> kTerrainSteps{1, 2, 4, 8};
// Samples along each side of a square of terrain drawn (and left out) as one.
inline constexpr int kChunkCells = 16;

// One square of the terrain: its triangles at each of the steps (with a skirt hanging from its edges,
// so that squares drawn at different steps meet without a crack), and the box round it.
struct TerrainChunk {
  std::array<IndexRange, kTerrainSteps.size()> steps;
  glm::vec3 low{0}, high{0};
};

// A stretch of road of one surface, drawn or left out as one: its triangles (a part of that surface's
// run) and the box round them.
// A piece is the road's own triangles (every bump in them), or a coarse stand-in for far off: two
// triangles between each pair of centreline samples, smooth, at the same places.
struct RoadPiece {
  IndexRange range;
  std::size_t surface = 0;
  glm::vec3 low{0}, high{0};
  glm::vec2 square{0};  // the corner (x, z) of its square of land
  bool coarse = false;
};

// Metres a side of the squares of land the road's triangles are gathered into pieces by.
inline constexpr float kRoadPieceSize = 64.0f;

// One corner of the land's triangles, packed small (the terrain of a long level has a few hundred
// thousand): place and texture coordinates, then the upward normal in bytes (-127 to 127 for -1 to
// 1) and the colour in bytes, `paint` saying whether the instance's tint shows (255) or the colour
// (0), as MeshVertex's.
struct LandVertex {
  float x, y, z;
  float u, v;
  std::int8_t nx, ny, nz, unused;
  std::uint8_t r, g, b, paint;
};

// Everything of a route the window draws, in one vertex and one index list built once: the terrain in
// squares, the land beyond its edge out to the haze, the rivers' water, and the road's triangles by
// surface. Vertices are the world's (MeshVertex): the terrain's and the horizon's carry their shade
// as their colour (paint 0) and metres as texture coordinates; the road's texture coordinates are
// across the road (0 at its left kerb, `repeat` metres of texture at its right) and along it in
// metres; the water's take the tint it is drawn with (paint 1).
struct LandMesh {
  std::vector<LandVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<TerrainChunk> chunks;
  IndexRange horizon;
  IndexRange water;
  std::array<IndexRange, kRoadSurfaces> road;
  std::vector<RoadPiece> roadPieces;   // each surface's run in pieces, in order
  glm::vec3 ground{0.5f, 0.6f, 0.4f};  // the look's plain colour, for the far ground under the sky
};

// Metres of road texture along the road, and spanned once across it whatever its width: the
// asphalt's dash and gap between its centre line's stripes. A shoulder past the kerb takes the
// texture's outermost texels.
inline constexpr float kRoadRepeat = 9.0f;

// How far past the height field's edge the land runs on, in metres: past any far distance a quality
// level draws.
inline constexpr float kHorizonReach = 3000.0f;

LandMesh buildLandMesh(const engine::Route& route);

// What the terrain's shade depends on at a sample.
struct GroundSample {
  float upright = 1.0f;     // the normal's y: 1 on the flat, less on a slope
  float hollow = 0.0f;      // metres below the ground round about (negative on a crest)
  float aboveWater = 1e9f;  // metres above the water of a river near by
  float beyondKerb = 1e9f;  // metres past the nearest road's edge (negative under the road)
  engine::RoadSurface road = engine::RoadSurface::Asphalt;  // what that road is made of
  float patch = 0.5f;  // 0 to 1, a slow noise over the land: meadows of lighter and darker grass
};

// The colour of the terrain there for the route's look: "grass" (rock on steep slopes, darker in
// hollows, sand at the water's edge) or "snow" (rock on steep faces); verges by the road's surface.
glm::vec3 terrainShade(bool snow, const GroundSample& sample);

}  // namespace window
