#pragma once

#include <functional>

#include "engine/Route.h"

namespace testsupport {

// A level's route made in code, as the loader gives one: centreline samples 2 m apart with their
// distances along the road, rivers where they cross it, a height field from a function of x and z with
// the road laid into it, and the road's triangles on the samples (banked, none over a bridge's gap).
// Pieces follow one another from the start: straights and bends of a given radius, each climbing at
// its grade, with the width, bank and surface in force when the piece is added.
class HandRoute {
 public:
  static constexpr float kSpacing = 2.0f;
  // How far below the road its land is cut, and how far to each side beyond the kerb the cut reaches
  // flat before it meets the land.
  static constexpr float kCutBelow = 0.05f;
  static constexpr float kVerge = 1.5f;
  static constexpr float kBankWidth = 6.0f;

  // Starts at `start` heading `yaw` degrees (0 along +z, 90 along +x).
  explicit HandRoute(engine::Vec3 start = {}, float yaw = 0);

  HandRoute& width(float metres);
  HandRoute& bank(float degrees);
  HandRoute& surface(engine::RoadSurface surface);
  // `grade`: metres up per metre along, flat.
  HandRoute& straight(float metres, float grade = 0);
  // Turning right (positive degrees) or left about a centre `radius` metres to that side.
  HandRoute& bend(float radius, float degrees, float grade = 0);
  // A river square to the road at `at` metres along it; a bridge spans `gap` metres of road about it.
  HandRoute& river(float at, float width, float water, float gap);

  // The route with its terrain: `land` away from the road, in a grid of `cell` metres reaching
  // `margin` metres past the road's farthest points. No function: no terrain.
  engine::Route build(const std::function<float(float x, float z)>& land = {}, float cell = 4.0f,
                      float margin = 60.0f, const std::string& look = "grass") const;

 private:
  void add(engine::Vec3 at);

  engine::Route route_;
  engine::Vec3 at_;
  float yaw_;
  float width_ = 8.0f;
  float bank_ = 0.0f;
  engine::RoadSurface surface_ = engine::RoadSurface::Asphalt;
};

}  // namespace testsupport
