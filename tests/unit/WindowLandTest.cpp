// A route's land drawn offscreen on the software rasterizer, on the hand-made fixture route (a road
// bending and climbing over hills, asphalt to gravel to dirt to packed snow, a bridge over a river in
// its gorge and a ford): the meshes go to the GPU once while the level is active, the quality levels
// draw the terrain coarser, what is out of view is left out, and the pictures (kept in
// screenshots/land-*.png) show grass and rock, snow, each road surface and the water under the bridge.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/SceneObject.h"
#include "tests/support/RouteFixture.h"
#include "tests/unit/TestWorld.h"
#include "window/GameWindow.h"
#include "window/rendering/LandMesh.h"

namespace window {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

const char* kScene = R"({"objects": [
  {"name": "Level", "children": [{"name": "Route"}]},
  {"name": "Bus", "visual": {"shape": "box", "size": [2.5, 3, 11], "color": "#f2b705"}},
  {"name": "Eye", "camera": {"kind": "fixed", "fieldOfView": 60}}
]})";

struct Rgb {
  int r, g, b;
};

class WindowLandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testworld::WorldSetup setup;
    setup.scenes = std::vector<engine::SceneInfo>{{"Land", "Land.json"}};
    setup.sceneFiles = {{"Land", kScene}};
    setup.startAtOnce = true;
    world_ = std::make_unique<testworld::TestWorld>(std::move(setup));
    world_->frames(1);
    engine().graphics().setQualityLevels({"Very Low", "Low", "Medium", "High", "Very High", "Ultra"}, 5);
    PlatformOptions options;
    options.offscreen = true;
    options.width = kWidth;
    options.height = kHeight;
    std::string problem;
    window_ = GameWindow::open(options, problem);
    ASSERT_TRUE(window_) << problem;
    setLook("grass");
  }

  engine::Engine& engine() { return world_->engine(); }
  void setLook(const std::string& look) {
    testsupport::RouteFixtureOptions options;
    options.look = look;
    world_->object("Level/Route").route = testsupport::routeFixture(options);
  }
  const engine::Route& route() { return *world_->object("Level/Route").route; }

  // The camera at `eye`, looking at `at`; the bus on the road `busAt` metres along, facing along it.
  void look(glm::vec3 eye, glm::vec3 at, float busAt = 60.0f) {
    const glm::vec3 d = glm::normalize(at - eye);
    const float degrees = 180.0f / std::numbers::pi_v<float>;
    engine::SceneObject& camera = world_->object("Eye");
    camera.setPosition({eye.x, eye.y, eye.z});
    camera.setRotation({-std::asin(d.y) * degrees, std::atan2(d.x, d.z) * degrees, 0});
    const engine::RoadPoint p = route().at(busAt);
    const engine::Vec3 f = route().forwardAt(busAt);
    engine::SceneObject& bus = world_->object("Bus");
    bus.setPosition({p.centre.x, p.centre.y + 1.6f, p.centre.z});
    bus.setRotation({0, std::atan2(f.x, f.z) * degrees, 0});
  }
  // A place above the road `metres` along it, `up` metres over it, `back` metres behind it.
  glm::vec3 above(float metres, float up, float back = 0, float right = 0) {
    const engine::RoadPoint p = route().at(metres);
    const engine::Vec3 f = route().forwardAt(metres);
    return {p.centre.x - f.x * back + f.z * right, p.centre.y + up, p.centre.z - f.z * back - f.x * right};
  }

  Image shoot(const std::string& name) {
    Image image = window_->capture(engine(), kWidth, kHeight);
    std::filesystem::create_directories("screenshots");
    std::string problem;
    EXPECT_TRUE(image.writePng("screenshots/land-" + name + ".png", problem)) << problem;
    return image;
  }

  // The share of the pixels of a part of the picture (fractions of its width and height) that pass.
  static double share(const Image& image, float x0, float y0, float x1, float y1,
                      const std::function<bool(Rgb)>& test) {
    long total = 0, hits = 0;
    for (int y = static_cast<int>(y0 * kHeight); y < static_cast<int>(y1 * kHeight); y += 2) {
      for (int x = static_cast<int>(x0 * kWidth); x < static_cast<int>(x1 * kWidth); x += 2) {
        const Image::Pixel p = image.at(x, y);
        ++total;
        hits += test({p.r, p.g, p.b}) ? 1 : 0;
      }
    }
    return total ? static_cast<double>(hits) / static_cast<double>(total) : 0.0;
  }

  const WorldStats& stats() const { return window_->worldStats(); }

  std::unique_ptr<testworld::TestWorld> world_;
  std::unique_ptr<GameWindow> window_;
};

// What the land's parts look like on the picture, lit and in the haze.
bool grass(Rgb p) {
  return p.g > p.r + 20 && p.g > p.b + 40;
}
bool rock(Rgb p) {
  const int high = std::max({p.r, p.g, p.b}), low = std::min({p.r, p.g, p.b});
  return high - low < 28 && high > 60 && high < 185 && p.r >= p.b - 6;
}
bool snow(Rgb p) {
  return std::min({p.r, p.g, p.b}) > 200;
}
// Dark grey, a little blue in the sky's light.
bool asphalt(Rgb p) {
  const int high = std::max({p.r, p.g, p.b}), low = std::min({p.r, p.g, p.b});
  return high - low < 30 && high > 40 && high < 130 && p.b >= p.r;
}
bool marking(Rgb p) {
  return std::min({p.r, p.g, p.b}) > 200;
}
// Light and warm, stones of grey and buff.
bool gravel(Rgb p) {
  return p.r > p.b + 10 && p.r >= p.g && p.r - p.b < 70 && p.r > 110 && p.r < 230;
}
// Packed snow: darker than the fresh snow either side (even its blue hollows), greyer and bluer.
bool packedSnow(Rgb p) {
  return p.r > 70 && p.r < 180 && p.b > p.r + 30 && p.b >= p.g;
}
bool dirt(Rgb p) {
  return p.r > p.g + 12 && p.g > p.b + 10 && p.r > 80 && p.r < 190;
}
bool water(Rgb p) {
  return p.b > p.r + 30 && p.b > p.g - 5 && p.b < 235;
}

TEST_F(WindowLandTest, TheLandIsBuiltOnceWhileItsLevelIsActiveAndAgainWhenItComesBack) {
  look(above(40, 20, 30), above(120, 0));
  for (int i = 0; i < 4; ++i) {
    world_->frame();
    window_->capture(engine(), 320, 180);
  }
  EXPECT_EQ(stats().land.builds, 1);
  EXPECT_GT(stats().land.chunks, 0);
  EXPECT_GT(stats().land.triangles, 0);

  world_->object("Level").setActive(false);
  window_->capture(engine(), 320, 180);
  EXPECT_EQ(stats().land.chunks, 0) << "the land of an inactive level";
  EXPECT_EQ(stats().land.triangles, 0);

  world_->object("Level").setActive(true);
  window_->capture(engine(), 320, 180);
  window_->capture(engine(), 320, 180);
  EXPECT_EQ(stats().land.builds, 2);
  EXPECT_GT(stats().land.chunks, 0);

  // Another route in its place (another level's, a scene loaded anew) is built for itself.
  setLook("snow");
  window_->capture(engine(), 320, 180);
  EXPECT_EQ(stats().land.builds, 3);
}

TEST_F(WindowLandTest, LowerQualityDrawsTheTerrainCoarserAndNearer) {
  look(above(40, 12, 30), above(200, 0));
  const int levels = static_cast<int>(engine().graphics().qualityLevels().size());
  LandStats stats[2];
  for (int i = 0; i < 2; ++i) {
    engine().graphics().setQualityLevel(i == 0 ? levels - 1 : 0);
    window_->capture(engine(), 320, 180);
    stats[i] = this->stats().land;
  }
  const LandStats& rich = stats[0];
  const LandStats& cheap = stats[1];
  EXPECT_GT(rich.fineChunks, 0) << "the highest level draws the near land at every sample";
  EXPECT_EQ(cheap.fineChunks, 0) << "the lowest level never does";
  EXPECT_LT(cheap.chunks, rich.chunks) << "the lowest level sees less far";
  EXPECT_LT(cheap.triangles * 3, rich.triangles);
}

TEST_F(WindowLandTest, TerrainOutOfViewIsLeftOut) {
  // From over the field's corner, looking out past its edge and down: most of the field is behind.
  const engine::HeightField& field = route().terrain;
  const glm::vec3 corner{field.origin.x + 20, 40, field.origin.z + 20};
  look(corner, corner + glm::vec3(-50, -30, -50));
  window_->capture(engine(), 320, 180);
  const LandStats away = stats().land;
  // Looking out past the field's edge, low: the land runs on to the haze, no edge and no sky below it.
  look(corner + glm::vec3(0, -20, 0), corner + glm::vec3(-100, -22, -60));
  const Image out = shoot("past-the-edge");
  EXPECT_GT(share(out, 0, 0.6f, 1, 1, grass), 0.9) << "land below the horizon";
  look(corner, corner + glm::vec3(50, -20, 50));
  window_->capture(engine(), 320, 180);
  const LandStats toward = stats().land;
  EXPECT_GT(away.chunksCulled, 0);
  EXPECT_LT(away.chunks * 3, toward.chunks);
  // The road is left out in pieces too: from over its middle, looking along it one way.
  look(above(300, 30, 0), above(420, 0));
  window_->capture(engine(), 320, 180);
  const LandStats along = stats().land;
  look(above(300, 30, 0), above(180, 0));
  window_->capture(engine(), 320, 180);
  const LandStats back = stats().land;
  EXPECT_GT(along.roadPieces, 0);
  EXPECT_GT(back.roadPieces, 0);
  const int pieces = static_cast<int>(buildLandMesh(route()).roadPieces.size());
  EXPECT_LT(along.roadPieces, pieces);
  EXPECT_LT(back.roadPieces, pieces);
}

TEST_F(WindowLandTest, GrassWithRockInTheGorgeAndSnowWithRockOnItsFaces) {
  // From above the road before the bridge, over the gorge and the hills beyond.
  look(above(220, 28, 0, -20), above(310, -6), 250);
  const Image green = shoot("grass");
  EXPECT_GT(share(green, 0, 0.5f, 1, 1, grass), 0.4) << "grass on the land";
  EXPECT_GT(share(green, 0, 0.3f, 1, 1, rock), 0.01) << "rock on the gorge's walls";
  EXPECT_GT(share(green, 0, 0.3f, 1, 1, water), 0.005) << "the river in the gorge";
  setLook("snow");
  const Image white = shoot("snow");
  EXPECT_GT(share(white, 0, 0.5f, 1, 1, snow), 0.3) << "snow on the land";
  EXPECT_GT(share(white, 0, 0.3f, 1, 1, rock), 0.01) << "rock on its steep faces";
  EXPECT_LT(share(white, 0, 0.5f, 1, 1, grass), 0.01) << "no grass in the snow";
}

struct SurfaceView {
  const char* name;
  float at;  // metres along the road
  std::function<bool(Rgb)> surface;
};

TEST_F(WindowLandTest, EachRoadSurfaceShowsItsOwnFace) {
  for (const SurfaceView& s : {SurfaceView{"asphalt", 120, asphalt}, SurfaceView{"gravel", 340, gravel},
                               SurfaceView{"dirt", 420, dirt}, SurfaceView{"snow-road", 600, packedSnow}}) {
    // Just above and behind the road, looking down along it, as the bus's camera does.
    look(above(s.at - 14, 5, 0), above(s.at, 0), s.at - 100);
    const Image image = shoot(s.name);
    // The road fills the middle of the lower picture.
    EXPECT_GT(share(image, 0.4f, 0.7f, 0.6f, 1, s.surface), 0.3) << s.name;
    if (std::string(s.name) == "asphalt") {
      EXPECT_GT(share(image, 0.3f, 0.6f, 0.7f, 1, marking), 0.005) << "lane markings";
    }
  }
}

TEST_F(WindowLandTest, TheRiverRunsUnderTheBridgeAndThroughTheFord) {
  // From the near bank down into the gorge where the road's gap is.
  look(above(testsupport::kFixtureBridgeAt - 18, 6, 0, 3), above(testsupport::kFixtureBridgeAt, -7));
  const Image bridge = shoot("bridge");
  EXPECT_GT(share(bridge, 0.25f, 0.4f, 0.75f, 0.9f, water), 0.1) << "water under the bridge";
  look(above(testsupport::kFixtureFordAt - 16, 4, 0, 2), above(testsupport::kFixtureFordAt, 0));
  const Image ford = shoot("ford");
  EXPECT_GT(share(ford, 0.2f, 0.45f, 0.8f, 1, water), 0.05) << "water over the ford";
}

}  // namespace
}  // namespace window
