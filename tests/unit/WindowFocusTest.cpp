// The menus with the keys alone, on the game's real screens: the focus shows at the main action on the
// first key, the arrows move it, Tab and Shift+Tab go round, Enter and Space press it, Escape goes back
// and the panel that comes up starts at its own main action; a finger hides it again. In a level the
// arrows steer, and only Tab brings the focus onto the driving screen.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/unit/PhoneWindowFixture.h"

namespace window {
namespace {

using Kind = PlatformEvent::Kind;

class WindowFocusTest : public PhoneWindowFixture {
 protected:
  void send(std::vector<PlatformEvent> events) {
    platform_->pending = std::move(events);
    ASSERT_TRUE(window_->handleEvents(host_->engine()));
    host_->runFrame();
    // The panel a press opened offers its buttons at the next events.
    ASSERT_TRUE(window_->handleEvents(host_->engine()));
    host_->runFrame();
  }
  void key(const std::string& name) {
    send({testsupport::keyEvent(Kind::KeyDown, name), testsupport::keyEvent(Kind::KeyUp, name)});
  }
  const std::string& focus() { return host_->engine().focus().current(); }
};

TEST_F(WindowFocusTest, KeysAloneGoThroughTheMenu) {
  engine::Engine& e = host_->engine();
  for (int frame = 0; frame < 900 && e.scenes().activeSceneName() != "Menu"; ++frame) host_->runFrame();
  ASSERT_EQ(e.scenes().activeSceneName(), "Menu");
  // What comes up over the menu at its start has come and gone: the ad network's loading panel and
  // ad (Escape closes it, as for a player), and a first start's welcome.
  for (int frame = 0; frame < 900; ++frame) {
    const engine::OverlaySurface* ad = e.screenOverlay().fullScreen();
    if (ad && ad->closable) key("escape");
    const engine::SceneObject* loading = e.scenes().findObject("AdmobAdManager/loadingAdPanel");
    if (frame > 60 && !ad && !(loading && loading->activeInHierarchy())) break;
    send({});
  }
  // A first start asks for a profile: Enter starts it.
  if (object("Canvas/ProfilePanel").activeInHierarchy()) {
    EXPECT_EQ(focus(), "Canvas/ProfilePanel/Start");
    key("return");
    ASSERT_FALSE(object("Canvas/ProfilePanel").activeInHierarchy());
  }
  EXPECT_EQ(focus(), "Canvas/MainMenuPanel/PlayButton") << "the main action";
  e.focus().shown = false;

  struct Step {
    const char* key;
    const char* focus;
  };
  const Step steps[] = {
      {"down", "Canvas/MainMenuPanel/PlayButton"},  // the first key only shows it
      {"down", "Canvas/MainMenuPanel/GarageButton"},
      {"down", "Canvas/MainMenuPanel/SettingsButton"},
      {"up", "Canvas/MainMenuPanel/GarageButton"},
      {"tab", "Canvas/MainMenuPanel/SettingsButton"},
      {"space", "Canvas/SettingsPanel/MusicButton"},  // pressed: the settings' own main action
      {"right", "Canvas/SettingsPanel/SoundButton"},
      {"escape", "Canvas/MainMenuPanel/PlayButton"},  // back, and the menu starts again at Play
      {"return", "Canvas/ModePanel/City"},
      {"right", "Canvas/ModePanel/Snow"},
      {"left", "Canvas/ModePanel/City"},
      {"return", "Canvas/LevelsPanel/Level0"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.key) + " to " + s.focus);
    key(s.key);
    EXPECT_TRUE(e.focus().shown);
    EXPECT_EQ(focus(), s.focus);
  }
  // Shift+Tab goes back round: from the first level to the panel's way back.
  send({testsupport::keyEvent(Kind::KeyDown, "left shift")});
  key("tab");
  send({testsupport::keyEvent(Kind::KeyUp, "left shift")});
  EXPECT_EQ(focus(), "Canvas/LevelsPanel/Back");

  // A finger hides it, and the next key shows it again where it was.
  send({testsupport::pointerEvent(Kind::PointerDown, 1, 5, 5),
        testsupport::pointerEvent(Kind::PointerUp, 1, 5, 5)});
  EXPECT_FALSE(e.focus().shown);
  key("right");
  EXPECT_TRUE(e.focus().shown);
  EXPECT_EQ(focus(), "Canvas/LevelsPanel/Back");

  // Into the first level: past the intro (Skip is the focus) and the instruction (OK).
  key("left");
  key("tab");
  ASSERT_EQ(focus(), "Canvas/LevelsPanel/Level0");
  key("return");
  for (int frame = 0; frame < 900 && e.scenes().activeSceneName() != "HolderBus"; ++frame) send({});
  ASSERT_EQ(e.scenes().activeSceneName(), "HolderBus");
  for (int frame = 0; frame < 300 && !object("Canvas/Intro/Intro0/Skip").activeInHierarchy(); ++frame)
    send({});
  EXPECT_EQ(focus(), "Canvas/Intro/Intro0/Skip");
  key("return");
  for (int frame = 0; frame < 300 && !object("Canvas/Instructions/Instruction0/Okay").activeInHierarchy();
       ++frame)
    send({});
  EXPECT_EQ(focus(), "Canvas/Instructions/Instruction0/Okay");
  key("space");
  ASSERT_EQ(window_->controls().mode(), ControlsMode::OnFoot);

  // On the driving screen the arrows walk and steer and move no focus, and none is drawn...
  const std::string before = focus();
  send({testsupport::keyEvent(Kind::KeyDown, "right")});
  EXPECT_EQ(e.input().axis("Horizontal"), 1.0f);
  send({testsupport::keyEvent(Kind::KeyUp, "right")});
  EXPECT_EQ(focus(), before);
  // ...until Tab brings it there, at the HUD's main action (not its pause); then Enter presses it.
  key("tab");
  EXPECT_TRUE(e.focus().shown);
  EXPECT_EQ(focus(), "Canvas/HUD/Horn");
  send({testsupport::keyEvent(Kind::KeyDown, "left shift")});
  key("tab");
  send({testsupport::keyEvent(Kind::KeyUp, "left shift")});
  ASSERT_EQ(focus(), "Canvas/HUD/Pause");
  key("return");
  for (int frame = 0; frame < 600 && focus() != "Canvas/PausePanel/Resume"; ++frame) {
    const engine::OverlaySurface* ad = e.screenOverlay().fullScreen();
    if (ad && ad->closable) key("escape");
    send({});
  }
  EXPECT_TRUE(object("Canvas/PausePanel").activeInHierarchy());
  EXPECT_EQ(focus(), "Canvas/PausePanel/Resume") << "the pause starts at its main action";
  key("down");
  EXPECT_EQ(focus(), "Canvas/PausePanel/Restart") << "the arrows move it off the driving screen";
}

}  // namespace
}  // namespace window
