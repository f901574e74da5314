// The land's meshes as the window builds them from a route, before any GPU: the terrain's squares
// cover the field once at every step, whatever its size; the land past the edge meets the field's edge
// and runs on to the haze; the road's texture spans each road's own width, its triangles grouped by
// surface; the water lies along each river at its height; the shade reads grass, rock, hollows, sand,
// snow and verges; each road's surface stands out from the land it runs through.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/glm.hpp>
#include <limits>
#include <ostream>
#include <string>

#include "tests/support/RouteFixture.h"
#include "window/rendering/LandMesh.h"
#include "window/rendering/TextureBuilder.h"

namespace window {
namespace {

glm::vec3 position(const LandMesh& mesh, std::uint32_t index) {
  const LandVertex& v = mesh.vertices.at(index);
  return {v.x, v.y, v.z};
}

// The flat area (on x and z) of the triangles of a range that face up; skirts hang straight down and
// count nothing.
double flatArea(const LandMesh& mesh, std::uint32_t first, std::uint32_t count) {
  double area = 0;
  for (std::uint32_t i = first; i + 2 < first + count; i += 3) {
    const glm::vec3 a = position(mesh, mesh.indices[i]), b = position(mesh, mesh.indices[i + 1]),
                    c = position(mesh, mesh.indices[i + 2]);
    area += std::abs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) / 2;
  }
  return area;
}

engine::Route fieldOnly(int columns, int rows) {
  engine::Route route;
  route.terrain.cell = 4;
  route.terrain.origin = {-10, 0, 20};
  route.terrain.columns = columns;
  route.terrain.rows = rows;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c)
      route.terrain.heights.push_back(std::sin(static_cast<float>(c) * 0.3f) * 5 +
                                      static_cast<float>(r) * 0.1f);
  }
  return route;
}

struct FieldSize {
  int columns, rows;
};
void PrintTo(const FieldSize& f, std::ostream* os) {
  *os << f.columns << "x" << f.rows;
}

class TerrainCoverTest : public ::testing::TestWithParam<FieldSize> {};

// Each step's triangles lie on the field's samples and cover the field exactly: no hole where a
// square's side is not a multiple of the step, none laid twice.
TEST_P(TerrainCoverTest, EveryStepCoversTheFieldOnce) {
  const FieldSize size = GetParam();
  const engine::Route route = fieldOnly(size.columns, size.rows);
  const LandMesh mesh = buildLandMesh(route);
  const double field = (size.columns - 1) * 4.0 * (size.rows - 1) * 4.0;
  for (std::size_t s = 0; s < kTerrainSteps.size(); ++s) {
    double area = 0;
    for (const TerrainChunk& chunk : mesh.chunks)
      area += flatArea(mesh, chunk.steps[s].first, chunk.steps[s].count);
    EXPECT_NEAR(area, field, field * 1e-5) << "step " << kTerrainSteps[s];
  }
  for (const TerrainChunk& chunk : mesh.chunks) {
    for (std::uint32_t i = chunk.steps[0].first; i < chunk.steps[0].first + chunk.steps[0].count; ++i) {
      const glm::vec3 p = position(mesh, mesh.indices[i]);
      EXPECT_TRUE(p.x >= chunk.low.x - 1e-3f && p.x <= chunk.high.x + 1e-3f && p.y >= chunk.low.y - 1e-3f &&
                  p.y <= chunk.high.y + 1e-3f && p.z >= chunk.low.z - 1e-3f && p.z <= chunk.high.z + 1e-3f)
          << "a vertex outside its square's box, which would be culled while in view";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerrainCoverTest,
                         ::testing::Values(FieldSize{2, 2}, FieldSize{33, 33}, FieldSize{70, 34},
                                           FieldSize{35, 100}));

TEST(LandMeshTest, TheLandPastTheEdgeStartsAtTheEdgeAndRunsOnToTheHaze) {
  const engine::Route route = testsupport::routeFixture();
  const engine::HeightField& field = route.terrain;
  const LandMesh mesh = buildLandMesh(route);
  ASSERT_GT(mesh.horizon.count, 0u);
  const float x0 = field.origin.x, z0 = field.origin.z;
  const float x1 = x0 + static_cast<float>(field.columns - 1) * field.cell;
  const float z1 = z0 + static_cast<float>(field.rows - 1) * field.cell;
  float reachX = 0, reachZ = 0;
  std::size_t inside = 0;
  for (std::uint32_t i = mesh.horizon.first; i < mesh.horizon.first + mesh.horizon.count; ++i) {
    const glm::vec3 p = position(mesh, mesh.indices[i]);
    const float outX = std::max(x0 - p.x, p.x - x1), outZ = std::max(z0 - p.z, p.z - z1);
    reachX = std::max(reachX, outX);
    reachZ = std::max(reachZ, outZ);
    if (outX <= 1e-3f && outZ <= 1e-3f) {
      ++inside;
      // On the field's edge, at the field's height there.
      EXPECT_NEAR(p.y, field.heightAt(p.x, p.z), 1e-3f) << p.x << ", " << p.z;
    }
  }
  EXPECT_GT(inside, 0u);
  EXPECT_GE(reachX, kHorizonReach - 1);
  EXPECT_GE(reachZ, kHorizonReach - 1);
  // Every side: there is land beyond each edge's middle.
  auto covered = [&](float x, float z) {
    for (std::uint32_t i = mesh.horizon.first; i + 2 < mesh.horizon.first + mesh.horizon.count; i += 3) {
      const glm::vec3 a = position(mesh, mesh.indices[i]), b = position(mesh, mesh.indices[i + 1]),
                      c = position(mesh, mesh.indices[i + 2]);
      const float d1 = (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x);
      const float d2 = (c.x - b.x) * (z - b.z) - (c.z - b.z) * (x - b.x);
      const float d3 = (a.x - c.x) * (z - c.z) - (a.z - c.z) * (x - c.x);
      if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
    }
    return false;
  };
  const float mx = (x0 + x1) / 2, mz = (z0 + z1) / 2;
  for (const glm::vec2 p :
       {glm::vec2(mx, z0 - 500), glm::vec2(mx, z1 + 500), glm::vec2(x0 - 500, mz), glm::vec2(x1 + 500, mz),
        glm::vec2(x0 - 500, z0 - 500), glm::vec2(x1 + 500, z1 + 500)}) {
    EXPECT_TRUE(covered(p.x, p.y)) << "no land at " << p.x << ", " << p.y;
  }
}

TEST(LandMeshTest, TheRoadsTextureSpansEachRoadsOwnWidthAndItsTrianglesGoBySurface) {
  const engine::Route route = testsupport::routeFixture();
  const LandMesh mesh = buildLandMesh(route);
  std::size_t triangles = 0;
  for (std::size_t s = 0; s < kRoadSurfaces; ++s) {
    EXPECT_GT(mesh.road[s].count, 0u) << "surface " << s;
    for (std::uint32_t i = mesh.road[s].first; i < mesh.road[s].first + mesh.road[s].count; ++i) {
      const LandVertex& v = mesh.vertices[mesh.indices[i]];
      // The fixture's road has corners only at its kerbs (its side street is narrower than the road).
      EXPECT_TRUE(std::abs(v.u) < 1e-3f || std::abs(v.u - kRoadRepeat) < 1e-3f) << v.u;
    }
    triangles += mesh.road[s].count / 3;
  }
  EXPECT_EQ(triangles, route.mesh.indices.size() / 3);
  // The pieces of each surface make up its run, one after another, each inside its box.
  std::array<std::uint32_t, kRoadSurfaces> at{};
  for (std::size_t s = 0; s < kRoadSurfaces; ++s) at[s] = mesh.road[s].first;
  std::size_t coarse = 0;
  for (const RoadPiece& piece : mesh.roadPieces) {
    ASSERT_LT(piece.surface, kRoadSurfaces);
    if (piece.coarse) {
      ++coarse;
    } else {
      EXPECT_EQ(piece.range.first, at[piece.surface]);
      at[piece.surface] += piece.range.count;
    }
    for (std::uint32_t i = piece.range.first; i < piece.range.first + piece.range.count; ++i) {
      const glm::vec3 p = position(mesh, mesh.indices[i]);
      EXPECT_TRUE(glm::all(glm::greaterThanEqual(p, piece.low)) &&
                  glm::all(glm::lessThanEqual(p, piece.high)));
    }
  }
  for (std::size_t s = 0; s < kRoadSurfaces; ++s) EXPECT_EQ(at[s], mesh.road[s].first + mesh.road[s].count);
  EXPECT_GT(coarse, 0u) << "no stand-in for the road far off";
  // Each triangle drawn with the texture of the surface its stretch has.
  for (std::size_t s = 0; s < kRoadSurfaces; ++s) {
    for (std::uint32_t i = mesh.road[s].first; i < mesh.road[s].first + mesh.road[s].count; i += 3) {
      const LandVertex& v = mesh.vertices[mesh.indices[i]];
      const float along = v.v;
      const engine::RoadPoint p = route.at(along + 0.5f);
      if (std::hypot(v.x - p.centre.x, v.z - p.centre.z) > p.width) continue;  // the side street
      EXPECT_EQ(static_cast<std::size_t>(p.surface), s) << "at " << along;
    }
  }
}

TEST(LandMeshTest, EachRiversWaterLiesAlongItsLineAtItsHeight) {
  const engine::Route route = testsupport::routeFixture();
  const LandMesh mesh = buildLandMesh(route);
  for (const engine::River& river : route.rivers) {
    bool under = false;
    for (std::uint32_t i = mesh.water.first; i + 2 < mesh.water.first + mesh.water.count; i += 3) {
      const glm::vec3 a = position(mesh, mesh.indices[i]), b = position(mesh, mesh.indices[i + 1]),
                      c = position(mesh, mesh.indices[i + 2]);
      if (std::abs(a.y - river.water) > 1e-3f) continue;
      EXPECT_NEAR(b.y, river.water, 1e-3f);
      EXPECT_NEAR(c.y, river.water, 1e-3f);
      // The river's centre where it meets the road is under one of its triangles.
      const glm::vec2 q{river.centre.x, river.centre.z};
      auto side = [&](glm::vec3 p0, glm::vec3 p1) {
        return (p1.x - p0.x) * (q.y - p0.z) - (p1.z - p0.z) * (q.x - p0.x);
      };
      const float d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
      under = under || (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
    }
    EXPECT_TRUE(under) << "no water at the river " << river.at << " m along";
  }
}

struct ShadeCase {
  const char* name;
  bool snow;
  GroundSample sample;
  glm::vec3 near;  // the colour it should be near
  float within;
};
void PrintTo(const ShadeCase& c, std::ostream* os) {
  *os << c.name;
}

class TerrainShadeTest : public ::testing::TestWithParam<ShadeCase> {};

TEST_P(TerrainShadeTest, ReadsAsItsGround) {
  const ShadeCase& c = GetParam();
  const glm::vec3 shade = terrainShade(c.snow, c.sample);
  EXPECT_LT(glm::length(shade - c.near), c.within) << shade.r << " " << shade.g << " " << shade.b << " for "
                                                   << c.near.r << " " << c.near.g << " " << c.near.b;
}

GroundSample sample(float upright, float hollow = 0, float aboveWater = 1e9f, float beyondKerb = 1e9f,
                    engine::RoadSurface road = engine::RoadSurface::Asphalt) {
  GroundSample g;
  g.upright = upright;
  g.hollow = hollow;
  g.aboveWater = aboveWater;
  g.beyondKerb = beyondKerb;
  g.road = road;
  return g;
}

const glm::vec3 kGreen{0.46f, 0.68f, 0.24f}, kRock{0.57f, 0.54f, 0.5f}, kSnow{0.93f, 0.95f, 0.98f},
    kDarkRock{0.43f, 0.42f, 0.42f};

INSTANTIATE_TEST_SUITE_P(
    Looks, TerrainShadeTest,
    ::testing::Values(
        ShadeCase{"FlatGrass", false, sample(1), kGreen, 0.08f},
        ShadeCase{"SteepGrassIsRock", false, sample(0.55f), kRock, 0.08f},
        ShadeCase{"GentleSlopeStaysGrass", false, sample(0.9f), kGreen, 0.08f},
        ShadeCase{"HollowIsDarkGreen", false, sample(1, 3), {0.27f, 0.5f, 0.18f}, 0.08f},
        ShadeCase{"CrestIsDrierGreen", false, sample(1, -3), {0.54f, 0.7f, 0.28f}, 0.08f},
        ShadeCase{"SandAtTheWater", false, sample(1, 0, 0.2f), {0.72f, 0.65f, 0.47f}, 0.05f},
        ShadeCase{"GravelVergeByAsphalt", false, sample(1, 0, 1e9f, 0.3f), {0.61f, 0.6f, 0.5f}, 0.06f},
        ShadeCase{"EarthVergeByDirt",
                  false,
                  sample(1, 0, 1e9f, 0.3f, engine::RoadSurface::Dirt),
                  {0.54f, 0.5f, 0.32f},
                  0.06f},
        ShadeCase{"GrassPastTheVerge", false, sample(1, 0, 1e9f, 4.0f), kGreen, 0.08f},
        ShadeCase{"FlatSnow", true, sample(1), kSnow, 0.06f},
        ShadeCase{"SteepSnowIsRock", true, sample(0.55f), kDarkRock, 0.08f},
        ShadeCase{"SnowHollowIsBlue", true, sample(1, 3), {0.8f, 0.86f, 0.95f}, 0.06f},
        ShadeCase{"SnowBankBySnowRoad",
                  true,
                  sample(1, 0, 1e9f, 0.3f, engine::RoadSurface::Snow),
                  {0.95f, 0.96f, 0.99f},
                  0.04f}));

// The road reads against the land either side from the driver's seat: the mean colour of each surface's
// lanes (kerb to kerb, the shoulders left out) lies well away from the open land of the levels it runs
// through. Packed snow white on the white snow land was a road nobody could follow.
TEST(RoadTextureTest, EachSurfaceStandsOutFromTheLandItRunsThrough) {
  const struct {
    const char* texture;
    bool snow;
  } cases[] = {{"road_asphalt", false}, {"road_gravel", false}, {"road_dirt", false},
               {"road_asphalt", true},  {"road_gravel", true},  {"road_snow", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.texture) + (c.snow ? " in the snow" : " in the grass"));
    TextureData t;
    ASSERT_TRUE(buildTexture(c.texture, t, engine::BusTable{}));
    glm::dvec3 sum{0};
    int count = 0;
    for (int y = 0; y < t.height; ++y) {
      for (int x = t.width / 8; x < t.width - t.width / 8; ++x) {
        const std::uint8_t* p = &t.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) +
                                         static_cast<std::size_t>(x)) *
                                        4];
        sum += glm::dvec3(p[0], p[1], p[2]) / 255.0;
        ++count;
      }
    }
    const glm::vec3 lanes = glm::vec3(sum / static_cast<double>(count));
    const glm::vec3 land = terrainShade(c.snow, sample(1));
    EXPECT_GT(glm::length(lanes - land), 0.25f) << "lanes " << lanes.r << " " << lanes.g << " " << lanes.b
                                                << ", land " << land.r << " " << land.g << " " << land.b;
  }
}

}  // namespace
}  // namespace window
