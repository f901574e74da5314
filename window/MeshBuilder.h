#pragma once

#include <cstdint>
#include <vector>

#include "engine/Shape.h"

namespace window {

// One corner of a triangle. `paint` says whether the object's colour shows here (1) or the vertex's
// own (0): a road's markings stay white whatever colour the road has.
struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float r, g, b, paint;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
};

// The triangles of a visual at its size, centred on the object, in the engine's axes (y up, z
// forward). Low-poly on purpose: round shapes have few sides, shaded smooth around and flat along.
MeshData buildMesh(const engine::Visual& visual);

}  // namespace window
