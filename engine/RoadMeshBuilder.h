#pragma once

#include <cstddef>

#include "engine/Route.h"

namespace engine {

// How the road's mesh is cut: pieces this long along it (shorter on a rough stretch, so that its bumps
// are in the mesh) and about this wide across.
inline constexpr float kMeshStepSmooth = 1.5f;
inline constexpr float kMeshStepRough = 1.0f;
inline constexpr float kMeshAcrossRough = 1.25f;
// How far the bumps of a rough stretch rise or sink (at most), and how far apart they are.
float roughness(RoadSurface surface);
inline constexpr float kBumpSpacing = 2.0f;
// Metres a side road's surface lies under the road it joins where it runs onto it, so that the road
// joined is the one drawn and driven on there.
inline constexpr float kJoinSink = 0.03f;
// Metres over which a rough stretch's bumps grow from nothing at its ends, so stretches meet level.
inline constexpr float kBumpRamp = 2.0f;

// The triangles of a route's road and side roads (samples' distances filled in): banked by each
// sample's bank, the road's width and a shoulder either side, none over a bridge's gap; gravel, dirt
// and snow bumped a few centimetres over a metre or two, the same bumps from the same data everywhere.
// A side road's metres along are its own; where it runs onto the road or a side road before it, it lies
// just under that one.
RoadMesh buildRoadMesh(const Route& route);

// At least as many vertices as buildRoadMesh makes of `route`: what a load is bounded by before it builds.
std::size_t roadMeshVerticesAtMost(const Route& route);

// The height the mesh gives the bumps of `surface` at (along, across) metres on the road (0 on
// asphalt), before the ramp at a stretch's ends.
float bumpAt(RoadSurface surface, float along, float across);

}  // namespace engine
