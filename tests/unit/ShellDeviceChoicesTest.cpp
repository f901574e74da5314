// The settings' choices that depend on the device: tilt steering offered only where the device tells
// its tilt (and dropped when it stops), the vibration switch only where it can vibrate, saying which
// way it stands.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/RunSettings.h"
#include "game/shell/TiltChoice.h"
#include "game/shell/VibrationSwitch.h"
#include "tests/unit/TestWorld.h"

namespace game {
namespace {

using nlohmann::json;
using testworld::startedGame;
using testworld::TestWorld;

// Both components sit on the parent row and name the buttons by path, so hiding a button leaves
// the object that carries its component active and able to show it again.
const json kSettings = {{"name", "Boot"},
                        {"objects",
                         {{{"name", "Row"},
                           {"components",
                            {{{"class", "TiltChoice"}, {"fields", {{"button", "Row/Tilt"}}}},
                             {{"class", "VibrationSwitch"}, {"fields", {{"button", "Row/Vibration"}}}}}},
                           {"children",
                            {{{"name", "Tilt"}, {"ui", {{"kind", "button"}}}},
                             {{"name", "Vibration"}, {"ui", {{"kind", "button"}}}}}}}}}};

// The operation of the world's one component of that class, as a button's call runs it.
void run(TestWorld& world, const char* className, const char* operation) {
  const auto found = world.engine().components(className);
  // A failed assertion here returns from this helper only; the calling test goes on to its next
  // line.
  ASSERT_EQ(found.size(), 1u);
  ASSERT_TRUE(world.engine().runOperation(*found.front(), operation));
}

TEST(ShellDeviceChoices, TiltIsOfferedAndTakenOnlyWhereTheDeviceTellsIt) {
  TestWorld world{startedGame({{"Boot", kSettings}})};
  engine::Engine& e = world.engine();
  world.frames(1);
  EXPECT_FALSE(world.object("Row/Tilt").activeSelf()) << "no sensor: no choice";
  // Runs the operation directly, past the hidden button, so the component's own refusal is what
  // gets tested.
  run(world, "TiltChoice", "tilt");
  EXPECT_FALSE(e.run().tiltSteering) << "nor taken by a call";
  // The components take up the device's state as frames pass, so a frame runs between setting it
  // and looking at the button.
  e.device().tilt = true;
  world.frames(1);
  EXPECT_TRUE(world.object("Row/Tilt").activeSelf()) << "its first reading brings the choice";
  run(world, "TiltChoice", "tilt");
  EXPECT_TRUE(e.run().tiltSteering);
  run(world, "TiltChoice", "touch");
  EXPECT_FALSE(e.run().tiltSteering) << "the other two give the wheel back to the fingers";
  // Tilt is taken once more so that losing the sensor has a choice to drop; after the touch
  // operation the flag is already false and the check below would prove nothing.
  run(world, "TiltChoice", "tilt");
  e.device().tilt = false;
  world.frames(1);
  EXPECT_FALSE(e.run().tiltSteering) << "a device that stops telling its tilt steers by finger";
  EXPECT_FALSE(world.object("Row/Tilt").activeSelf());
}

TEST(ShellDeviceChoices, TheVibrationSwitchShowsWhereTheDeviceVibratesAndSaysHowItStands) {
  TestWorld world{startedGame({{"Boot", kSettings}})};
  engine::Engine& e = world.engine();
  world.frames(1);
  EXPECT_FALSE(world.object("Row/Vibration").activeSelf());
  e.device().vibration = true;
  world.frames(1);
  ASSERT_TRUE(world.object("Row/Vibration").activeSelf());
  EXPECT_EQ(world.ui("Row/Vibration").text, "Vibration on");
  // No frame runs between the operation and the checks: Toggle itself flips the flag and rewrites
  // the text. The switch starts on, as the first text shows, so two runs lead to off and back to
  // on.
  run(world, "VibrationSwitch", "Toggle");
  EXPECT_FALSE(e.device().vibrationOn);
  EXPECT_EQ(world.ui("Row/Vibration").text, "Vibration off");
  run(world, "VibrationSwitch", "Toggle");
  EXPECT_TRUE(e.device().vibrationOn);
}

}  // namespace
}  // namespace game
