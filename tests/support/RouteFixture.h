#pragma once

// A small route made by hand for the window's tests, pictures and benchmarks: a road that bends one
// way and the other while it climbs, changes surface from asphalt to gravel to a dirt track to packed
// snow, crosses a river in a gorge by a bridge (a gap in its surface) and dips through a ford, over
// hills that reach past it on every side. Its height field and road mesh are made here, simply, the
// way a level's loader lays a road into its land: the ground cut and filled to the road with verges
// and banks, the rivers carved, the road's triangles banked on its bends.

#include <string>

#include "engine/Route.h"

namespace testsupport {

struct RouteFixtureOptions {
  std::string look = "grass";
  float length = 640.0f;  // metres of road
  float margin = 160.0f;  // metres of land past the road's farthest point
  float cell = 4.0f;
};

engine::Route routeFixture(const RouteFixtureOptions& options = {});

// The fixture's bridge and ford: distances along its road.
inline constexpr float kFixtureBridgeAt = 300.0f;
inline constexpr float kFixtureFordAt = 470.0f;

}  // namespace testsupport
