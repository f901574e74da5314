// The game's screens as a player sees them, drawn offscreen on the software rasterizer from the real
// scenes: boot, menu, garage (its panel with the pictures of its choices; the menu's canvas covers the
// garage's world), a route level of each mode while driving and an evening one with its headlights, the
// completion, the pause panel and a
// full-screen ad. Each picture is written to the build's
// screens/ folder for a person to look at, read back from its PNG and checked with tolerant checks: the UI
// rectangles where the scene puts them, a world that is not blank, the ads where the network has them and the
// test-ad mark on them; and the consent form of a first start.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/ProgressStore.h"
#include "engine/SceneObject.h"
#include "game/route/CutsceneWalk.h"
#include "host/AdNetworkModule.h"
#include "host/ConsentHostModule.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "sdk/local/ads/SimulatedAdNetwork.h"
#include "tests/screens/ScreenImage.h"
#include "tests/support/TempFolder.h"
#include "window/GameWindow.h"
#include "window/rendering/AdOverlayRenderer.h"
#include "window/rendering/FormOverlayRenderer.h"
#include "window/ui/UiLayout.h"

namespace screens {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

// The light face of a simulated banner and the mark of a test ad, as the ad overlay draws them.
const engine::Color kBannerFace{0.95f, 0.96f, 0.97f, 1.0f};
const engine::Color kTestAdMark{1.0f, 0.78f, 0.1f, 1.0f};

bool overlaps(const window::ScreenRect& a, const window::ScreenRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    host::GameHostSettings settings = host::GameHostSettings::forGame();
    settings.assets = BUSGAME_SOURCE_DIR;
    settings.dataDir = folder_.path();
    settings.logToStderr = false;
    host_ = std::make_unique<host::GameHost>(std::move(settings), host::gameModules());
    host_->start();
    window::PlatformOptions options;
    options.offscreen = true;
    options.width = kWidth;
    options.height = kHeight;
    std::string problem;
    window_ = window::GameWindow::open(options, problem);
    ASSERT_TRUE(window_) << problem;
  }

  engine::Engine& engine() { return host_->engine(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) host_->runFrame();
  }
  void seconds(double s) { frames(static_cast<int>(s * 60.0)); }
  void until(const std::string& scene, int maxFrames = 900) {
    for (int i = 0; i < maxFrames && engine().scenes().activeSceneName() != scene; ++i) host_->runFrame();
    ASSERT_EQ(engine().scenes().activeSceneName(), scene);
  }
  engine::SceneObject& object(const std::string& path) {
    engine::SceneObject* found = engine().scenes().findObject(path);
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
  void tap(const std::string& path) { EXPECT_TRUE(engine().tap(object(path))) << path; }
  engine::Component& only(const std::string& className) {
    const auto found = engine().components(className);
    if (found.size() != 1) throw std::runtime_error("not one " + className);
    return *found.front();
  }
  void call(const std::string& className, const std::string& operation) {
    EXPECT_TRUE(engine().runOperation(only(className), operation)) << className << "." << operation;
  }
  sdk::ads::SimulatedAdNetwork& network() { return *host_->module<host::AdNetworkModule>()->network(); }

  // The current frame, written as screens/NAME.png and read back from the file.
  ScreenImage shoot(const std::string& name) {
    const std::filesystem::path dir = BUSGAME_SCREENS_DIR;
    std::filesystem::create_directories(dir);
    const std::string file = (dir / (name + ".png")).string();
    std::string problem;
    if (!window_->capture(engine(), kWidth, kHeight).writePng(file, problem))
      throw std::runtime_error(problem);
    auto image = ScreenImage::read(file, problem);
    if (!image) throw std::runtime_error(problem);
    EXPECT_EQ(image->width(), kWidth);
    EXPECT_EQ(image->height(), kHeight);
    return *image;
  }

  std::vector<window::PlacedUi> placedUi() {
    return window::UiLayout(kWidth, kHeight).layout(engine().scenes());
  }
  window::PlacedUi placed(const std::string& path) {
    for (const window::PlacedUi& p : placedUi()) {
      if (p.object->path() == path) return p;
    }
    throw std::runtime_error("no active UI element " + path);
  }
  // Where the ads on screen lie now.
  std::vector<window::ScreenRect> adRects() {
    const window::UiLayout layout(kWidth, kHeight);
    std::vector<window::ScreenRect> rects;
    for (const engine::OverlaySurface& s : engine().screenOverlay().surfaces)
      rects.push_back(window::AdOverlayRenderer::place(s, layout));
    return rects;
  }

  // Each UI element is on the picture where the scene puts it.
  void expectShown(const ScreenImage& image, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
      const window::PlacedUi p = placed(path);
      std::string why;
      EXPECT_TRUE(image.shows(p.rect, p.ui->color, why)) << path << ": " << why;
    }
  }
  // Every active button under `root` that no ad lies over is on the picture; there are at least
  // `atLeast` of them, so a screen that lost its buttons does not pass by having none to check.
  void expectButtonsShown(const ScreenImage& image, const std::string& root, std::size_t atLeast) {
    const auto ads = adRects();
    std::size_t checked = 0;
    for (const window::PlacedUi& p : placedUi()) {
      if (p.ui->kind != engine::UiKind::Button || p.object->path().rfind(root + "/", 0) != 0) continue;
      bool covered = false;
      for (const auto& ad : ads) covered = covered || overlaps(ad, p.rect);
      if (covered) continue;
      ++checked;
      std::string why;
      EXPECT_TRUE(image.shows(p.rect, p.ui->color, why)) << p.object->path() << ": " << why;
    }
    EXPECT_GE(checked, atLeast) << "buttons under " << root;
  }
  // The 3D world in a rectangle of the picture is drawn, not a flat fill.
  static void expectWorld(const ScreenImage& image, const window::ScreenRect& r) {
    EXPECT_GT(image.brightnessSpread(r), 4.0) << "a flat world";
    EXPECT_GE(image.coarseColours(r), 6u) << "a world of hardly any colours";
  }
  // Every banner the network shows is on the picture at its place, marked as a test ad.
  void expectBanners(const ScreenImage& image, std::size_t count) {
    const auto& surfaces = engine().screenOverlay().surfaces;
    std::size_t banners = 0;
    const window::UiLayout layout(kWidth, kHeight);
    for (const engine::OverlaySurface& s : surfaces) {
      if (s.kind != engine::OverlaySurface::Kind::Banner) continue;
      ++banners;
      const window::ScreenRect r = window::AdOverlayRenderer::place(s, layout);
      EXPECT_GT(image.shareNear(r, kBannerFace, 24), 0.4) << "a banner at " << r.x << ", " << r.y;
      EXPECT_GT(image.shareNear(r, kTestAdMark, 30, 0), 0.03) << "no test-ad mark on the banner";
    }
    EXPECT_EQ(banners, count);
  }

  // Each customisation choice of the garage shows its picture, not a plain face: the roofs and bumpers
  // the bus in its paint, the flags their cloth, the drivers their portraits.
  void expectChoicePictures(const ScreenImage& image) {
    const engine::Color paint{0.78f, 0.63f, 0.04f, 1};  // the first bus's livery, lit and in shade
    struct Row {
      const char* name;
      int count;
    };
    for (const Row& row : {Row{"Roofs", 4}, Row{"FrontBumpers", 3}, Row{"BackBumpers", 3}, Row{"Flags", 6},
                           Row{"Avatars", 4}}) {
      for (int j = 0; j < row.count; ++j) {
        const std::string path =
            std::string("Canvas/PlayersPanel/Customize/") + row.name + "/" + row.name + std::to_string(j);
        const window::PlacedUi p = placed(path);
        // The face's middle, clear of its rim and lip.
        const window::ScreenRect middle{p.rect.x + p.rect.width * 0.2f, p.rect.y + p.rect.height * 0.15f,
                                        p.rect.width * 0.6f, p.rect.height * 0.6f};
        // Much of it unlike the face, as a plain face with its label is not (nine tenths alike); the
        // chosen one's face is lit otherwise, so only the others tell.
        if (!p.ui->selected) {
          EXPECT_LT(image.shareNear(middle, p.ui->color, 25, 0), 0.75) << path << ": a plain face";
        }
        if (std::string(row.name).find("Roof") != std::string::npos ||
            std::string(row.name).find("Bumper") != std::string::npos) {
          EXPECT_GT(image.shareNear(p.rect, paint, 50, 0), 0.02) << path << ": no bus in it";
        }
      }
    }
    EXPECT_GT(image.shareNear(placed("Canvas/PlayersPanel/Customize/Flags/Flags0").rect,
                              {0.86f, 0.13f, 0.13f, 1}, 40, 0),
              0.1)
        << "the red flag's cloth";
  }

  // A route scene's level (0 unless said) past its intro and instruction, the driver boarded and the
  // bus driven for a while.
  // The driver, standing in the bus's boarding zone, gets in by the door button.
  void board() {
    engine::SceneObject& driver = object("ThirdPerson");
    engine::SceneObject& zone = object("Bus/BoardingZone");
    engine().reportTrigger(zone, engine::TriggerPhase::Enter, {&driver, driver.tag});
    engine().reportTrigger(zone, engine::TriggerPhase::Stay, {&driver, driver.tag});
    frames(1);
    tap("Canvas/HUD/Door");
    frames(1);
  }

  void boardAndDrive(const char* modeKey, int scene, const char* controller, int level = 0) {
    engine().store().write(modeKey, level);
    engine().scenes().load(scene);
    frames(2);
    call(controller, "dely1");
    frames(1);
    tap("Canvas/Instructions/Instruction" + std::to_string(level) + "/Okay");
    frames(1);
    board();
    engine().input().driving().gas = true;
    seconds(2);
    engine().input().driving().gas = false;
    frames(1);
  }

  // The land either side of the road, across the picture below the horizon: grass in the city's
  // levels, snow in the snow's, and none of the other.
  static void expectLand(const ScreenImage& image, bool snowy) {
    const window::ScreenRect land{0, kHeight * 0.4f, kWidth, kHeight * 0.35f};
    auto grass = [](Rgb p) { return p.g > p.r + 20 && p.g > p.b + 40; };
    auto snow = [](Rgb p) { return std::min({p.r, p.g, p.b}) > 200; };
    EXPECT_GT(image.shareWhere(land, snowy ? std::function<bool(Rgb)>(snow) : grass), 0.3)
        << (snowy ? "snow" : "grass") << " on the land";
    EXPECT_LT(image.shareWhere(land, snowy ? std::function<bool(Rgb)>(grass) : snow), 0.05)
        << "the other look's ground";
  }

  // Where the 3D world shows in a level, clear of the HUD's corners and of the banners.
  static window::ScreenRect levelWorld() {
    return {kWidth * 0.3f, kHeight * 0.3f, kWidth * 0.4f, kHeight * 0.6f};
  }

  testsupport::TempFolder folder_{"screens"};
  std::unique_ptr<host::GameHost> host_;
  std::unique_ptr<window::GameWindow> window_;
};

TEST_F(Screens, Boot) {
  const ScreenImage image = shoot("boot");
  expectShown(image, {"SplashCanvas/Logo"});
  const window::PlacedUi caption = placed("SplashCanvas/Caption");
  const double ink = image.shareNear(caption.rect, caption.ui->color, 60);
  EXPECT_GT(ink, 0.01) << "no caption";
  EXPECT_LT(ink, 0.7) << "the caption is a block, not text";
}

TEST_F(Screens, MenuWithItsTopBanners) {
  until("Menu");
  frames(1);
  if (object("Canvas/ProfilePanel").activeInHierarchy()) tap("Canvas/ProfilePanel/Start");
  seconds(1);
  const ScreenImage image = shoot("menu");
  expectButtonsShown(image, "Canvas/MainMenuPanel", 4);
  expectBanners(image, 2);
}

TEST_F(Screens, Garage) {
  until("Menu");
  frames(1);
  if (object("Canvas/ProfilePanel").activeInHierarchy()) tap("Canvas/ProfilePanel/Start");
  frames(1);
  tap("Canvas/MainMenuPanel/GarageButton");
  seconds(1.5);
  ASSERT_TRUE(object("Canvas/PlayersPanel").activeInHierarchy());
  const ScreenImage image = shoot("garage");
  expectButtonsShown(image, "Canvas/PlayersPanel", 4);
  expectBanners(image, 2);
  expectChoicePictures(image);
}

TEST_F(Screens, CityLevelWhileDriving) {
  until("Menu");
  boardAndDrive("OffRoadMode", 2, "Holder");
  ASSERT_FALSE(object("Canvas/HUD/Door").activeInHierarchy()) << "the driver has not boarded";
  const ScreenImage image = shoot("city-driving");
  expectButtonsShown(image, "Canvas/HUD", 3);
  expectWorld(image, levelWorld());
  expectLand(image, false);
  expectBanners(image, 2);
}

TEST_F(Screens, SnowLevelWhileDriving) {
  until("Menu");
  boardAndDrive("SnowMode", 3, "HolderSnow");
  ASSERT_FALSE(object("Canvas/HUD/Door").activeInHierarchy()) << "the driver has not boarded";
  const ScreenImage image = shoot("snow-driving");
  expectButtonsShown(image, "Canvas/HUD", 3);
  expectWorld(image, levelWorld());
  expectLand(image, true);
  expectBanners(image, 2);
}

// Where a point of the world lies on the picture as the active path camera on `camera` (a cut-scene's)
// sees it now, and how many pixels a metre spans there.
struct OnScreen {
  float x = 0, y = 0, pixelsPerMetre = 0;
};
OnScreen seenBy(const engine::SceneObject& camera, engine::Vec3 p) {
  const engine::Camera& cam = *camera.camera;
  const engine::CameraPose pose =
      engine::pathPose(cam.path, static_cast<float>(camera.engine().clock().gameTime() - cam.activatedAt));
  const auto dot = [](engine::Vec3 a, engine::Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  const auto cross = [](engine::Vec3 a, engine::Vec3 b) {
    return engine::Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  const auto unit = [&](engine::Vec3 v) { return v * (1.0f / std::sqrt(dot(v, v))); };
  const engine::Vec3 forward = unit(pose.lookAt - pose.eye);
  const engine::Vec3 right = unit(cross({0, 1, 0}, forward)), up = cross(forward, right);
  const engine::Vec3 d = p - pose.eye;
  const float depth = dot(d, forward);
  const float focal = (kHeight / 2.0f) / std::tan(cam.fieldOfView * 3.14159265f / 360.0f);
  return {kWidth / 2.0f + focal * dot(d, right) / depth, kHeight / 2.0f - focal * dot(d, up) / depth,
          focal / depth};
}

// The pick-up's cut-scene as its first passenger reaches the bus door: the passenger drawn there, its
// shirt round where its chest is; once everyone has gone into the bus, nothing of it is there.
TEST_F(Screens, APassengerAtTheDoorOfThePickUp) {
  until("Menu");
  engine().store().write("OffRoadMode", 0);
  engine().scenes().load(2);
  frames(2);
  tap("Canvas/Intro/Intro0/Skip");
  frames(1);
  tap("Canvas/Instructions/Instruction0/Okay");
  frames(1);
  engine::SceneObject& marker = object("Levels/Level0/PickMarker");
  engine().reportTrigger(object("Bus"), engine::TriggerPhase::Enter, {&marker, marker.tag});
  engine::SceneObject& cut = object("Canvas/PickCutscenes/Pick0");
  engine::SceneObject& group = object("Canvas/PickCutscenes/Pick0/Boarding");
  for (int i = 0; i < 120 && !cut.activeInHierarchy(); ++i) frames(1);
  ASSERT_TRUE(cut.activeInHierarchy());
  const auto* walk = group.getComponent<game::CutsceneWalk>();
  ASSERT_NE(walk, nullptr);
  const engine::Vec3 door = group.worldPosition() + group.worldRotation().rotate(walk->door);
  engine::SceneObject* passenger = nullptr;
  for (int i = 0; i < 8 * 60 && !passenger; ++i) {
    frames(1);
    for (const auto& p : group.children()) {
      const engine::Vec3 at = p->worldPosition();
      if (p->activeInHierarchy() && std::hypot(at.x - door.x, at.z - door.z) < 0.1f) passenger = p.get();
    }
  }
  ASSERT_NE(passenger, nullptr) << "no passenger reached the door";
  const engine::Vec3 chest = passenger->worldPosition() + engine::Vec3{0, 1.15f, 0};
  // A shirt of a colour nothing else in a town has, so that it is found however the hour lights it.
  passenger->find("Stance/Body")->visual->color = engine::Color{1, 0, 1};
  const auto magenta = [](Rgb p) { return p.r > p.g + 50 && p.b > p.g + 50; };
  const auto round = [&](engine::Vec3 p) {
    const OnScreen s = seenBy(cut, p);
    const float half = 0.12f * s.pixelsPerMetre;
    return window::ScreenRect{s.x - half, s.y - half, 2 * half, 2 * half};
  };
  const window::ScreenRect there = round(chest);
  const ScreenImage atDoor = shoot("pick-up-at-the-door");
  EXPECT_GT(atDoor.shareWhere(there, magenta), 0.3) << "no passenger at the door";
  for (int i = 0; i < 8 * 60 && cut.activeInHierarchy(); ++i) {
    bool anyOut = false;
    for (const auto& p : group.children()) anyOut = anyOut || p->activeInHierarchy();
    if (!anyOut) break;
    frames(1);
  }
  ASSERT_TRUE(cut.activeInHierarchy()) << "the cut-scene ended with passengers still out";
  const ScreenImage aboard = shoot("pick-up-all-aboard");
  EXPECT_LT(aboard.shareWhere(round(chest), magenta), 0.05) << "a passenger left at the door";
}

// The third city level is played in the evening: a dusky sky glowing warm at the horizon, the bus's
// headlights throwing their beams onto the road ahead (the same frame with them switched off is darker
// there and nowhere lighter), its tail lights and the street lamps glowing.
TEST_F(Screens, EveningLevelWithHeadlights) {
  until("Menu");
  boardAndDrive("OffRoadMode", 2, "Holder", 2);
  ASSERT_FALSE(object("Canvas/HUD/Door").activeInHierarchy()) << "the driver has not boarded";
  const ScreenImage image = shoot("city-evening");
  expectButtonsShown(image, "Canvas/HUD", 3);
  expectWorld(image, levelWorld());
  expectBanners(image, 2);
  const window::ScreenRect sky{kWidth * 0.3f, 0, kWidth * 0.4f, kHeight * 0.35f};
  EXPECT_GT(image.shareWhere(sky, [](Rgb p) { return p.r > p.b + 40; }), 0.05) << "no warm glow of dusk";
  EXPECT_LT(image.shareWhere(sky, [](Rgb p) { return p.b > 200 && p.b > p.r + 20; }), 0.02) << "a noon sky";
  object("Bus/Headlights").setActive(false);
  const ScreenImage dark = shoot("city-evening-headlights-off");
  const window::ScreenRect road = levelWorld();
  int lit = 0, darker = 0, all = 0;
  for (int y = static_cast<int>(road.y); y < static_cast<int>(road.y + road.height); y += 2) {
    for (int x = static_cast<int>(road.x); x < static_cast<int>(road.x + road.width); x += 2) {
      const Rgb on = image.at(x, y), off = dark.at(x, y);
      const int gain = (on.r + on.g + on.b) - (off.r + off.g + off.b);
      lit += gain > 45;
      darker += gain < -45;
      ++all;
    }
  }
  EXPECT_GT(lit, all / 25) << "the headlights light nothing ahead";
  EXPECT_LT(darker, all / 200) << "the headlights darken the picture";
}

// Snow falls in a snow level: drawn with the effects and without, the picture gains white flakes,
// small and scattered, over the sky and the far land above the bus (where no track or dust is).
TEST_F(Screens, SnowFallsInTheSnowLevels) {
  until("Menu");
  boardAndDrive("SnowMode", 3, "HolderSnow");
  window_->showEffects(false);
  const ScreenImage plain = shoot("snow-no-effects");
  window_->showEffects(true);
  const ScreenImage snowy = shoot("snowfall");
  EXPECT_GT(window_->worldStats().drawCalls, 0);
  const int x0 = kWidth * 3 / 10, x1 = kWidth * 7 / 10, y0 = kHeight * 15 / 100, y1 = kHeight * 45 / 100;
  // A pixel a flake covers is lifted towards white (a morning light warms it a little): no channel of
  // it much darker.
  int brighter = 0, darker = 0, white = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Rgb a = plain.at(x, y), b = snowy.at(x, y);
      const int lifts[] = {b.r - a.r, b.g - a.g, b.b - a.b};
      const int lift = lifts[0] + lifts[1] + lifts[2];
      if (lift > 30) {
        ++brighter;
        if (std::min({lifts[0], lifts[1], lifts[2]}) >= -12) ++white;
      }
      if (lift < -30) ++darker;
    }
  }
  const double area = static_cast<double>((x1 - x0) * (y1 - y0));
  EXPECT_GT(brighter / area, 0.002) << "no flakes";
  EXPECT_LT(brighter / area, 0.1) << "a white-out, not flakes";
  EXPECT_GT(white, brighter * 8 / 10) << "the flakes are not white";
  EXPECT_LT(darker, brighter / 10) << "something dark was drawn too";
}

// The third snow level is played in the evening on the mountain road's traffic: an oncoming car's
// headlights shine where they are on the picture, and the same frame with them switched off is darker
// there.
TEST_F(Screens, EveningTrafficWithItsHeadlightsLit) {
  until("Menu");
  engine().store().write("SnowMode", 2);
  engine().scenes().load(3);
  frames(2);
  // The level's opening shot played through, and its instruction read as it comes up after it.
  const engine::SceneObject& instruction = object("Canvas/Instructions/Instruction2");
  for (int i = 0; i < 30 * 60 && !instruction.activeInHierarchy(); ++i) frames(1);
  tap("Canvas/Instructions/Instruction2/Okay");
  frames(1);
  board();
  ASSERT_FALSE(object("Canvas/HUD/Door").activeInHierarchy()) << "the driver has not boarded";
  const auto dot = [](engine::Vec3 a, engine::Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  const auto cross = [](engine::Vec3 a, engine::Vec3 b) {
    return engine::Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  const auto vec = [](const glm::vec3& v) { return engine::Vec3{v.x, v.y, v.z}; };
  // Where a point lies on the picture as the last frame saw it; nothing behind the eye or off it.
  const auto onScreen = [&](engine::Vec3 p) -> std::optional<std::pair<float, float>> {
    const window::ViewPoint& view = window_->worldView();
    const engine::Vec3 forward = vec(glm::normalize(view.forward));
    const engine::Vec3 right = vec(glm::normalize(glm::cross(view.up, view.forward))),
                       up = cross(forward, right);
    const engine::Vec3 d = p - vec(view.eye);
    const float depth = dot(d, forward);
    if (depth < 1) return std::nullopt;
    const float focal = (kHeight / 2.0f) / std::tan(view.fieldOfView * 3.14159265f / 360.0f);
    const float x = kWidth / 2.0f + focal * dot(d, right) / depth,
                y = kHeight / 2.0f - focal * dot(d, up) / depth;
    if (x < 20 || y < 20 || x > kWidth - 20 || y > kHeight - 20) return std::nullopt;
    return std::pair{x, y};
  };
  // The bus waits on its lane, seen from its cab, for a car coming the other way to draw near in
  // sight: both its headlights in the picture, 15 to 50 metres off, turned toward the eye.
  object("Bus").vehicle->cameraView = 2;
  seconds(0.5);
  shoot("snow-evening-waiting");  // where the waiting bus's cab sees from
  engine::SceneObject* car = nullptr;
  std::vector<window::ScreenRect> spots;
  for (int i = 0; i < 480 && !car; ++i) {
    seconds(0.25);
    const engine::Vec3 eye = vec(window_->worldView().eye);
    for (const auto& c : object("Traffic").children()) {
      if (!c->activeInHierarchy() || !c->name().starts_with("Car")) continue;
      const engine::Vec3 to = eye - c->worldPosition();
      const float metres = std::sqrt(dot(to, to));
      if (metres < 15 || metres > 50 || dot(c->worldRotation().rotate({0, 0, 1}), to) < 0.8f * metres)
        continue;
      spots.clear();
      for (const auto& lamp : c->find("Headlights")->children()) {
        if (const auto s = onScreen(lamp->worldPosition()))
          spots.push_back({s->first - 6, s->second - 6, 12, 12});
      }
      if (spots.size() == 2) car = c.get();
    }
  }
  ASSERT_NE(car, nullptr) << "no car came the other way in sight";
  const ScreenImage lit = shoot("snow-evening-traffic");
  engine::SceneObject& lamps = *car->find("Headlights");
  lamps.setActive(false);
  const ScreenImage dark = shoot("snow-evening-traffic-headlights-off");
  lamps.setActive(true);
  for (const window::ScreenRect& spot : spots) {
    // A lamp is a few pixels across at that distance: some of the spot shines, and less of it unlit.
    const auto shining = [](Rgb p) { return std::min({p.r, p.g, p.b}) > 190; };
    EXPECT_GT(lit.shareWhere(spot, shining), 0.02)
        << "a headlight not shining at " << spot.x << ", " << spot.y;
    EXPECT_LT(dark.shareWhere(spot, shining), lit.shareWhere(spot, shining) / 2) << "as bright unlit";
  }
}

// A straight road along +z, from z = -100 to 700.
engine::Route straightRoad() {
  engine::Route route;
  for (int i = 0; i <= 400; ++i) {
    engine::RoadPoint p;
    p.centre = {0, 0, -100.0f + 2.0f * static_cast<float>(i)};
    p.distance = 2.0f * static_cast<float>(i);
    route.road.push_back(p);
  }
  return route;
}

// While driving, the minimap on the right shows the road as a line, the way to the pick-up ahead of
// the bus lit in the guide's colour and the bus as a white arrow in its middle; it lies over no button,
// text, driving control or banner on a 16:9 screen or a phone's.
TEST_F(Screens, TheMinimapShowsTheRoadAndTheBus) {
  until("Menu");
  boardAndDrive("OffRoadMode", 2, "Holder");
  // A straight road of known length under the bus, on the level object itself, where it comes before
  // the level's own road, and the pick-up on it.
  object("Levels/Level0").route = straightRoad();
  engine::SceneObject& bus = object("Bus");
  bus.setPosition({0, bus.position().y, 15});
  bus.setRotation({0, 0, 0});
  object("Levels/Level0/PickMarker").setPosition({0, 1.5f, 120});
  frames(1);
  ASSERT_NE(object("Guide").getComponent("RouteGuide"), nullptr);
  const ScreenImage image = shoot("city-minimap");
  const window::PlacedUi map = placed("Canvas/HUD/Minimap");
  const float side = std::min(map.rect.width, map.rect.height);
  const float cx = map.rect.x + map.rect.width / 2, cy = map.rect.y + map.rect.height / 2;
  const auto around = [&](float dx, float dy, float half) {
    return window::ScreenRect{cx + dx * side - half, cy + dy * side - half, 2 * half, 2 * half};
  };
  // The map's dark face, off the road to the side.
  EXPECT_GT(image.shareNear(around(0.3f, 0.0f, side * 0.05f), {0.08f, 0.13f, 0.18f, 1}, 45, 0), 0.8)
      << "no map face";
  // The bus's arrow in the middle, white.
  EXPECT_GT(image.shareNear(around(0, 0, side * 0.04f), {1, 1, 1, 1}, 40, 0), 0.4) << "no bus arrow";
  // The way ahead, between the bus and the pick-up's dot, in the guide's colour; the road behind in grey.
  EXPECT_GT(image.shareNear(around(0, -0.22f, side * 0.012f), {1.0f, 0.76f, 0.16f, 1}, 50, 0), 0.5)
      << "no way ahead";
  EXPECT_GT(image.shareNear(around(0, 0.36f, side * 0.012f), {0.66f, 0.7f, 0.76f, 1}, 40, 0), 0.5)
      << "no road behind";
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{844, 390}}) {
    const window::LayoutReport report = window_->layoutReport(engine(), w, h);
    const auto shown = std::find_if(report.elements.begin(), report.elements.end(),
                                    [](const auto& e) { return e.name == "Canvas/HUD/Minimap"; });
    ASSERT_NE(shown, report.elements.end()) << w << "x" << h;
    EXPECT_EQ(shown->kind, "minimap");
    EXPECT_EQ(report.problems(), std::vector<std::string>{}) << w << "x" << h;
  }
}

// The completion panel after its interstitial: its buttons, and beside them the card of what the
// level earned, its coins counted up, all clear of the rectangle ad the completion shows.
TEST_F(Screens, CompletionWithWhatTheLevelEarned) {
  until("Menu");
  boardAndDrive("OffRoadMode", 2, "Holder");
  call("Holder", "Complete_Bus");
  for (int i = 0; i < 600 && !network().showing(); ++i) frames(1);
  if (network().showing()) {
    const window::UiLayout layout(kWidth, kHeight);
    const window::ScreenRect close = window::AdOverlayRenderer::closeControl(layout);
    window::AdOverlayRenderer::tap(engine().screenOverlay(), layout, close.x + close.width / 2,
                                   close.y + close.height / 2);
    frames(3);
  }
  ASSERT_FALSE(network().showing());
  seconds(1.5);
  const ScreenImage image = shoot("complete");
  expectButtonsShown(image, "Canvas/CompletePanel", 3);
  expectShown(image, {"Canvas/CompletePanel/Results", "Canvas/CompletePanel/Results/CoinIcon"});
  EXPECT_EQ(object("Canvas/CompletePanel/Results/Coins").ui->text, "+1250");
  const window::PlacedUi coins = placed("Canvas/CompletePanel/Results/Coins");
  EXPECT_GT(image.shareNear(coins.rect, coins.ui->color, 50, 0), 0.03) << "the coins' figures";
  for (const char* line : {"Checkpoints", "Time", "Next"}) {
    const window::PlacedUi p = placed(std::string("Canvas/CompletePanel/Results/") + line);
    EXPECT_FALSE(p.ui->text.empty()) << line;
    EXPECT_GT(image.shareNear(p.rect, p.ui->color, 60, 0), 0.01) << line << ": no text drawn";
  }
  const auto ads = adRects();
  EXPECT_FALSE(ads.empty()) << "the completion's rectangle ad";
  for (const window::ScreenRect& ad : ads) {
    for (const char* path :
         {"Canvas/CompletePanel/Results", "Canvas/CompletePanel/Next", "Canvas/CompletePanel/Home"}) {
      EXPECT_FALSE(overlaps(ad, placed(path).rect)) << path << " under an ad";
    }
  }
}

TEST_F(Screens, PauseAfterItsInterstitial) {
  until("Menu");
  boardAndDrive("OffRoadMode", 2, "Holder");
  tap("Canvas/HUD/Pause");
  // The interstitial comes after the ad manager's loading panel.
  for (int i = 0; i < 600 && !network().showing(); ++i) frames(1);
  ASSERT_EQ(network().showing(), sdk::ads::AdFormat::Interstitial);
  frames(1);
  const ScreenImage ad = shoot("interstitial");
  {
    // The test-ad mark in the top-left corner, with its words on it.
    const window::ScreenRect corner{0, 0, kWidth * 0.25f, kHeight * 0.2f};
    EXPECT_GT(ad.shareNear(corner, kTestAdMark, 30, 0), 0.1) << "no test-ad mark";
    const window::UiLayout layout(kWidth, kHeight);
    // The ad covers the game: the pause panel's buttons are not to be seen.
    for (const char* path : {"Canvas/PausePanel/Resume", "Canvas/PausePanel/Home"}) {
      const window::PlacedUi p = placed(path);
      EXPECT_LT(ad.shareNear(p.rect, p.ui->color, 12), 0.05) << path << " shows through the ad";
    }
    // The close control, and a tap on it closes the ad.
    const window::ScreenRect close = window::AdOverlayRenderer::closeControl(layout);
    EXPECT_GT(difference(ad.mean(close), ad.meanAround(close)), 8) << "no close control";
    ASSERT_TRUE(window::AdOverlayRenderer::tap(engine().screenOverlay(), layout, close.x + close.width / 2,
                                               close.y + close.height / 2));
  }
  frames(3);
  ASSERT_FALSE(network().showing()) << "the close control did not close the ad";
  seconds(1);
  const ScreenImage image = shoot("pause");
  expectButtonsShown(image, "Canvas/PausePanel", 3);
  // The HUD is off under the pause panel, the level's caption and counters with it.
  EXPECT_FALSE(object("Canvas/HUD").activeInHierarchy());
}

// A first start where the rules ask for consent, with a player at the screen: the consent form over
// the boot scene, dimmed under it, with its buttons and then its options page's switches where the
// form's layout puts them.
TEST_F(Screens, ConsentFormOverTheBootScene) {
  host_->module<host::ConsentHostModule>()->setScriptAnswersForm(true);
  frames(3);
  const auto& form = engine().screenOverlay().form;
  ASSERT_TRUE(form);
  const window::UiLayout layout(kWidth, kHeight);
  window::FormOverlayRenderer::Placed placed = window::FormOverlayRenderer::place(*form, layout);
  ScreenImage image = shoot("consent-form");
  const engine::Color card{0.96f, 0.97f, 0.98f, 1.0f}, primary{0.15f, 0.39f, 0.79f, 1.0f},
      secondary{0.82f, 0.86f, 0.9f, 1.0f}, ink{0.17f, 0.2f, 0.25f, 1.0f};
  EXPECT_GT(image.shareNear(placed.card, card, 24), 0.5) << "the form's card";
  EXPECT_GT(image.shareNear(placed.text, ink, 60, 0), 0.02) << "its text";
  ASSERT_EQ(placed.controls.size(), 3u);
  for (std::size_t i = 0; i < placed.controls.size(); ++i) {
    std::string why;
    EXPECT_TRUE(image.shows(placed.controls[i], i == 0 ? primary : secondary, why)) << i << ": " << why;
  }
  // The boot scene under it, dimmed: darker than its own dark blue.
  const Rgb beside = image.mean({0, 0, placed.card.x - 4, static_cast<float>(kHeight)});
  EXPECT_LT(beside.r + beside.g + beside.b, 16 + 36 + 58) << "the scene under the form is dimmed";

  engine().screenOverlay().formTapped = 2;  // Manage options
  frames(1);
  ASSERT_TRUE(form);
  placed = window::FormOverlayRenderer::place(*form, layout);
  image = shoot("consent-form-options");
  ASSERT_EQ(placed.controls.size(), 4u);
  const engine::Color row{0.88f, 0.91f, 0.94f, 1.0f}, off{0.55f, 0.59f, 0.64f, 1.0f};
  for (std::size_t i = 0; i < 3; ++i) {
    const window::ScreenRect& r = placed.controls[i];
    EXPECT_GT(image.shareNear(r, row, 24), 0.4) << "switch row " << i;
    EXPECT_GT(image.shareNear({r.x + r.width * 0.8f, r.y, r.width * 0.2f, r.height}, off, 30, 0), 0.1)
        << "switch " << i << " drawn off";
  }
  std::string why;
  EXPECT_TRUE(image.shows(placed.controls[3], primary, why)) << "Save: " << why;
}

}  // namespace
}  // namespace screens
