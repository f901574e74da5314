#pragma once

#include <cstdint>
#include <vector>

#include "engine/Shape.h"

namespace window {

// One corner of a triangle. `paint` says whether the object's colour shows here (1) or the vertex's
// own (0): a road's markings stay white whatever colour the road has. u, v are texture coordinates:
// metres across the face, or 0..1 over it when the texture is stretched to fit.
struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float r, g, b, paint;
  float u, v;
};

// Where the world's lit program takes a vertex's attributes, then an instance's model matrix (four
// columns) and colour.
struct LitAttribute {
  static constexpr unsigned kPos = 0, kNormal = 1, kColor = 2, kUv = 3, kModel = 4, kTint = 8, kGlow = 9;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
};

// The triangles of a visual at its size, centred on the object, in the engine's axes (y up, z
// forward). Low-poly on purpose: round shapes have few sides, shaded smooth around and flat along.
// `fitUv` stretches texture coordinates 0..1 over each upright face (and the flat ends of round shapes),
// for a picture that belongs to the face (a flag, a livery); else they are metres.
MeshData buildMesh(const engine::Visual& visual, bool fitUv = false);

}  // namespace window
