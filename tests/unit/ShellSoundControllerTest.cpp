/*
 * Drives a menu's sound controller through button taps and direct calls, and compares its two
 * static flags with the music source, the click count and the four indicator objects. The fixture
 * enters the menu before each test, because the controller sets its switches as it starts. The
 * flags and Instance are static and so outlive any one world; entering the menu afresh is what
 * brings both flags back to on before a test looks at them.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/shell/SceneList.h"
#include "game/shell/SoundController.h"
#include "tests/unit/TestWorld.h"

namespace game {
namespace {

using testworld::startedGame;
using testworld::TestWorld;

// The controller carries its two sound sources; the indicators and buttons belong to the scene.
constexpr const char* kMenuScene = R"({
  "name": "Menu",
  "objects": [
    {"name": "Sound", "components": [{"class": "SoundController", "fields": {
        "click": "Sound/Click", "BGMusic": "Sound/Music",
        "musicOff": "Panel/MusicOff", "musicOn": "Panel/MusicOn",
        "soundOff": "Panel/SoundOff", "soundOn": "Panel/SoundOn"}}],
     "children": [{"name": "Click", "sound": {"clip": "click"}},
                  {"name": "Music", "sound": {"clip": "music", "loop": true}}]},
    {"name": "Panel", "ui": {"kind": "panel"}, "children": [
      {"name": "MusicButton", "ui": {"kind": "button",
         "onClick": {"object": "Sound", "class": "SoundController", "op": "Music"}}},
      {"name": "SoundButton", "ui": {"kind": "button",
         "onClick": {"object": "Sound", "class": "SoundController", "op": "Sound"}}},
      {"name": "MusicOn", "active": false}, {"name": "MusicOff"},
      {"name": "SoundOn", "active": false}, {"name": "SoundOff"}
    ]}
  ]
})";

class SoundControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { enterMenu(); }

  // The switch to a scene happens at the end of a frame; its components start in the next one.
  void enterMenu() {
    world.engine().scenes().load(game::kMenuScene);
    world.frames(2);
    // When this fails inside SetUp, GoogleTest skips the test body; when a test calls enterMenu(),
    // it returns from this helper only.
    ASSERT_EQ(world.scene(), game::kMenuScene);
  }
  // Looked up on each call, as a scene change can replace the controller and its sources; a
  // reference kept across enterMenu() could point at a destroyed object.
  SoundController& controller() { return world.component<SoundController>("Sound"); }
  engine::SoundSource& music() { return *world.object("Sound/Music").sound; }
  engine::SoundSource& click() { return *world.object("Sound/Click").sound; }
  bool shown(const std::string& indicator) { return world.object("Panel/" + indicator).activeSelf(); }

  TestWorld world{startedGame({{"Menu", kMenuScene}})};
};

// The scene file has both On indicators inactive and both Off ones active, so the indicator checks
// hold only if starting the controller has swapped them.
TEST_F(SoundControllerTest, StartTurnsBothSwitchesOnAndTheMusicWithThem) {
  EXPECT_EQ(SoundController::Instance, &controller());
  EXPECT_TRUE(SoundController::isMusic);
  EXPECT_TRUE(SoundController::isSound);
  EXPECT_TRUE(music().isPlaying());
  EXPECT_TRUE(shown("MusicOn"));
  EXPECT_FALSE(shown("MusicOff"));
  EXPECT_TRUE(shown("SoundOn"));
  EXPECT_FALSE(shown("SoundOff"));
}

struct PressCase {
  const char* name;
  std::vector<const char*> buttons;
  bool isMusic;
  bool isSound;
};
void PrintTo(const PressCase& c, std::ostream* os) {
  *os << c.name;
}

class SoundSwitchTest : public SoundControllerTest, public ::testing::WithParamInterface<PressCase> {};

// Each switch moves its own flag, its own pair of indicators and (for music) the music only.
TEST_P(SoundSwitchTest, PressesToggleTheirOwnSwitch) {
  // Taps go through the scene's onClick data, so the wiring from button to operation is tested
  // along with the operation.
  for (const char* button : GetParam().buttons) ASSERT_TRUE(world.engine().tap(world.object(button)));
  EXPECT_EQ(SoundController::isMusic, GetParam().isMusic);
  EXPECT_EQ(SoundController::isSound, GetParam().isSound);
  EXPECT_EQ(music().isPlaying(), GetParam().isMusic);
  EXPECT_EQ(shown("MusicOn"), GetParam().isMusic);
  EXPECT_EQ(shown("MusicOff"), !GetParam().isMusic);
  EXPECT_EQ(shown("SoundOn"), GetParam().isSound);
  EXPECT_EQ(shown("SoundOff"), !GetParam().isSound);
}

// Two presses of one button show that it toggles: on, off, on. The BothOff case presses each
// button once and shows that neither switch resets the other.
INSTANTIATE_TEST_SUITE_P(
    Presses, SoundSwitchTest,
    ::testing::Values(PressCase{"MusicOff", {"Panel/MusicButton"}, false, true},
                      PressCase{"MusicBackOn", {"Panel/MusicButton", "Panel/MusicButton"}, true, true},
                      PressCase{"SoundOff", {"Panel/SoundButton"}, true, false},
                      PressCase{"BothOff", {"Panel/SoundButton", "Panel/MusicButton"}, false, false},
                      PressCase{"SoundOffAndOn", {"Panel/SoundButton", "Panel/SoundButton"}, true, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(SoundControllerTest, ClickSoundsOnlyWithSoundOn) {
  controller().PlayClick();
  EXPECT_EQ(click().playCount(), 1);
  world.engine().tap(world.object("Panel/SoundButton"));
  controller().PlayClick();
  // The count stays at 1 from the first click: with the sound off, the second call plays nothing.
  EXPECT_EQ(click().playCount(), 1);
  EXPECT_TRUE(music().isPlaying()) << "the sound switch leaves the music alone";
}

TEST_F(SoundControllerTest, ReturnToTheMenuTurnsTheMusicOnAgain) {
  SoundController* first = &controller();
  // Music goes off before leaving the menu, so the next scene can show that the setting is kept
  // and the return can show that it is reset.
  world.engine().tap(world.object("Panel/MusicButton"));
  ASSERT_FALSE(SoundController::isMusic);

  world.engine().scenes().load(kHolderBusScene);
  world.frames(2);
  ASSERT_EQ(world.scene(), kHolderBusScene);
  // Kept across the change, with the sources it carries; the menu's indicators are gone.
  EXPECT_EQ(SoundController::Instance, first);
  EXPECT_FALSE(world.object("Sound/Music").sound->isPlaying());
  SoundController::Instance->PlayClick();
  // The sound flag has not been switched off, so the click still plays away from the menu.
  EXPECT_EQ(world.object("Sound/Click").sound->playCount(), 1);
  // A switch pressed away from the menu has no indicators to move, only the flag and the music.
  SoundController::Instance->Music();
  EXPECT_TRUE(world.object("Sound/Music").sound->isPlaying());
  // Off again after the press above turned it on, so that the return to the menu has a switch to
  // reset.
  SoundController::Instance->Music();

  enterMenu();
  EXPECT_NE(SoundController::Instance, first);
  EXPECT_EQ(SoundController::Instance, &controller());
  EXPECT_EQ(world.engine().components("SoundController").size(), 1u) << "the earlier controller is destroyed";
  EXPECT_TRUE(SoundController::isMusic);
  EXPECT_TRUE(SoundController::isSound);
  EXPECT_TRUE(music().isPlaying());
  EXPECT_TRUE(shown("MusicOn"));
  EXPECT_FALSE(shown("MusicOff"));
}

}  // namespace
}  // namespace game
