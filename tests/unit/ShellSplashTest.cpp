/*
 * Checks when the boot scene's splash timer leads to the menu and when it must give way. Frames
 * are counted, so a test can stop just before the one in which the timer is due. Other ways out of
 * the boot scene are tried well before that frame and right at it, and the log tells whether the
 * timer came due and stepped aside.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "game/shell/SceneFlow.h"
#include "game/shell/SceneList.h"
#include "tests/unit/TestWorld.h"

namespace game {
namespace {

using testworld::startedGame;
using testworld::TestWorld;

constexpr const char* kBootWithSplash = R"({
  "name": "Boot",
  "objects": [{"name": "Splash", "components": [{"class": "splash"}]}]
})";

// Frame k (from 1) runs at game time (k - 1) / 60: the first frame moves the clock by nothing.
constexpr int kFrameAtFiveSeconds = 301;

TEST(SplashTest, MenuComesFiveSecondsAfterTheBootSceneStarts) {
  TestWorld world{startedGame({{"Boot", kBootWithSplash}})};
  // The 300th frame runs at 299 / 60, about 4.98 s, so the timer is still waiting; the next one
  // runs at 300 / 60 = 5 s.
  world.frames(kFrameAtFiveSeconds - 1);
  EXPECT_EQ(world.scene(), kBootScene);
  world.frames(1);
  EXPECT_EQ(world.scene(), kMenuScene);
  EXPECT_NEAR(world.engine().clock().gameTime(), 5.0, 1e-9);
}

TEST(SplashTest, TimerEndsWithTheBootSceneWhenTheAdChainLeavesFirst) {
  TestWorld world{startedGame({{"Boot", kBootWithSplash}})};
  world.frames(120);
  ASSERT_TRUE(SceneFlow::leaveBootSceneToNext(world.engine(), "ad start-up"));
  world.frames(1);
  ASSERT_EQ(world.scene(), kMenuScene);
  // Runs well past the five seconds: 120 + 1 + 301 = 422 frames from the start. A timer still
  // alive would have come due by now and left its line in the log.
  world.frames(kFrameAtFiveSeconds);
  EXPECT_EQ(world.scene(), kMenuScene);
  EXPECT_EQ(world.engine().scheduler().pendingCount(), 0u);
  EXPECT_FALSE(world.logged(engine::LogLevel::Info, "splash"));
}

struct EarlierRequest {
  const char* name;
  std::function<bool(engine::Engine&)> leave;
  int landsIn;
};
void PrintTo(const EarlierRequest& c, std::ostream* os) {
  *os << c.name;
}

class SplashRaceTest : public ::testing::TestWithParam<EarlierRequest> {};

// Another request leaves the boot scene in the very frame the timer is due: the timer's load would
// be the frame's last word and take the player elsewhere, so it must step aside.
TEST_P(SplashRaceTest, LateTimerLoadsNothingAndSaysSo) {
  TestWorld world{startedGame({{"Boot", kBootWithSplash}})};
  world.frames(kFrameAtFiveSeconds - 1);
  // The request comes between frames 300 and 301, so its scene change is still pending when the
  // timer comes due.
  ASSERT_TRUE(GetParam().leave(world.engine()));
  world.frames(1);
  EXPECT_EQ(world.scene(), GetParam().landsIn);
  EXPECT_TRUE(world.logged(engine::LogLevel::Info, "splash"));
  EXPECT_FALSE(world.logged(engine::LogLevel::Error, "splash"));
}

// Only the first request can show a wrong landing, since the second goes to the menu just as the
// timer would; there the log line is the proof that the timer stepped aside.
INSTANTIATE_TEST_SUITE_P(Requests, SplashRaceTest,
                         ::testing::Values(EarlierRequest{"SecondAdManagerByName",
                                                          [](engine::Engine& e) {
                                                            return SceneFlow::leaveBootScene(e, "HolderBus",
                                                                                             "ad manager");
                                                          },
                                                          kHolderBusScene},
                                           EarlierRequest{"AdChainInTheBackground",
                                                          [](engine::Engine& e) {
                                                            return SceneFlow::leaveBootSceneToNext(
                                                                e, "ad start-up");
                                                          },
                                                          kMenuScene}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace game
