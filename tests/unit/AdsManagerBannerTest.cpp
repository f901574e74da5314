/*
 * Runs an AdsManager in a simulated world and pins how it is created, gated by device memory,
 * supplied with unit ids, and how it fills, shows and hides its banner slots. A test describes the
 * scenes, boots, triggers operations by name and advances simulated time so that loads get
 * answered. It then compares two views of the same state: the manager's slot flags and what the
 * network reports at a position. Device memory is set before the boot so that the whole run sees
 * it. Tests that walk the placements rely on kBannerPlacements and bannerSlots sharing one index.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/ads/BannerPlacement.h"
#include "game/shell/SceneList.h"
#include "tests/unit/AdsWorld.h"

namespace adstest {
namespace {

using game::AdsManager;
using game::bannerSlotIndex;
using game::kBannerPlacements;
using sdk::ads::AdPosition;
using sdk::ads::BannerState;
using sdk::ads::SizeKind;

// Expected as a banner's unit in two situations: test ads are switched on, or the entry whose turn
// it is (or the whole list) is empty.
const std::string kTest("ca-app-pub-3940256099942544/6300978111");

// Translates a placement's kind into the kind the network is queried by. Both adaptive kinds
// collapse into one, so a test that must tell them apart has to look at the width as well.
// Standard leaves the switch and shares the final return; with no default label, a compiler can
// warn when a new kind is left out.
SizeKind sizeKindOf(game::BannerKind kind) {
  switch (kind) {
    case game::BannerKind::MediumRectangle:
      return SizeKind::Rectangle;
    case game::BannerKind::FullWidthAdaptive:
    case game::BannerKind::CustomWidthAdaptive:
      return SizeKind::Adaptive;
    case game::BannerKind::Smart:
      return SizeKind::Smart;
    case game::BannerKind::Standard:
      break;
  }
  return SizeKind::Standard;
}

// ---- Creation -------------------------------------------------------------------------------------

TEST(AdsManagerCreation, ASecondManagerInALaterSceneRemovesItselfAndLeavesTheFirstAlone) {
  // The two scenes carry different unit ids, so finding "A" in the slot at the end proves that the
  // first manager's banner survived the scene change.
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"admobBannerIds", {"A"}}})},
                  {"Menu", AdsWorld::bootScene({{"admobBannerIds", {"B"}}})}});
  world.boot();
  AdsManager* first = AdsManager::instance;
  ASSERT_NE(first, nullptr);
  world.run("showAdMobBannerTopLeft");
  world.seconds(1);
  ASSERT_TRUE(first->bannerSlots[bannerSlotIndex("bannerViewTopLeft")].loaded);

  world.engine().scenes().load(game::kMenuScene);
  world.frames(2);
  // Asserted first because the expectations below would also hold if the second scene had not been
  // entered at all.
  ASSERT_EQ(world.scene(), game::kMenuScene);
  EXPECT_EQ(AdsManager::instance, first);
  EXPECT_EQ(world.engine().components("AdsManager").size(), 1u);
  const auto& slot = first->bannerSlots[bannerSlotIndex("bannerViewTopLeft")];
  // The surviving manager must keep its flags and its view, and the network must still have the
  // banner on screen; a scene change that destroyed the view could leave the flags looking right.
  EXPECT_TRUE(slot.loaded);
  EXPECT_TRUE(slot.showing);
  EXPECT_EQ(slot.view->unitId(), "A");
  EXPECT_EQ(world.network().bannerState(AdPosition::TopLeft, SizeKind::Standard), BannerState::Visible);
}

TEST(AdsManagerCreation, ThresholdIsFixedAtCreationWhateverTheSceneSays) {
  // The scene asks for 512, yet 2048 is expected after boot: the serialized value loses to the one
  // fixed at creation.
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"minRamSize", 512}})}});
  world.engine().device().systemMemoryMB = 3000;
  world.boot();
  EXPECT_EQ(world.manager().minRamSize, 2048);
  EXPECT_FLOAT_EQ(world.manager().deviceRam, 3000.0f);
}

// ---- Low-memory gate ------------------------------------------------------------------------------

struct GateCase {
  // Doubles as the suffix of the generated test name, so it must be unique and made of letters,
  // digits or underscores.
  const char* name;
  bool gateSwitchedOn;
  int deviceMB;
  // Expected outcome: true means the network is initialized and gets requests, false means neither
  // happens.
  bool served;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GateCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const GateCase& c, std::ostream* os) {
  *os << c.name;
}

class AdsManagerGate : public ::testing::TestWithParam<GateCase> {};

// The whole run of a device: boot through consent, then every kind of ad operation a screen or a
// return from the background can make.
TEST_P(AdsManagerGate, DecidesWhetherTheRunSeesAnyAdRequestAndAlwaysLeavesTheBootScene) {
  const GateCase& c = GetParam();
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"StopShowingAdsOnLowEndDevices", c.gateSwitchedOn},
                                                {"showAppOpenAd", true},
                                                {"admobBannerIds", {"A"}},
                                                {"admobInterstitialIds", {"I0", "I1", "I2", "I3", "I4"}}},
                                               {AdsWorld::object("UmpManager", "UmpManager")})}});
  world.engine().device().systemMemoryMB = c.deviceMB;
  world.boot();
  world.seconds(1);
  // Checked for gated and served devices alike: holding back ads must not keep the player in the
  // boot scene.
  EXPECT_EQ(world.scene(), game::kMenuScene);

  world.seconds(7);
  for (const auto& placement : kBannerPlacements) world.run(std::string(placement.showOperation));
  for (const char* op : {"showAdmobInterstitial", "ShowAdmobRewardedVideoAd", "ShowAdmobRewardedInterstitial",
                         "ShowAdmobRewardVideoRewardInter", "ShowAdmobAppOpenAd", "LoadAppOpenAd"}) {
    world.run(op);
  }
  // Leaving and returning triggers a delayed app-open check, and the interstitial show above
  // starts staggered reloads. The eight seconds let such delayed work come due, so a count of zero
  // means that it made no request, not that one is still pending.
  world.engine().reportAppPause(true);
  world.engine().reportAppPause(false);
  world.seconds(8);

  EXPECT_EQ(world.network().initialized(), c.served);
  if (c.served) {
    EXPECT_GT(world.allRequests(), 0);
  } else {
    EXPECT_EQ(world.allRequests(), 0);
    EXPECT_FALSE(world.manager().CheckIfAdmobRewardVideoRewardInterIsLoaded());
  }
  // The background report is not gated: only the show attempt behind it is.
  EXPECT_TRUE(world.manager().wentToBackground);
}

// The comparison is strict: with the gate on, 2047 is below the threshold of 2048 and blocked,
// while 2048 itself is served. The 1024 case shows that the threshold has no effect while the gate
// is off.
INSTANTIATE_TEST_SUITE_P(Devices, AdsManagerGate,
                         ::testing::Values(GateCase{"GateOnJustBelowTheThreshold", true, 2047, false},
                                           GateCase{"GateOnAtTheThreshold", true, 2048, true},
                                           GateCase{"GateOffOnASmallDevice", false, 1024, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- Unit ids -------------------------------------------------------------------------------------

TEST(AdsManagerUnitIds, EmptyIdsGetTheirDefaultsAndLaterEmptyBannerEntriesWaitForTheirTurn) {
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"admobBannerIds", {"", "B", ""}},
                                                {"admobInterstitialIds", {"", "I1", ""}}})}});
  world.boot();
  world.manager().checkForAdIds();
  // Only the first banner entry is filled in; the third stays empty and is resolved when the
  // rotation reaches it. The interstitial list below differs: both of its empty entries are
  // replaced at once.
  EXPECT_EQ(world.manager().admobBannerIds, (std::vector<std::string>{kTest, "B", ""}));
  const std::string inter("ca-app-pub-3940256099942544/1033173712");
  EXPECT_EQ(world.manager().admobInterstitialIds, (std::vector<std::string>{inter, "I1", inter}));
  EXPECT_EQ(world.manager().admobRewardedInterstitialID, "ca-app-pub-3940256099942544/5354046379");
  EXPECT_EQ(world.manager().admobRewardedVideoID, "ca-app-pub-3940256099942544/5224354917");
  // Not the unit ShowTestAds uses for the app-open ad.
  EXPECT_EQ(world.manager().appOpenAdID, "ca-app-pub-3940256099942544/3419835294");
}

TEST(AdsManagerUnitIds, AnEmptyBannerListStaysEmpty) {
  // Spelled as an explicit array because empty braces would not produce one in this JSON library.
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"admobBannerIds", json::array()}})}});
  world.boot();
  world.manager().checkForAdIds();
  // Filling the first entry must cope with there being no first entry, and must not add one.
  EXPECT_TRUE(world.manager().admobBannerIds.empty());
}

// ---- Banner rotation ------------------------------------------------------------------------------

struct RotationCase {
  const char* name;
  json ids;
  bool showTestAds;
  // Runs checkForAdIds after the boot, which fills an empty first entry before any banner is
  // created.
  bool checkIds;
  std::vector<std::string> units;  // of the creations below, in order
  // Expected bannerInc, the index of the entry the next creation would take.
  int cursorAfter;
};

void PrintTo(const RotationCase& c, std::ostream* os) {
  *os << c.name;
}

class AdsManagerBannerRotation : public ::testing::TestWithParam<RotationCase> {};

// One cursor for all 25 placements: the creations of a run take the entries in turn, whichever
// placement asks.
TEST_P(AdsManagerBannerRotation, CreationsAcrossPlacementsTakeTheEntriesInTurn) {
  const RotationCase& c = GetParam();
  AdsWorld world(
      {{"Boot", AdsWorld::bootScene({{"admobBannerIds", c.ids}, {"ShowTestAds", c.showTestAds}})}});
  world.boot();
  if (c.checkIds) world.manager().checkForAdIds();
  // Parallel to the slots list below: operation i fills slot i. A case can expect at most four
  // units, since the loop indexes both lists by position in c.units.
  const std::vector<std::string> ops = {"showAdMobBannerTopLeft", "showAdMobBannerTopRight",
                                        "showAdMobRectangleBannerBottomLeft", "showAdmobSmartBannerTop"};
  const std::vector<const char*> slots = {"bannerViewTopLeft", "bannerViewTopRight",
                                          "bannerViewRectangleBottomLeft", "bannerViewSmartTop"};
  std::vector<std::string> units;
  for (std::size_t i = 0; i < c.units.size(); ++i) {
    world.run(ops[i]);
    const auto& view = world.manager().bannerSlots[bannerSlotIndex(slots[i])].view;
    ASSERT_NE(view, nullptr) << ops[i];
    // Read without advancing time, because the view exists as soon as the show operation returns,
    // long before its load is answered.
    units.push_back(view->unitId());
  }
  EXPECT_EQ(units, c.units);
  EXPECT_EQ(world.manager().bannerInc, c.cursorAfter);
}

// With two entries the cursor goes 0, 1, 0 for A, B, A and ends at 1. With three entries and four
// creations it passes 0, 1, 2 and wraps to 0: entry 0 was filled by the id check, entry 2 falls
// back when reached, and the cursor again ends at 1. Test ads and an empty list leave it at 0.
INSTANTIATE_TEST_SUITE_P(
    Lists, AdsManagerBannerRotation,
    ::testing::Values(
        RotationCase{"TwoEntriesWrapAround", {"A", "B"}, false, false, {"A", "B", "A"}, 1},
        RotationCase{"EmptyListUsesTheTestUnit", json::array(), false, false, {kTest, kTest}, 0},
        RotationCase{"TestAdsLeaveTheCursorAlone", {"A", "B"}, true, false, {kTest, kTest, kTest}, 0},
        RotationCase{
            "EmptyEntriesFallBackWhenReached", {"", "B", ""}, false, true, {kTest, "B", kTest, kTest}, 1}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- Banner slots ---------------------------------------------------------------------------------

TEST(AdsManagerBannerSlots, EveryPlacementCreatesItsBannerWithItsSizeAtItsPosition) {
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"admobBannerIds", {"A"}}})}});
  world.boot();
  // The same index addresses the placement and its slot, so this loop also guards the order of the
  // two arrays.
  for (std::size_t i = 0; i < kBannerPlacements.size(); ++i) {
    const auto& placement = kBannerPlacements[i];
    ASSERT_TRUE(world.run(std::string(placement.showOperation)));
    const auto& view = world.manager().bannerSlots[i].view;
    ASSERT_NE(view, nullptr) << placement.showOperation;
    EXPECT_EQ(view->position(), placement.position) << placement.showOperation;
    EXPECT_EQ(view->size().kind, sizeKindOf(placement.kind)) << placement.showOperation;
  }
  // The kind check above cannot separate the two adaptive variants, so their widths are compared
  // here: a fixed constant for the custom one, the screen width for the full one.
  const auto width = [&](const char* slot) {
    return world.manager().bannerSlots[bannerSlotIndex(slot)].view->size().width;
  };
  EXPECT_EQ(width("bannerViewCustomWidthAdaptiveTopLeft"), game::kCustomAdaptiveWidth);
  EXPECT_EQ(width("bannerViewFullAdaptiveCentre"), world.network().settings().screenWidth);
  EXPECT_EQ(width("bannerViewRectangleCenter"), 300);
}

TEST(AdsManagerBannerSlots, ALoadedPlacementIsShownAgainWithoutARequest) {
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"admobBannerIds", {"A"}}})}});
  world.boot();
  world.run("showAdMobBannerTopLeft");
  world.seconds(1);
  world.run("hideAdmobTopLeftBanner");
  // A reference, not a copy, so the later checks see the flags as the second show changes them.
  const auto& slot = world.manager().bannerSlots[bannerSlotIndex("bannerViewTopLeft")];
  EXPECT_TRUE(slot.loaded);
  EXPECT_FALSE(slot.showing);
  EXPECT_EQ(world.network().bannerState(AdPosition::TopLeft, SizeKind::Standard), BannerState::Hidden);

  world.run("showAdMobBannerTopLeft");
  EXPECT_TRUE(slot.showing);
  EXPECT_EQ(world.network().bannerState(AdPosition::TopLeft, SizeKind::Standard), BannerState::Visible);
  // One request for two shows: hiding keeps the banner loaded, and a loaded slot is made visible
  // again instead of being created anew.
  EXPECT_EQ(world.requests(AdFormat::Banner), 1);
}

TEST(AdsManagerBannerSlots, ASecondShowWhileLoadingDestroysTheFirstBanner) {
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"admobBannerIds", {"A", "B"}}})}});
  world.boot();
  world.run("showAdMobBannerTopLeft");
  world.frame();
  // The slot is not loaded yet, so this show cannot reuse the banner and creates another, which
  // moves the rotation on to "B".
  world.run("showAdMobBannerTopLeft");
  world.seconds(1);
  const auto& slot = world.manager().bannerSlots[bannerSlotIndex("bannerViewTopLeft")];
  EXPECT_EQ(world.requests(AdFormat::Banner, "A"), 1);
  EXPECT_EQ(world.requests(AdFormat::Banner, "B"), 1);
  EXPECT_EQ(slot.view->unitId(), "B");
  EXPECT_TRUE(slot.loaded);
  // Hiding the slot's banner leaves nothing visible there: the first banner is gone, not just replaced.
  world.run("hideAdmobTopLeftBanner");
  EXPECT_EQ(world.network().bannerState(AdPosition::TopLeft, SizeKind::Standard), BannerState::Hidden);
}

TEST(AdsManagerBannerSlots, AFailedLoadClearsTheFlagsAndTheNextShowStartsOverWithTheNextUnit) {
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"admobBannerIds", {"A", "B"}}})}});
  world.boot();
  world.network().setFill(AdFormat::Banner, false);
  world.run("showAdMobBannerTopLeft");
  world.seconds(1);
  const auto& slot = world.manager().bannerSlots[bannerSlotIndex("bannerViewTopLeft")];
  EXPECT_FALSE(slot.loaded);
  EXPECT_FALSE(slot.showing);
  world.network().setFill(AdFormat::Banner, true);
  world.run("showAdMobBannerTopLeft");
  world.seconds(1);
  // The failed attempt had already used up "A", because the cursor advances when a banner is
  // created and not when its load succeeds.
  EXPECT_EQ(slot.view->unitId(), "B");
  EXPECT_TRUE(slot.loaded && slot.showing);
}

TEST(AdsManagerBannerSlots, AHideWhileLoadingIsUndoneByTheLoad) {
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"admobBannerIds", {"A"}}})}});
  world.boot();
  world.run("showAdMobBannerTopRight");
  // No time passes between show and hide, so the load is answered after the hide, and that answer
  // sets both flags.
  world.run("hideAdmobTopRightBanner");
  world.seconds(1);
  const auto& slot = world.manager().bannerSlots[bannerSlotIndex("bannerViewTopRight")];
  EXPECT_TRUE(slot.loaded);
  EXPECT_TRUE(slot.showing);
}

// ---- Hide groups ----------------------------------------------------------------------------------

}  // namespace
}  // namespace adstest

namespace game {
// Argument-dependent lookup searches the namespace of BannerGroup, which is why the test
// namespaces are closed and reopened around this function.
void PrintTo(const BannerGroup& g, std::ostream* os) {
  *os << g.hideOperation;
}
}  // namespace game

namespace adstest {
namespace {

class AdsManagerHideGroup : public ::testing::TestWithParam<game::BannerGroup> {};

// Every placement is on screen; one hide operation must take down every kind at its position and
// nothing anywhere else, keeping the banners loaded.
TEST_P(AdsManagerHideGroup, HidesEveryKindAtItsPositionAndNothingElse) {
  const game::BannerGroup& group = GetParam();
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"admobBannerIds", {"A"}}})}});
  world.boot();
  for (const auto& placement : kBannerPlacements) world.run(std::string(placement.showOperation));
  world.seconds(1);

  ASSERT_TRUE(world.run(std::string(group.hideOperation)));
  for (std::size_t i = 0; i < kBannerPlacements.size(); ++i) {
    const auto& placement = kBannerPlacements[i];
    const auto& slot = world.manager().bannerSlots[i];
    // Position alone decides membership. A standard banner and a rectangle at the same corner go
    // down together, while the same kinds elsewhere must stay visible.
    const bool inGroup = placement.position == group.position;
    EXPECT_TRUE(slot.loaded) << placement.slot;
    EXPECT_EQ(slot.showing, !inGroup) << placement.slot;
    EXPECT_EQ(world.network().bannerState(placement.position, sizeKindOf(placement.kind)),
              inGroup ? BannerState::Hidden : BannerState::Visible)
        << placement.slot;
  }
}

// The hide operation serves as the test name, so each group needs a distinct one that is a valid
// identifier.
INSTANTIATE_TEST_SUITE_P(Groups, AdsManagerHideGroup, ::testing::ValuesIn(game::kBannerGroups),
                         [](const auto& param) { return std::string(param.param.hideOperation); });

TEST(AdsManagerHideGroups, HideAllTakesDownEveryPlacement) {
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"admobBannerIds", {"A"}}})}});
  world.boot();
  for (const auto& placement : kBannerPlacements) world.run(std::string(placement.showOperation));
  world.seconds(1);
  world.run("hideAllAdmobBanners");
  for (std::size_t i = 0; i < kBannerPlacements.size(); ++i) {
    // The flag and the network state are checked separately, since clearing the flag alone would
    // leave the banner on screen.
    EXPECT_FALSE(world.manager().bannerSlots[i].showing) << kBannerPlacements[i].slot;
    EXPECT_EQ(
        world.network().bannerState(kBannerPlacements[i].position, sizeKindOf(kBannerPlacements[i].kind)),
        BannerState::Hidden);
  }
}

TEST(AdsManagerHideGroups, UnderTheGateHidesStillClearFlags) {
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"StopShowingAdsOnLowEndDevices", true}})}});
  world.engine().device().systemMemoryMB = 1024;
  world.boot();
  auto& slot = world.manager().bannerSlots[bannerSlotIndex("bannerViewBottomLeft")];
  // Set by hand because a gated show creates no banner that could raise the flag. The hide must
  // still clear it, whereas the show that follows must leave the slot without a view.
  slot.showing = true;
  world.run("hideAdmobBottomLeftBanner");
  EXPECT_FALSE(slot.showing);
  world.run("showAdMobBannerBottomLeft");
  EXPECT_EQ(slot.view, nullptr);
}

}  // namespace
}  // namespace adstest
