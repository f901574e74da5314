// Escape on the game's real screens takes each screen's way back, as a tap on it would: the menu's
// panels back to the main menu, a notice's OK before the screen's own way back, the test-drive yard
// back to the menu scene.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/unit/PhoneWindowFixture.h"

namespace window {
namespace {

using Kind = PlatformEvent::Kind;

class WindowWaysBackTest : public PhoneWindowFixture {
 protected:
  void frames(int count) {
    for (int i = 0; i < count; ++i) host_->runFrame();
  }
  void escape() {
    platform_->pending = {testsupport::keyEvent(Kind::KeyDown, "escape"),
                          testsupport::keyEvent(Kind::KeyUp, "escape")};
    ASSERT_TRUE(window_->handleEvents(host_->engine()));
    frames(2);
  }
  void tap(const std::string& path) {
    ASSERT_TRUE(host_->engine().tap(object(path))) << path;
    frames(1);
  }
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
