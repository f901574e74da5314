/*
 * Exercises the full-screen formats, interstitial, rewarded and app-open, and the manager state
 * they share, such as isAdAlreadyShowing and wentToBackground. A typical test boots a world,
 * requests an ad, advances time until the answer is in, shows it and finally closes it. Counting
 * requests per unit before and after a step reveals when the manager asks for a replacement. The
 * order matters: a show finds nothing before the load is answered, and the tests let at least a
 * frame pass before they look for the ad on screen.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "game/ads/BannerPlacement.h"
#include "tests/unit/AdsWorld.h"

namespace adstest {
namespace {

using game::AdsManager;
using game::bannerSlotIndex;
using sdk::ads::AdPosition;
using sdk::ads::BannerState;
using sdk::ads::SizeKind;

// Used as the tolerance for measured times, since a request is noticed by polling once per frame.
constexpr double kFrame = 1.0 / 60.0;

// Builds "I0", "I1" and so on, so that a test can name the unit of slot n directly; 3 gives I0,
// I1, I2. Starting from an explicit array keeps a count of 0 an empty list rather than null.
json interstitialIds(int count) {
  json ids = json::array();
  for (int n = 0; n < count; ++n) ids.push_back("I" + std::to_string(n));
  return ids;
}

// ---- Interstitial pool ----------------------------------------------------------------------------

TEST(AdsManagerInterstitials, ShowsTheFirstReadySlotThenReloadsAllFiveOverTwoAndAHalfSeconds) {
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"admobInterstitialIds", interstitialIds(5)}})}});
  world.boot();
  // Slots 0 and 1 are left empty on purpose: the show has to skip them and pick slot 2, not simply
  // take the front of the pool.
  for (const char* op : {"loadAdMobInterstital2", "loadAdMobInterstital3", "loadAdMobInterstital4"})
    world.run(op);
  world.seconds(1);
  AdsManager& m = world.manager();
  ASSERT_EQ(m.interstitialAd[0].ad(), nullptr);
  ASSERT_NE(m.interstitialAd[2].ad(), nullptr);
  // Held separately so that the old ad can still be examined after the reload has put another one
  // into the slot.
  const auto ready3 = m.interstitialAd[3].ad();
  ASSERT_TRUE(ready3 && ready3->canShow());

  world.run("showAdmobInterstitial");
  const double shownAt = world.now();
  // The shown ad is used up at once, before the next frame, while the other ready slot stays
  // untouched.
  EXPECT_FALSE(m.interstitialAd[2].ad()->canShow());
  EXPECT_TRUE(m.interstitialAd[3].ad()->canShow());
  world.frame();
  EXPECT_EQ(world.network().showing(), AdFormat::Interstitial);

  // Zero stands for "not seen yet", which works because the clock is already past one second here.
  // A slot that is not reloaded keeps the zero and fails the time check below.
  std::array<double, 5> requestedAt{};
  std::array<int, 5> before{};
  // Slots 2 to 4 already have one request each from loading, so a reload has to be recognized as a
  // rise above this baseline.
  for (int n = 0; n < 5; ++n) before[n] = world.requests(AdFormat::Interstitial, "I" + std::to_string(n));
  // 180 frames make three seconds: the last reload falls at 2.5 and the rest leaves time for its
  // answer.
  for (int i = 0; i < 60 * 3; ++i) {
    for (int n = 0; n < 5; ++n) {
      if (requestedAt[n] == 0.0 &&
          world.requests(AdFormat::Interstitial, "I" + std::to_string(n)) > before[n]) {
        requestedAt[n] = world.now();
      }
    }
    world.frame();
  }
  for (int n = 0; n < 5; ++n) {
    // Slot 0 is due 0.5 seconds after the show and slot 4 after 2.5. The small extra term absorbs
    // rounding in the accumulated time.
    EXPECT_NEAR(requestedAt[n] - shownAt, 0.5 * (n + 1), kFrame + 1e-9) << "slot " << n;
    EXPECT_EQ(world.requests(AdFormat::Interstitial, "I" + std::to_string(n)), before[n] + 1) << "slot " << n;
  }
  // The reload discarded the ready ad of slot 3 and stored the new answer.
  EXPECT_FALSE(ready3->canShow());
  EXPECT_NE(m.interstitialAd[3].ad(), ready3);
  EXPECT_TRUE(m.interstitialAd[3].ad() && m.interstitialAd[3].ad()->canShow());
}

// The reload of the shown ad's slot comes while the ad is still on screen: the ad must stay there,
// and its close must still reach the manager, or the app-open ad stays blocked for the rest of the run.
TEST(AdsManagerInterstitials, AnAdOnScreenOutlivesTheReloadOfItsSlotAndItsCloseStillCounts) {
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"admobInterstitialIds", interstitialIds(5)}})}});
  world.boot();
  world.run("loadAdMobInterstital0");
  world.seconds(1);
  world.run("showAdmobInterstitial");
  world.frames(2);
  ASSERT_TRUE(world.manager().isAdAlreadyShowing);
  // Raises wentToBackground, so that finding it false after the close shows that the close reset
  // it.
  world.engine().reportAppPause(true);
  // Long enough for all five staggered reloads, including the one of the slot whose ad is on
  // screen.
  world.seconds(3);
  EXPECT_EQ(world.network().showing(), AdFormat::Interstitial);

  // Taken after the staggered reload, so the one additional request further down can be put down
  // to the close.
  const int slot0Requests = world.requests(AdFormat::Interstitial, "I0");
  world.closeAd();
  EXPECT_FALSE(world.manager().isAdAlreadyShowing);
  EXPECT_FALSE(world.manager().wentToBackground);
  EXPECT_EQ(world.requests(AdFormat::Interstitial, "I0"), slot0Requests + 1);
  EXPECT_EQ(world.network().showing(), std::nullopt);
}

TEST(AdsManagerInterstitials, WithNothingReadyNothingShowsAndOnlyConfiguredSlotsAreRequested) {
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"admobInterstitialIds", interstitialIds(2)}})}});
  world.boot();
  world.run("showAdmobInterstitial");
  // Covers the due times of all five slots. The failed show still starts the reloads, but slots 2
  // to 4 have no id and must not produce a request, hence a total of 2.
  world.seconds(3);
  EXPECT_EQ(world.network().showing(), std::nullopt);
  EXPECT_EQ(world.requests(AdFormat::Interstitial, "I0"), 1);
  EXPECT_EQ(world.requests(AdFormat::Interstitial, "I1"), 1);
  EXPECT_EQ(world.requests(AdFormat::Interstitial), 2);
  EXPECT_EQ(world.manager().interstitialAd[2].ad(), nullptr);
}

TEST(AdsManagerInterstitials, OfTwoLoadsInFlightTheLaterAnswerStays) {
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"admobInterstitialIds", interstitialIds(1)}})}});
  world.boot();
  world.run("loadAdMobInterstital0");
  // Spaces the two loads apart so that their answers arrive in different frames and the first can
  // be caught in the slot before the second replaces it.
  world.frames(6);
  world.run("loadAdMobInterstital0");
  AdsManager& m = world.manager();
  ASSERT_TRUE(world.until([&] { return m.interstitialAd[0].ad() != nullptr; }));
  const auto first = m.interstitialAd[0].ad();
  ASSERT_TRUE(world.until([&] { return m.interstitialAd[0].ad() != first; }));
  EXPECT_TRUE(m.interstitialAd[0].ad()->canShow());
  // The replaced ad is discarded, not merely dropped from the slot: even through this remaining
  // handle it can no longer be shown.
  EXPECT_FALSE(first->canShow());
}

TEST(AdsManagerInterstitials, AFailedLoadLeavesTheSlotEmptyWithoutARetry) {
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"admobInterstitialIds", interstitialIds(1)}})}});
  world.boot();
  world.network().setFill(AdFormat::Interstitial, false);
  world.run("loadAdMobInterstital0");
  world.seconds(5);
  EXPECT_EQ(world.manager().interstitialAd[0].ad(), nullptr);
  EXPECT_EQ(world.requests(AdFormat::Interstitial), 1);
  // A failed interstitial load is silent, unlike a failed app-open load, which writes an error
  // line.
  EXPECT_TRUE(world.gameLines().empty());
}

// ---- Test units -----------------------------------------------------------------------------------

TEST(AdsManagerTestUnits, ShowTestAdsReplacesEveryConfiguredUnitAndTheAppOpenOneDiffersFromItsDefault) {
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"ShowTestAds", true},
                                                {"admobInterstitialIds", interstitialIds(3)},
                                                {"admobRewardedVideoID", "R"},
                                                {"admobRewardedInterstitialID", "RI"},
                                                {"appOpenAdID", "AO"}})}});
  world.boot();
  // Slot 4 is loaded although just three ids are configured, because the test unit does not depend
  // on an entry in the list.
  for (const char* op :
       {"loadAdMobInterstital4", "LoadVideoAD", "loadAdmobRewardedInterstitial", "LoadAppOpenAd"}) {
    world.run(op);
  }
  EXPECT_EQ(world.requests(AdFormat::Interstitial, std::string("ca-app-pub-3940256099942544/1033173712")), 1);
  EXPECT_EQ(world.requests(AdFormat::Rewarded, std::string("ca-app-pub-3940256099942544/5224354917")), 1);
  EXPECT_EQ(
      world.requests(AdFormat::RewardedInterstitial, std::string("ca-app-pub-3940256099942544/5354046379")),
      1);
  EXPECT_EQ(world.requests(AdFormat::AppOpen, std::string("ca-app-pub-3940256099942544/9257395921")), 1);
  // The substitution happens when the request is made; the configured id itself is left as it was.
  EXPECT_EQ(world.manager().appOpenAdID, "AO");
}

// ---- Rewarded formats -----------------------------------------------------------------------------

TEST(AdsManagerRewarded, AReadinessCheckBeforeAnyAdIsFalseAndAsksForNothing) {
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"admobRewardedVideoID", "R"}})}});
  world.boot();
  EXPECT_FALSE(world.manager().CheckIfAdmobRewardedVideoIsReady());
  EXPECT_FALSE(world.manager().checkIfAdmobRewardedInterstitialIsLoaded());
  // With no ad object there is nothing to replace, so the check stays passive. It does trigger a
  // load once an ad exists that cannot be shown, as the on-screen test below demonstrates.
  EXPECT_EQ(world.allRequests(), 0);
}

TEST(AdsManagerRewarded,
     WithNeitherReadyTheCombinedShowAsksForARewardedAdNowAndARewardedInterstitialASecondLater) {
  AdsWorld world({{"Boot", AdsWorld::bootScene(
                               {{"admobRewardedVideoID", "R"}, {"admobRewardedInterstitialID", "RI"}})}});
  world.boot();
  world.run("ShowAdmobRewardVideoRewardInter");
  EXPECT_EQ(world.requests(AdFormat::Rewarded, "R"), 1);
  EXPECT_EQ(world.requests(AdFormat::RewardedInterstitial), 0);
  // The count starts at the show: 59 frames are about 0.98 seconds, just short of the delay, and
  // the two frames after that reach about 1.02.
  world.frames(59);
  EXPECT_EQ(world.requests(AdFormat::RewardedInterstitial), 0);
  world.frames(2);
  EXPECT_EQ(world.requests(AdFormat::RewardedInterstitial, "RI"), 1);
}

TEST(AdsManagerRewarded, AReadinessCheckWhileTheAdIsOnScreenReloadsWithoutTakingItOffScreen) {
  AdsWorld world({{"Boot", AdsWorld::bootScene({{"admobRewardedVideoID", "R"}})}});
  world.boot();
  world.run("LoadVideoAD");
  world.seconds(1);
  world.run("ShowAdmobRewardedVideoAd");
  world.frames(2);
  ASSERT_TRUE(world.manager().isAdAlreadyShowing);
  EXPECT_FALSE(world.manager().CheckIfAdmobRewardedVideoIsReady());
  // The ad on screen exists but is used up, so the check answers false and requests another: one
  // request from the load, one from the check. Closing the ad adds the third.
  EXPECT_EQ(world.requests(AdFormat::Rewarded), 2);
  world.seconds(1);
  EXPECT_EQ(world.network().showing(), AdFormat::Rewarded);
  world.closeAd();
  EXPECT_FALSE(world.manager().isAdAlreadyShowing);
  EXPECT_EQ(world.requests(AdFormat::Rewarded), 3);
}

// ---- App-open ad ----------------------------------------------------------------------------------

class AdsManagerAppOpen : public ::testing::Test {
 protected:
  // Boots in the constructor, so each test starts in a fresh world with the app-open feature on
  // and no app-open request made yet.
  AdsManagerAppOpen()
      : world({{"Boot", AdsWorld::bootScene({{"showAppOpenAd", true},
                                             {"appOpenAdID", "AO"},
                                             {"admobBannerIds", {"A"}},
                                             {"admobInterstitialIds", interstitialIds(1)}})}}) {
    world.boot();
  }

  // No time passes in here. The return merely schedules the app-open check, so callers have to
  // advance the world before they look for its effect.
  void leaveAndReturn() {
    world.engine().reportAppPause(true);
    world.engine().reportAppPause(false);
  }
  // Leaves exactly one app-open request behind, which the counts in the tests include. A failed
  // ASSERT ends this helper but not the calling test.
  void loadAppOpen() {
    world.run("LoadAppOpenAd");
    world.seconds(1);
    ASSERT_TRUE(world.manager().IsAdAvailable());
  }
  BannerState banner(AdPosition position, SizeKind kind) const {
    return world.network().bannerState(position, kind);
  }

  AdsWorld world;
};

TEST_F(AdsManagerAppOpen, QuickReturnsGiveOneCheckAfterTheLastOfThem) {
  world.network().setFill(AdFormat::AppOpen, false);
  leaveAndReturn();
  world.frames(6);
  leaveAndReturn();
  // The first return's check would be due now; it was replaced by the second's.
  world.frames(4);
  // Frame 10 after the first return and frame 4 after the second: no request yet. Six frames later
  // the second return's check has run, and the two seconds after that show that no further one was
  // queued.
  EXPECT_EQ(world.requests(AdFormat::AppOpen), 0);
  world.frames(6);
  EXPECT_EQ(world.requests(AdFormat::AppOpen), 1);
  world.seconds(2);
  EXPECT_EQ(world.requests(AdFormat::AppOpen), 1);
}

TEST_F(AdsManagerAppOpen, AReturnWithoutAReadyAdAsksForOneAndTheNextReturnShowsIt) {
  leaveAndReturn();
  world.seconds(0.3);
  EXPECT_EQ(world.requests(AdFormat::AppOpen, "AO"), 1);
  EXPECT_EQ(world.network().showing(), std::nullopt);
  EXPECT_TRUE(world.manager().wentToBackground);
  world.seconds(1);
  // Reported without leaving again: nothing was shown on the first return, so wentToBackground is
  // still set from it.
  world.engine().reportAppPause(false);
  world.seconds(0.3);
  EXPECT_EQ(world.network().showing(), AdFormat::AppOpen);
  EXPECT_TRUE(world.manager().isShowingAppOpenAd);
}

TEST_F(AdsManagerAppOpen, TheShownBannersAreHiddenForTheAdAndBroughtBackAfterIt) {
  world.run("showAdMobBannerTopLeft");
  world.run("showAdMobRectangleBannerBottomLeft");
  world.seconds(1);
  // Hidden by the game before the ad, so it must stay hidden after it; bringing back every loaded
  // banner would fail here.
  world.run("hideAdmobBottomLeftBanner");
  loadAppOpen();
  leaveAndReturn();
  world.seconds(0.2);
  ASSERT_EQ(world.network().showing(), AdFormat::AppOpen);
  EXPECT_EQ(banner(AdPosition::TopLeft, SizeKind::Standard), BannerState::Hidden);
  EXPECT_EQ(banner(AdPosition::BottomLeft, SizeKind::Rectangle), BannerState::Hidden);
  // The flag stays set while the network has the banner hidden, which is how the manager knows
  // what to bring back.
  EXPECT_TRUE(world.manager().bannerSlots[bannerSlotIndex("bannerViewTopLeft")].showing);

  world.closeAd();
  EXPECT_EQ(banner(AdPosition::TopLeft, SizeKind::Standard), BannerState::Visible);
  EXPECT_EQ(banner(AdPosition::BottomLeft, SizeKind::Rectangle), BannerState::Hidden);
  // One request from loadAppOpen and one made when the ad closed.
  EXPECT_EQ(world.requests(AdFormat::AppOpen), 2);
  EXPECT_FALSE(world.manager().wentToBackground);
  EXPECT_FALSE(world.manager().isShowingAppOpenAd);
}

TEST_F(AdsManagerAppOpen, AFailedShowBringsTheBannersBackAndAsksForNothing) {
  world.run("showAdMobBannerTopRight");
  world.seconds(1);
  loadAppOpen();
  world.network().failNextShow();
  leaveAndReturn();
  world.seconds(0.5);
  EXPECT_EQ(world.network().showing(), std::nullopt);
  EXPECT_EQ(banner(AdPosition::TopRight, SizeKind::Standard), BannerState::Visible);
  EXPECT_EQ(world.manager().thisAppOpenAd.ad(), nullptr);
  EXPECT_FALSE(world.manager().isShowingAppOpenAd);
  // A failed show drops the ad but, unlike a close, leaves this flag set and requests no
  // replacement.
  EXPECT_TRUE(world.manager().wentToBackground);
  EXPECT_EQ(world.requests(AdFormat::AppOpen), 1);
}

TEST_F(AdsManagerAppOpen, NoAppOpenAdOverThisManagersInterstitialNorWhenSwitchedOff) {
  loadAppOpen();
  world.run("loadAdMobInterstital0");
  world.seconds(1);
  world.run("showAdmobInterstitial");
  world.frames(2);
  leaveAndReturn();
  world.seconds(0.5);
  EXPECT_EQ(world.network().showing(), AdFormat::Interstitial);
  world.closeAd();

  // Changed after the boot, which shows that the switch is consulted on each return and not just
  // at creation. The loaded ad is still unused, so its absence on screen is due to the switch.
  world.manager().showAppOpenAd = false;
  leaveAndReturn();
  world.seconds(0.5);
  EXPECT_EQ(world.network().showing(), std::nullopt);
  EXPECT_EQ(world.requests(AdFormat::AppOpen), 1);
}

TEST_F(AdsManagerAppOpen, ALoadFailureWritesTheSdkErrorAsAnErrorLine) {
  world.network().setFill(AdFormat::AppOpen, false);
  world.run("LoadAppOpenAd");
  world.seconds(1);
  const auto lines = world.gameLines();
  // Asserted before the element access below, and it also pins that one failure writes one line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
  // Searching backwards from position 0 can match just the start of the text, so this is a prefix
  // test that leaves the message itself open.
  EXPECT_EQ(lines[0].text.rfind("Code: 3, Message: ", 0), 0u) << lines[0].text;
}

}  // namespace
}  // namespace adstest
