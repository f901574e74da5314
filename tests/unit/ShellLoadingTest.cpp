#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/shell/Loading.h"
#include "game/shell/SceneList.h"
#include "tests/unit/TestWorld.h"

namespace game {
namespace {

using testworld::startedGame;
using testworld::TestWorld;

// A scene with nothing but a loading screen: its bar, its percentage and the component.
constexpr const char* kLoadingScene = R"({
  "name": "Boot",
  "objects": [
    {"name": "Loader", "components": [{"class": "Loading", "fields": {
      "loadingScreen": "Screen", "loadingSlider": "Screen/Bar", "loadingText": "Screen/Percent"}}]},
    {"name": "Screen", "active": false, "ui": {"kind": "panel"}, "children": [
      {"name": "Bar", "ui": {"kind": "image", "fill": 0.0}},
      {"name": "Percent", "ui": {"kind": "text", "text": ""}}
    ]}
  ]
})";

class LoadingTest : public ::testing::Test {
 protected:
  TestWorld world{startedGame({{"Boot", kLoadingScene}})};
  Loading& loading = world.component<Loading>("Loader");
  engine::UiElement& bar = world.ui("Screen/Bar");
  engine::UiElement& percent = world.ui("Screen/Percent");

  void SetUp() override { world.frames(1); }
};

TEST_F(LoadingTest, ScreenOpensAtOnceAndBarStartsFromWhereItIs) {
  const int releasesBefore = world.engine().scenes().assetReleases();
  loading.Scene("HolderBus");
  EXPECT_TRUE(world.object("Screen").activeInHierarchy());
  EXPECT_EQ(world.engine().scenes().assetReleases(), releasesBefore + 1);
  // The first step only waits for the next frame: nothing is loaded or drawn yet.
  EXPECT_FALSE(world.engine().scenes().changePending());
  EXPECT_EQ(bar.fillAmount(), 0.0f);
  EXPECT_EQ(percent.text, "");
}

// A ready load still waits for the bar: 0.3 of the bar per second means 10/3 s from empty to full.
TEST_F(LoadingTest, ReadyLoadWaitsForTheEmptyBarToFill) {
  const double called = world.engine().clock().gameTime();
  loading.Scene("HolderBus");
  for (int i = 0; i < 400 && world.scene() == kBootScene; ++i) {
    world.frames(1);
    // The bar goes with the old scene, so it is read only while that scene is there.
    if (world.scene() == kBootScene) {
      EXPECT_LT(bar.fillAmount(), 1.0f) << "a full bar lets the scene in within its frame";
    }
  }
  ASSERT_EQ(world.scene(), kHolderBusScene);
  const double shown = world.engine().clock().gameTime() - called;
  EXPECT_GE(shown, 10.0 / 3.0 - 1e-6);
  EXPECT_LT(shown, 10.0 / 3.0 + 2.5 / 60.0);
}

TEST_F(LoadingTest, FullBarLetsTheSceneInOnTheFirstFrameTheLoadIsReady) {
  bar.setFillAmount(1.0f);
  loading.Scene("HolderBus");
  world.frames(1);  // the load begins; it is not ready before the end of this frame
  EXPECT_EQ(world.scene(), kBootScene);
  EXPECT_EQ(percent.text, "<size=100>100%</size>");
  world.frames(1);  // ready (0.9) and a full bar: released, and the scene changes at the frame's end
  EXPECT_EQ(world.scene(), kHolderBusScene);
}

TEST_F(LoadingTest, StandsStillWhileTimeIsStopped) {
  bar.setFillAmount(0.25f);
  world.engine().clock().setTimeScale(0.0f);
  loading.Scene("HolderBus");
  world.frames(600);
  EXPECT_EQ(bar.fillAmount(), 0.25f);
  EXPECT_EQ(percent.text, "<size=100>25%</size>");
  EXPECT_EQ(world.scene(), kBootScene);
  EXPECT_TRUE(world.engine().scenes().changePending()) << "the load waits, held, for the bar";

  world.engine().clock().setTimeScale(1.0f);
  world.frames(60 * 3);  // 0.75 of the bar left takes 2.5 s
  EXPECT_EQ(world.scene(), kHolderBusScene);
}

// A second press while the screen is up starts a second routine with a load of its own; each
// routine lets its own load in, so none is left held behind once the new scene is there.
TEST_F(LoadingTest, SecondPressLeavesNoLoadHeldBehind) {
  loading.Scene("HolderBus");
  loading.Scene("HolderBus");
  for (int i = 0; i < 400 && world.scene() == kBootScene; ++i) world.frames(1);
  ASSERT_EQ(world.scene(), kHolderBusScene);
  EXPECT_FALSE(world.engine().scenes().changePending()) << "a load was left waiting for its switch";
}

TEST_F(LoadingTest, UnknownSceneNameIsRefusedAndNothingHappens) {
  const int releasesBefore = world.engine().scenes().assetReleases();
  loading.Scene("NoSuchRoute");
  EXPECT_TRUE(world.logged(engine::LogLevel::Error, "NoSuchRoute"));
  EXPECT_FALSE(world.object("Screen").activeSelf());
  EXPECT_EQ(world.engine().scenes().assetReleases(), releasesBefore);
  world.frames(300);
  EXPECT_EQ(world.scene(), kBootScene);
  EXPECT_FALSE(world.engine().scenes().changePending());
  EXPECT_EQ(world.engine().scheduler().routineCount(), 0u);
  EXPECT_EQ(bar.fillAmount(), 0.0f);
}

struct PercentCase {
  float fill;
  const char* text;
};
void PrintTo(const PercentCase& c, std::ostream* os) {
  *os << "fill " << c.fill;
}

class LoadingPercentTest : public LoadingTest, public ::testing::WithParamInterface<PercentCase> {};

// Read through a stopped clock, so the bar keeps the fill the case gives it.
TEST_P(LoadingPercentTest, TextShowsTheBarInWholePercent) {
  world.engine().clock().setTimeScale(0.0f);
  bar.setFillAmount(GetParam().fill);
  loading.Scene("HolderBus");
  world.frames(1);
  EXPECT_EQ(percent.text, std::string("<size=100>") + GetParam().text + "%</size>");
}

INSTANTIATE_TEST_SUITE_P(Fills, LoadingPercentTest,
                         ::testing::Values(PercentCase{0.0f, "0"}, PercentCase{0.5f, "50"},
                                           PercentCase{1.0f, "100"},
                                           // Halves go away from zero, not to the even neighbour.
                                           PercentCase{0.125f, "13"}, PercentCase{0.025f, "3"},
                                           PercentCase{0.994f, "99"}, PercentCase{0.996f, "100"},
                                           // The image holds what it is given within the bar.
                                           PercentCase{1.5f, "100"}, PercentCase{-0.2f, "0"}));

}  // namespace
}  // namespace game
