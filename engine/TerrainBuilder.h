#pragma once

#include "engine/Route.h"

namespace engine {

// How the road is laid into the land: the ground sits a little below the road's own surface across the
// road, its shoulders and a verge either side (so the road's mesh is what wheels meet and no ground
// shows through it), then banks cut or fill from there to the natural ground.
inline constexpr float kRoadSink = 0.1f;    // metres the ground lies under the road's surface
inline constexpr float kVerge = 1.5f;       // metres of level ground past the shoulder, at least a cell
inline constexpr float kBankLeast = 10.0f;  // metres across a bank, for a small cut or fill
inline constexpr float kBankMost = 25.0f;   // and for a deep one

// The grid a route's height field lies on: over the bounding box of its roads and `margin` beyond,
// `cell` apart; its heights left empty.
HeightField terrainGrid(const Route& route);

// The land before any road is laid in: the hills, and the rivers carved.
HeightField naturalTerrain(const Route& route);

// The height field of a route whose samples' distances are filled in: seeded hills (the same data
// gives the same heights on every platform, to the bit) spanning about `relief` over `scale`, their
// level following the road's nearby, gentler by the road; the road and side roads laid in (cut and
// fill); each river carved along its line to its bed, under a bridge's gap too.
HeightField buildTerrain(const Route& route);

}  // namespace engine
