#pragma once

namespace window {

// What one graphics quality level changes in the picture. The world is drawn at `renderScale` of the
// screen's pixels and scaled up under the UI; scenery whose visual asks for a higher `detail` (the
// outer rows of trees, rocks, buildings) is left out; nothing is drawn beyond `farDistance`, and the
// haze thickens so that the cut reads as distance; `shadows` lays a soft shadow under moving things:
// a blob under the bus, or from `shadowMap` texels up the sun's own shadows `shadowReach` metres
// round it (ShadowMap), onto the land, the road and everything near.
// The terrain is drawn at every sample out to `terrainFine` metres, then at every second sample to
// twice that, every fourth to four times, every eighth beyond; never finer than every
// 2^`terrainCoarsest`-th.
struct RenderQuality {
  float renderScale = 1.0f;
  float farDistance = 600.0f;
  int detail = 1;
  bool shadows = true;
  float terrainFine = 150.0f;
  int terrainCoarsest = 0;
  // The road's own triangles (its bumps) out to `roadFine` metres, a smooth strip beyond.
  float roadFine = 100.0f;
  int shadowMap = 0;  // 0: the blob
  float shadowReach = 30.0f;
  // At most `particles` of the wheels' dirt and the exhaust at once (and fewer thrown up where there
  // is less room), `snowflakes` falling round the camera in the snow, and `trackSegments` pieces of
  // the wheels' tracks before the oldest gives way.
  int particles = 480;
  int snowflakes = 800;
  int trackSegments = 1024;
};

// The settings of level `level` of `count` levels, lowest first: the lowest level is the cheapest,
// the highest the richest, and those between step evenly from one to the other, whatever the count.
RenderQuality renderQualityOf(int level, int count);

}  // namespace window
