// What the window makes of scene data before it reaches the GPU: solid shapes come out closed with
// outward normals and at their size, textures exist for the names scenes use, and the quality
// levels go from the cheapest picture to the richest.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/BusTable.h"
#include "window/rendering/MeshBuilder.h"
#include "window/rendering/RenderQuality.h"
#include "window/rendering/TextureBuilder.h"

namespace window {
namespace {

struct SolidCase {
  const char* name;
  engine::Visual visual;
};
void PrintTo(const SolidCase& c, std::ostream* os) {
  *os << c.name;
}

engine::Visual visual(engine::Shape shape, engine::Vec3 size, float taper = 0) {
  engine::Visual v;
  v.shape = shape;
  v.size = size;
  v.taper = taper;
  return v;
}

class SolidMeshTest : public ::testing::TestWithParam<SolidCase> {};

using Corner = std::array<long, 3>;
Corner cornerOf(const MeshVertex& v) {
  return {std::lround(v.x * 1e4), std::lround(v.y * 1e4), std::lround(v.z * 1e4)};
}

TEST_P(SolidMeshTest, IsClosedWithOutwardUnitNormalsAndHasItsSize) {
  const engine::Visual& v = GetParam().visual;
  const MeshData mesh = buildMesh(v);
  ASSERT_FALSE(mesh.indices.empty());
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  // Every edge of a solid is shared by exactly two triangles (corners matched by place: a seam
  // between differently shaded faces has a corner for each face). Triangles of no area (at a pole,
  // the middle of a lid) close no gap and are left out.
  std::map<std::pair<Corner, Corner>, int> edges;
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
    const MeshVertex* c[3];
    for (int k = 0; k < 3; ++k) {
      ASSERT_LT(mesh.indices[t + k], mesh.vertices.size());
      c[k] = &mesh.vertices[mesh.indices[t + k]];
    }
    const float ux = c[1]->x - c[0]->x, uy = c[1]->y - c[0]->y, uz = c[1]->z - c[0]->z;
    const float wx = c[2]->x - c[0]->x, wy = c[2]->y - c[0]->y, wz = c[2]->z - c[0]->z;
    const float area = std::hypot(uy * wz - uz * wy, uz * wx - ux * wz, ux * wy - uy * wx);
    if (area < 1e-7f) continue;
    for (int k = 0; k < 3; ++k) {
      const MeshVertex& p = *c[k];
      EXPECT_NEAR(std::hypot(p.nx, p.ny, p.nz), 1.0f, 1e-3f) << "triangle " << t / 3;
      // The shapes are convex: the whole mesh lies behind each corner's normal, so none faces inward.
      int ahead = 0;
      for (const MeshVertex& q : mesh.vertices) {
        const float d = p.nx * (q.x - p.x) + p.ny * (q.y - p.y) + p.nz * (q.z - p.z);
        ahead += d > 0.02f * std::max({v.size.x, v.size.y, v.size.z}) ? 1 : 0;
      }
      EXPECT_EQ(ahead, 0) << "triangle " << t / 3 << " faces inward";
      Corner a = cornerOf(p), b = cornerOf(*c[(k + 1) % 3]);
      if (b < a) std::swap(a, b);
      ++edges[{a, b}];
      const float xyz[3] = {p.x, p.y, p.z};
      for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], xyz[i]), hi[i] = std::max(hi[i], xyz[i]);
    }
  }
  int open = 0;
  for (const auto& [edge, uses] : edges) open += uses != 2 ? 1 : 0;
  EXPECT_EQ(open, 0) << "of " << edges.size() << " edges";
  const float size[3] = {v.size.x, v.size.y, v.size.z};
  for (int i = 0; i < 3; ++i) {
    // A round shape of few sides is drawn inside its circle, a little short of it across some ways.
    EXPECT_NEAR(hi[i] - lo[i], size[i], size[i] * 0.06f) << "axis " << i;
    EXPECT_NEAR(hi[i] + lo[i], 0.0f, 1e-3f) << "centred on axis " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SolidMeshTest,
    ::testing::Values(SolidCase{"Box", visual(engine::Shape::Box, {2.5f, 3.2f, 11})},
                      SolidCase{"Ramp", visual(engine::Shape::Ramp, {1.3f, 0.55f, 1.8f})},
                      SolidCase{"Cylinder", visual(engine::Shape::Cylinder, {1, 0.42f, 1})},
                      SolidCase{"HalfTapered", visual(engine::Shape::Cylinder, {2, 3, 2}, 0.5f)},
                      SolidCase{"Cone", visual(engine::Shape::Cylinder, {3, 6, 3}, 1)},
                      SolidCase{"Sphere", visual(engine::Shape::Sphere, {4, 3.6f, 4})},
                      SolidCase{"TallCapsule", visual(engine::Shape::Capsule, {0.46f, 0.68f, 0.28f})},
                      SolidCase{"SquatCapsule", visual(engine::Shape::Capsule, {2, 1, 2})}));

TEST(MeshBuilderTest, StretchedTextureCoordinatesStayOnThePictureAndMetresRepeat) {
  const engine::Visual body = visual(engine::Shape::Box, {2.5f, 2.75f, 11});
  for (const MeshVertex& p : buildMesh(body, true).vertices) {
    EXPECT_GE(p.u, -1e-4f);
    EXPECT_LE(p.u, 1 + 1e-4f);
    EXPECT_GE(p.v, -1e-4f);
    EXPECT_LE(p.v, 1 + 1e-4f);
  }
  float longest = 0;
  for (const MeshVertex& p : buildMesh(body, false).vertices) longest = std::max(longest, std::fabs(p.u));
  EXPECT_NEAR(longest, 5.5f, 1e-3f) << "along the side, metres from the middle";
}

TEST(MeshBuilderTest, ALongRoadHasMarkingsAndAPatchHasNone) {
  auto unpainted = [](const MeshData& m) {
    int n = 0;
    for (const MeshVertex& p : m.vertices) n += p.paint == 0 ? 1 : 0;
    return n;
  };
  EXPECT_GT(unpainted(buildMesh(visual(engine::Shape::Road, {8, 0.02f, 600}))), 40);
  EXPECT_EQ(unpainted(buildMesh(visual(engine::Shape::Road, {8, 0.03f, 30}))), 0) << "mud on the road";
}

// Five buses, the shipped four's liveries and a fifth of its own: a table of any length is drawn.
engine::BusTable fiveBuses() {
  const auto hex = [](unsigned rgb) {
    return engine::Color{static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
                         static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
                         static_cast<float>(rgb & 0xff) / 255.0f, 1};
  };
  std::vector<engine::BusInfo> buses(5);
  const struct {
    unsigned paint, stripe;
    engine::StripePattern pattern;
  } liveries[] = {{0xf2b807, 0x1a1a1f, engine::StripePattern::Band},
                  {0xd13b2f, 0x2659cc, engine::StripePattern::Band},
                  {0x2f6fd1, 0xf2bf1a, engine::StripePattern::Band},
                  {0x3f9b4a, 0xe64d1a, engine::StripePattern::Band},
                  {0xf2b807, 0x1a1a1f, engine::StripePattern::Twin}};
  for (std::size_t i = 0; i < buses.size(); ++i)
    buses[i].livery = {hex(liveries[i].paint), hex(liveries[i].stripe), liveries[i].pattern};
  engine::BusTable table;
  table.set(std::move(buses), {});
  return table;
}

// The texel at u, v (v up the face) of a texture, as bytes.
std::array<std::uint8_t, 4> texelAt(const TextureData& t, float u, float v) {
  const auto x = static_cast<std::size_t>(u * static_cast<float>(t.width));
  const auto y = static_cast<std::size_t>(v * static_cast<float>(t.height));
  const std::uint8_t* p = &t.rgba[(y * static_cast<std::size_t>(t.width) + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(TextureBuilderTest, EveryNameTheScenesUseHasAPictureOfItsOwn) {
  const engine::BusTable buses = fiveBuses();
  std::set<std::vector<std::uint8_t>> pictures;
  for (const char* name :
       {"grass",     "snow",   "asphalt",  "mud",       "water",     "planks",    "bark",
        "leaves",    "rock",   "concrete", "facade",    "glass",     "tyre",      "rim",
        "floor",     "wall",   "livery",   "bus0_gate", "bus1_gate", "bus2_gate", "bus3_gate",
        "bus4_gate", "flag_0", "flag_1",   "flag_2",    "flag_3",    "flag_4",    "flag_5"}) {
    SCOPED_TRACE(name);
    TextureData t;
    ASSERT_TRUE(buildTexture(name, t, buses));
    ASSERT_GT(t.width, 0);
    ASSERT_EQ(t.rgba.size(), static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4);
    EXPECT_TRUE(pictures.insert(t.rgba).second) << "the same picture as another name";
  }
  TextureData t;
  for (const char* unknown : {"", "flag_6", "bus_gate", "bus5_gate", "bus05_gate", "bus-1_gate", "bus+1_gate",
                              "bus1_gates", "bus99999999999_gate", "Grass"})
    EXPECT_FALSE(buildTexture(unknown, t, buses)) << unknown;
}

// A bus's livery comes from its table entry alone: its stripe's colour on the stripe, its paint on the
// body (not left to the object's colour), the glass alike for all. Outside the table there is none, so
// the body is drawn in its plain colour rather than as another bus.
TEST(TextureBuilderTest, ABusLiveryIsItsTableEntrysPaintStripeAndPattern) {
  const engine::BusTable buses = fiveBuses();
  const struct {
    const char* name;
    std::array<std::uint8_t, 4> stripe;  // at the band, v = 0.44
    std::array<std::uint8_t, 4> body;    // above the band, v = 0.50
  } cases[] = {{"bus0_gate", {0x1a, 0x1a, 0x1f, 0}, {230, 175, 7, 0}},
               {"bus1_gate", {0x26, 0x59, 0xcc, 0}, {199, 56, 45, 0}},
               {"bus2_gate", {0xf2, 0xbf, 0x1a, 0}, {45, 105, 199, 0}},
               {"bus3_gate", {0xe6, 0x4d, 0x1a, 0}, {60, 147, 70, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextureData t;
    ASSERT_TRUE(buildTexture(c.name, t, buses));
    EXPECT_EQ(texelAt(t, 0.5f, 0.44f), c.stripe);
    EXPECT_EQ(texelAt(t, 0.5f, 0.50f), c.body);
  }
  // The fifth bus has the first's colours in two thin bands: between them is paint, not stripe.
  TextureData first, fifth;
  ASSERT_TRUE(buildTexture("bus0_gate", first, buses));
  ASSERT_TRUE(buildTexture("bus4_gate", fifth, buses));
  EXPECT_EQ(texelAt(fifth, 0.5f, 0.375f), texelAt(first, 0.5f, 0.44f));
  EXPECT_EQ(texelAt(fifth, 0.5f, 0.455f), texelAt(first, 0.5f, 0.44f));
  EXPECT_EQ(texelAt(fifth, 0.5f, 0.415f), texelAt(first, 0.5f, 0.50f));
  // The shipped four (a table of four): the fifth name has no livery.
  engine::BusTable four;
  four.set({buses.buses().begin(), buses.buses().begin() + 4}, {});
  EXPECT_TRUE(buildTexture("bus3_gate", first, four));
  EXPECT_FALSE(buildTexture("bus4_gate", fifth, four));
  EXPECT_FALSE(buildTexture("bus0_gate", fifth, engine::BusTable{}));
}

// Each pattern puts the stripe somewhere else on the same paint.
TEST(TextureBuilderTest, EveryStripePatternDrawsItsOwnPicture) {
  std::set<std::vector<std::uint8_t>> pictures;
  for (const auto& entry : engine::kStripePatternNames.entries()) {
    SCOPED_TRACE(entry.word);
    engine::BusInfo bus;
    bus.livery = {{0.8f, 0.2f, 0.2f, 1}, {0.1f, 0.1f, 0.1f, 1}, entry.value};
    engine::BusTable table;
    table.set({bus}, {});
    TextureData t;
    ASSERT_TRUE(buildTexture("bus0_gate", t, table));
    EXPECT_TRUE(pictures.insert(t.rgba).second);
  }
}

TEST(RenderQualityTest, LevelsGoFromTheCheapestPictureToTheRichest) {
  for (int count : {2, 3, 6, 9}) {
    SCOPED_TRACE(count);
    RenderQuality before = renderQualityOf(0, count);
    EXPECT_LT(before.renderScale, 1.0f);
    EXPECT_FALSE(before.shadows);
    for (int level = 1; level < count; ++level) {
      const RenderQuality q = renderQualityOf(level, count);
      EXPECT_GE(q.renderScale, before.renderScale);
      EXPECT_GE(q.farDistance, before.farDistance);
      EXPECT_GE(q.detail, before.detail);
      before = q;
    }
    EXPECT_EQ(before.renderScale, 1.0f);
    EXPECT_GT(before.farDistance, renderQualityOf(0, count).farDistance * 3);
    EXPECT_GT(before.detail, renderQualityOf(0, count).detail);
  }
  // A level out of the list is held within it.
  EXPECT_EQ(renderQualityOf(-3, 6).farDistance, renderQualityOf(0, 6).farDistance);
  EXPECT_EQ(renderQualityOf(40, 6).farDistance, renderQualityOf(5, 6).farDistance);
}

}  // namespace
}  // namespace window
