// Escape on the game's real screens takes each screen's way back, as a tap on it would: the menu's
// panels back to the main menu, a notice's OK before the screen's own way back, the test-drive yard
// back to the menu scene.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/unit/TestWorld.h"
#include "window/GameWindow.h"

namespace window {
namespace {

using Kind = PlatformEvent::Kind;

class WindowWaysBackTest : public ::testing::Test {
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
    options.width = 844;
    options.height = 390;
    std::string problem;
    std::unique_ptr<Platform> surface = openSdlPlatform(options, problem);
    ASSERT_TRUE(surface) << problem;
    auto scripted = std::make_unique<testsupport::ScriptedPlatform>(std::move(surface));
    platform_ = scripted.get();
    window_ = GameWindow::open(std::move(scripted), false, problem);
    ASSERT_TRUE(window_) << problem;
  }

  void frames(int count) {
    for (int i = 0; i < count; ++i) host_->runFrame();
  }
  void escape() {
    platform_->pending = {testsupport::keyEvent(Kind::KeyDown, "escape"),
                          testsupport::keyEvent(Kind::KeyUp, "escape")};
    ASSERT_TRUE(window_->handleEvents(host_->engine()));
    frames(2);
  }
  engine::SceneObject& object(const std::string& path) {
    engine::SceneObject* found = host_->engine().scenes().findObject(path);
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
  void tap(const std::string& path) {
    ASSERT_TRUE(host_->engine().tap(object(path))) << path;
    frames(1);
  }

  testworld::TestFolder folder_;
  std::unique_ptr<host::GameHost> host_;
  testsupport::ScriptedPlatform* platform_ = nullptr;
  std::unique_ptr<GameWindow> window_;
};

TEST_F(WindowWaysBackTest, EscapeTakesEachScreensWayBack) {
  for (int frame = 0; frame < 900 && host_->engine().scenes().activeSceneName() != "Menu"; ++frame) frames(1);
  ASSERT_EQ(host_->engine().scenes().activeSceneName(), "Menu");
  frames(1);
  if (object("Canvas/ProfilePanel").activeInHierarchy()) tap("Canvas/ProfilePanel/Start");
  const struct {
    const char* screen;
    const char* button;
  } panels[] = {{"Canvas/SettingsPanel", "Canvas/MainMenuPanel/SettingsButton"},
                {"Canvas/PlayersPanel", "Canvas/MainMenuPanel/GarageButton"},
                {"Canvas/ModePanel", "Canvas/MainMenuPanel/PlayButton"},
                {"Canvas/ExitPanel", "Canvas/MainMenuPanel/ExitButton"}};
  for (const auto& p : panels) {
    SCOPED_TRACE(p.screen);
    tap(p.button);
    ASSERT_TRUE(object(p.screen).activeInHierarchy());
    escape();
    EXPECT_FALSE(object(p.screen).activeInHierarchy());
    EXPECT_TRUE(object("Canvas/MainMenuPanel").activeInHierarchy());
  }
  // A notice over the garage closes first, and the garage stays.
  tap("Canvas/MainMenuPanel/GarageButton");
  tap("Canvas/PlayersPanel/NextArrow");
  tap("Canvas/PlayersPanel/BuyButton");
  ASSERT_TRUE(object("Canvas/PlayersPanel/NotEnoughMoney").activeInHierarchy());
  escape();
  EXPECT_FALSE(object("Canvas/PlayersPanel/NotEnoughMoney").activeInHierarchy());
  EXPECT_TRUE(object("Canvas/PlayersPanel").activeInHierarchy());
  // The test drive goes back to the menu scene.
  tap("Canvas/PlayersPanel/TestDrive");
  frames(2);
  ASSERT_EQ(host_->engine().scenes().activeSceneName(), "GamePlay");
  escape();
  EXPECT_EQ(host_->engine().scenes().activeSceneName(), "Menu");
}

}  // namespace
}  // namespace window
