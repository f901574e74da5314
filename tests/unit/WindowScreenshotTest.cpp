// The game's real boot and menu scenes drawn offscreen on the software rasterizer: each picture is
// checked for what must be on it with tolerant checks, and kept in screenshots/ of the build's test
// folder for a person to look at.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/SceneObject.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "tests/unit/TestWorld.h"
#include "window/GameWindow.h"
#include "window/ui/UiLayout.h"

namespace window {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Share {
  double near = 0;  // of the rectangle's pixels, how many are near the colour
};

bool nearColour(Image::Pixel p, const engine::Color& c, int tolerance) {
  auto channel = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
  return std::abs(p.r - channel(c.r)) <= tolerance && std::abs(p.g - channel(c.g)) <= tolerance &&
         std::abs(p.b - channel(c.b)) <= tolerance;
}

// The share of a rectangle's pixels (a few pixels in from its edges) near a colour.
double shareNear(const Image& image, const ScreenRect& r, const engine::Color& c, int tolerance = 24) {
  const int x0 = static_cast<int>(r.x) + 3, y0 = static_cast<int>(r.y) + 3;
  const int x1 = static_cast<int>(r.x + r.width) - 3, y1 = static_cast<int>(r.y + r.height) - 3;
  long total = 0, hits = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) {
      ++total;
      hits += nearColour(image.at(x, y), c, tolerance) ? 1 : 0;
    }
  }
  return total ? static_cast<double>(hits) / static_cast<double>(total) : 0.0;
}

std::size_t distinctColours(const Image& image) {
  std::set<std::uint32_t> seen;
  for (int y = 0; y < image.height; y += 4) {
    for (int x = 0; x < image.width; x += 4) {
      const Image::Pixel p = image.at(x, y);
      seen.insert(static_cast<std::uint32_t>(p.r) << 16 | static_cast<std::uint32_t>(p.g) << 8 | p.b);
    }
  }
  return seen.size();
}

class WindowScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::GameHostSettings settings = host::GameHostSettings::forGame();
    settings.assets = BUSGAME_SOURCE_DIR;
    settings.dataDir = folder_.data();
    settings.logToStderr = false;
    host_ = std::make_unique<host::GameHost>(std::move(settings), host::gameModules());
    host_->start();
    PlatformOptions options;
    options.offscreen = true;
    options.width = kWidth;
    options.height = kHeight;
    std::string problem;
    window_ = GameWindow::open(options, problem);
    ASSERT_TRUE(window_) << problem;
  }

  // The current frame, kept as screenshots/NAME.png.
  Image shoot(const std::string& name) {
    Image image = window_->capture(host_->engine(), kWidth, kHeight);
    std::filesystem::create_directories("screenshots");
    std::string problem;
    EXPECT_TRUE(image.writePng("screenshots/" + name + ".png", problem)) << problem;
    return image;
  }

  PlacedUi placed(const std::string& path) {
    const UiLayout layout(kWidth, kHeight);
    for (const PlacedUi& p : layout.layout(host_->engine().scenes())) {
      if (p.object->path() == path) return p;
    }
    ADD_FAILURE() << "no active UI element " << path;
    return {};
  }

  testworld::TestFolder folder_;
  std::unique_ptr<host::GameHost> host_;
  std::unique_ptr<GameWindow> window_;
};

TEST_F(WindowScreenshotTest, BootSceneShowsTheSplashWithItsLogoAndCaption) {
  const Image image = shoot("boot");
  ASSERT_EQ(image.width, kWidth);
  const PlacedUi canvas = placed("SplashCanvas");
  const PlacedUi logo = placed("SplashCanvas/Logo");
  const PlacedUi caption = placed("SplashCanvas/Caption");
  ASSERT_TRUE(canvas.ui && logo.ui && caption.ui);
  // The canvas's colour all round the logo; the logo's picture (the painted bus, yellow, over a
  // white tint) where the scene puts it, and not beside it.
  EXPECT_GT(shareNear(image, {0, 0, kWidth, 60}, canvas.ui->color), 0.95);
  EXPECT_GT(shareNear(image, {0, kHeight - 60, kWidth, 60}, canvas.ui->color), 0.95);
  const engine::Color busYellow{1.0f, 0.757f, 0.027f, 1};
  EXPECT_GT(shareNear(image, logo.rect, busYellow), 0.15);
  EXPECT_LT(shareNear(image, {logo.rect.x - 20, logo.rect.y, 16, logo.rect.height}, busYellow), 0.05);
  // The caption is text: some of its box in the text's colour, most of it not.
  const double ink = shareNear(image, caption.rect, caption.ui->color, 60);
  EXPECT_GT(ink, 0.01);
  EXPECT_LT(ink, 0.6);
}

TEST_F(WindowScreenshotTest, MenuShowsItsButtonsWithTheirLabels) {
  for (int frame = 0; frame < 900 && host_->engine().scenes().activeSceneName() != "Menu"; ++frame)
    host_->runFrame();
  ASSERT_EQ(host_->engine().scenes().activeSceneName(), "Menu");
  host_->runFrame();
  // A first run opens the profile dialog over the main menu: its button shows, the menu's do not.
  {
    // The title types itself out first.
    engine::SceneObject* heading = host_->engine().scenes().findObject("Canvas/Title");
    ASSERT_TRUE(heading && heading->ui);
    for (int frame = 0; frame < 900 && heading->ui->text != "Choose your route"; ++frame) host_->runFrame();
    const Image firstRun = shoot("menu-first-run");
    const PlacedUi start = placed("Canvas/ProfilePanel/Start");
    const PlacedUi play = placed("Canvas/MainMenuPanel/PlayButton");
    ASSERT_TRUE(start.ui && play.ui);
    EXPECT_GT(shareNear(firstRun, start.rect, start.ui->color), 0.5);
    EXPECT_LT(shareNear(firstRun, play.rect, play.ui->color), 0.1);
    const PlacedUi title = placed("Canvas/Title");
    ASSERT_TRUE(title.ui);
    EXPECT_GT(shareNear(firstRun, title.rect, title.ui->color, 40), 0.01) << "the title is covered";
    ASSERT_TRUE(host_->engine().tap(*start.object));
    host_->runFrame();
  }
  const Image image = shoot("menu");
  EXPECT_GT(distinctColours(image), 8u) << "a blank or flat picture";
  for (const std::string path : {"Canvas/MainMenuPanel/PlayButton", "Canvas/MainMenuPanel/GarageButton",
                                 "Canvas/MainMenuPanel/RateUs", "Canvas/MainMenuPanel/QuickDrive"}) {
    SCOPED_TRACE(path);
    const PlacedUi button = placed(path);
    ASSERT_TRUE(button.ui);
    // The button's colour over most of it, and its label in white inside it.
    EXPECT_GT(shareNear(image, button.rect, button.ui->color), 0.5);
    const double label = shareNear(image, button.rect, {1, 1, 1, 1}, 40);
    EXPECT_GT(label, 0.003);
    EXPECT_LT(label, 0.5);
  }
}

// The chosen quality level is framed in the selected colour just outside its button; the others are
// not. The ring lies clear of the button, so its colour is the ring's own and not a label's.
TEST_F(WindowScreenshotTest, TheChosenOptionIsFramed) {
  for (int frame = 0; frame < 900 && host_->engine().scenes().activeSceneName() != "Menu"; ++frame)
    host_->runFrame();
  host_->runFrame();
  engine::SceneObject* start = host_->engine().scenes().findObject("Canvas/ProfilePanel/Start");
  if (start && start->activeInHierarchy()) {
    ASSERT_TRUE(host_->engine().tap(*start));
  }
  engine::SceneObject* settings = host_->engine().scenes().findObject("Canvas/MainMenuPanel/SettingsButton");
  ASSERT_TRUE(settings && host_->engine().tap(*settings));
  host_->runFrame();
  const Image image = shoot("settings");
  const engine::Color ring{1.0f, 0.84f, 0.29f, 1.0f};
  // A strip along the top edge, a few pixels above the button, short of its rounded corners.
  auto above = [](const ScreenRect& r) {
    return ScreenRect{r.x + r.width * 0.25f, r.y - 6, r.width * 0.5f, 9};
  };
  for (int level = 0; level < 6; ++level) {
    SCOPED_TRACE(level);
    const PlacedUi button = placed("Canvas/SettingsPanel/Quality/Quality" + std::to_string(level));
    ASSERT_TRUE(button.ui);
    const double framed = shareNear(image, above(button.rect), ring, 48);
    if (level == 2) {
      EXPECT_TRUE(button.ui->selected);
      EXPECT_GT(framed, 0.2);
    } else {
      EXPECT_LT(framed, 0.02);
    }
  }
}

}  // namespace
}  // namespace window
