// The second ad manager's full-screen requests: the lead-in, the end steps, the reward hand-off and
// the reloads after failures.
#include "tests/unit/AdmobFixture.h"

namespace admobtest {
namespace {

using game::AdmobAdManager;

struct Kind {
  const char* name;
  void (AdmobAdManager::*show)();
  AdFormat format;
};

const Kind kKinds[] = {
    {"interstitial", &AdmobAdManager::ShowAdmobInterstitialAd, AdFormat::Interstitial},
    {"rewardedVideo", &AdmobAdManager::ShowRewardedVideoAd, AdFormat::Rewarded},
    {"rewardedInterstitial", &AdmobAdManager::ShowRewardedInterstitialAd, AdFormat::RewardedInterstitial},
};

void PrintTo(const Kind& kind, std::ostream* out) {
  *out << kind.name;
}
std::string kindName(const ::testing::TestParamInfo<Kind>& info) {
  return info.param.name;
}

class AdmobEachKind : public AdmobFixture, public ::testing::WithParamInterface<Kind> {
 protected:
  void request() { (manager().*GetParam().show)(); }
};

TEST_P(AdmobEachKind, LeadInFreezesTheGameForTwoRealSecondsAndTheEndRestoresTheScaleOfTheCall) {
  set("showLoadingAdsPanel", true);
  bootReady();
  engine().clock().setTimeScale(0.75f);

  request();
  EXPECT_EQ(timeScale(), 0.0f);
  EXPECT_TRUE(active(manager().loadingAdPanel));
  EXPECT_FALSE(network().showing());

  frames(119);
  EXPECT_FALSE(network().showing()) << "the 2 s count real time, the game clock stands still";
  frame();
  EXPECT_EQ(network().showing(), GetParam().format);
  EXPECT_TRUE(active(manager().loadingAdPanel));

  closeAd();
  EXPECT_EQ(timeScale(), 0.75f);
  EXPECT_FALSE(active(manager().loadingAdPanel));
}

TEST_P(AdmobEachKind, WithoutLeadInTheAdShowsInsideTheCallAndTheClockIsLeftAlone) {
  bootReady();
  engine().clock().setTimeScale(0.75f);

  request();
  EXPECT_EQ(network().showing(), GetParam().format);
  EXPECT_EQ(timeScale(), 0.75f);
  EXPECT_FALSE(active(manager().loadingAdPanel));

  closeAd();
  EXPECT_EQ(timeScale(), 0.75f);
}

// Without the mend the second request records the 0 of the first one's lead-in, and its end
// leaves the game frozen.
TEST_P(AdmobEachKind, RequestDuringAnotherLeadInKeepsTheScaleOfTheRequestThatFroze) {
  set("showLoadingAdsPanel", true);
  bootReady();

  manager().ShowAdmobInterstitialAd();
  seconds(1);
  request();
  EXPECT_EQ(manager().currentTimeScale, 1.0f);
  seconds(3);  // both lead-ins are over; the second finds the screen taken or its ad
  if (network().showing()) closeAd();
  if (network().showing()) closeAd();
  EXPECT_FALSE(network().showing());
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_FALSE(active(manager().loadingAdPanel));
}

INSTANTIATE_TEST_SUITE_P(Kinds, AdmobEachKind, ::testing::ValuesIn(kKinds), kindName);

// Two requests in one step (a screen's own call and an overlay on the panel it opens): the first
// shows its ad, the second finds it no longer showable. The reloads that follow a request finding
// no ad must not take that ad off the screen.
using AdmobReloadingKind = AdmobEachKind;

TEST_P(AdmobReloadingKind, SecondRequestInTheSameStepLeavesTheFirstOnesAdOnScreen) {
  bootReady();
  request();
  request();
  frames(2);
  EXPECT_EQ(network().showing(), GetParam().format);
  closeAd();
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_EQ(requests(GetParam().format), 2) << "the closed ad is replaced once";
}

INSTANTIATE_TEST_SUITE_P(Kinds, AdmobReloadingKind, ::testing::Values(kKinds[0], kKinds[1]), kindName);

TEST_F(AdmobFixture, RequestDuringAnotherLeadInWithNoAdAnywhereStillEndsUnfrozen) {
  set("showLoadingAdsPanel", true);
  sdk::ads::SimulatedAdSettings noFill;
  noFill.fill = {true, false, false, false, true};
  bootReady(noFill);

  manager().ShowAdmobInterstitialAd();
  seconds(0.5);
  manager().ShowRewardedVideoAd();
  seconds(1.6);  // the first lead-in has ended and put the clock back
  EXPECT_EQ(timeScale(), 1.0f);
  seconds(0.5);  // the second one too, with the same value
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_TRUE(active(manager().failToLoadAdPanel));
}

// The pause screen asks for the interstitial, then freezes the game itself: the pause's own 0 stands
// when the request ends, whether the ad was shown and closed or none was ready after the lead-in.
class PauseRightAfterTheRequest : public AdmobFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(PauseRightAfterTheRequest, StaysPausedWhenTheRequestEnds) {
  const bool fills = GetParam();
  set("showLoadingAdsPanel", true);
  sdk::ads::SimulatedAdSettings settings;
  settings.setFill(AdFormat::Interstitial, fills);
  bootReady(settings);

  manager().ShowAdmobInterstitialAd();
  engine().clock().setTimeScale(0.0f);
  seconds(2);
  if (fills) {
    ASSERT_EQ(network().showing(), AdFormat::Interstitial);
    closeAd();
  }
  EXPECT_EQ(timeScale(), 0.0f);
  EXPECT_FALSE(active(manager().loadingAdPanel));
}

INSTANTIATE_TEST_SUITE_P(AdShownOrNone, PauseRightAfterTheRequest, ::testing::Bool());

// A resume (or restart) used while the request still runs is not undone by the request's end.
TEST_F(AdmobFixture, ASettingMadeDuringTheRequestIsNotUndoneByItsEnd) {
  set("showLoadingAdsPanel", true);
  bootReady();

  manager().ShowAdmobInterstitialAd();
  engine().clock().setTimeScale(0.0f);  // the pause
  seconds(1);
  engine().clock().setTimeScale(1.0f);  // the resume, behind the loading panel
  seconds(1);
  ASSERT_EQ(network().showing(), AdFormat::Interstitial);
  closeAd();
  EXPECT_EQ(timeScale(), 1.0f);
  manager().ShowAdmobInterstitialAd();  // a later request whose caller leaves the clock alone
  EXPECT_EQ(timeScale(), 0.0f);
  seconds(2);
  closeAd();
  EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(AdmobFixture, PauseRightAfterARequestWithoutLeadInThatFindsNoAdStaysPaused) {
  sdk::ads::SimulatedAdSettings noInterstitial;
  noInterstitial.setFill(AdFormat::Interstitial, false);
  bootReady(noInterstitial);

  manager().ShowAdmobInterstitialAd();
  EXPECT_EQ(requests(AdFormat::Interstitial), 2) << "a request that finds no ad loads one";
  engine().clock().setTimeScale(0.0f);
  seconds(3);
  EXPECT_EQ(timeScale(), 0.0f);
}

TEST_F(AdmobFixture, RequestJustBeforeASceneChangeEndsOverTheNextScene) {
  set("showLoadingAdsPanel", true);
  bootReady();

  manager().ShowAdmobInterstitialAd();
  engine().scenes().load("Other");
  seconds(2);
  EXPECT_EQ(engine().scenes().activeSceneName(), "Other");
  EXPECT_EQ(network().showing(), AdFormat::Interstitial);
  closeAd();
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_FALSE(active(manager().loadingAdPanel));
}

// ---------------------------------------------------------------------------------------------------
// Interstitial

TEST_F(AdmobFixture, ExpiredInterstitialIsDroppedAndANewOneLoaded) {
  bootReady();
  ASSERT_TRUE(manager().isLoadingIntersitialAd) << "a loaded ad that has not opened keeps the flag";
  skipNetworkTime(3601);  // held past its hour

  manager().ShowAdmobInterstitialAd();
  EXPECT_FALSE(network().showing());
  EXPECT_EQ(requests(AdFormat::Interstitial), 2);
  seconds(1);
  manager().ShowAdmobInterstitialAd();
  EXPECT_EQ(network().showing(), AdFormat::Interstitial);
}

TEST_F(AdmobFixture, InterstitialThatFailsToOpenEndsTheRequestAndLoadsAgain) {
  set("showLoadingAdsPanel", true);
  bootReady();

  network().failNextShow();
  manager().ShowAdmobInterstitialAd();
  seconds(2.1);
  EXPECT_FALSE(network().showing());
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_FALSE(active(manager().loadingAdPanel));
  EXPECT_EQ(requests(AdFormat::Interstitial), 2);
  EXPECT_TRUE(log().contains("intersitial ad fail to load"));
}

// ---------------------------------------------------------------------------------------------------
// Rewarded video

TEST_F(AdmobFixture, RewardedVideoThatFailedToLoadEndsWithTheFailPanelAndIsLoadedAgain) {
  sdk::ads::SimulatedAdSettings noRewarded;
  noRewarded.setFill(AdFormat::Rewarded, false);
  bootReady(noRewarded);
  ASSERT_TRUE(log().contains("Rewarded ad failed to load an ad with error : "));
  const int afterBoot = requests(AdFormat::Rewarded);

  manager().ShowRewardedVideoAd();
  EXPECT_TRUE(active(manager().failToLoadAdPanel));
  EXPECT_FALSE(active(manager().rewardGarentedPanel));
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_EQ(requests(AdFormat::Rewarded), afterBoot + 1) << "the request that found none loads one";
  manager().ShowRewardedVideoAd();
  EXPECT_EQ(requests(AdFormat::Rewarded), afterBoot + 1) << "not while that load is under way";

  network().setFill(AdFormat::Rewarded, true);
  seconds(0.6);  // the show request's load was asked while nothing filled
  EXPECT_FALSE(manager()._rewardedAd.ad());
  seconds(3);  // it is retried after its delay, and this time it fills
  manager().ShowRewardedVideoAd();
  EXPECT_EQ(network().showing(), AdFormat::Rewarded);
}

TEST_F(AdmobFixture, FailedRewardedLoadsAreRetriedAfterAGrowingDelay) {
  sdk::ads::SimulatedAdSettings noRewarded;
  noRewarded.setFill(AdFormat::Rewarded, false);
  bootReady(noRewarded);
  // Boot asked once and failed 0.5 s later: the retries follow 1 s, 2 s, 4 s after each failure.
  EXPECT_EQ(requests(AdFormat::Rewarded), 1);
  seconds(1.5);
  EXPECT_EQ(requests(AdFormat::Rewarded), 2);
  seconds(2.5);
  EXPECT_EQ(requests(AdFormat::Rewarded), 3);
  seconds(3);
  EXPECT_EQ(requests(AdFormat::Rewarded), 3);
  seconds(2);
  EXPECT_EQ(requests(AdFormat::Rewarded), 4);
}

TEST_F(AdmobFixture, WatchedRewardedVideoOnlyWritesItsRewardLine) {
  bootReady();
  manager().ShowRewardedVideoAd();
  ASSERT_TRUE(network().watchShowing());
  frames(2);
  closeAd();
  EXPECT_TRUE(log().contains("Rewarded ad rewarded the user. Type: coins, amount: 10."));
  EXPECT_FALSE(active(manager().rewardGarentedPanel));
  EXPECT_FALSE(active(manager().failToLoadAdPanel));
  EXPECT_EQ(requests(AdFormat::Rewarded), 2) << "a closed video is replaced";
}

// ---------------------------------------------------------------------------------------------------
// Rewarded interstitial

TEST_F(AdmobFixture, RewardedInterstitialClosedBeforeItsRewardStillShowsTheRewardPanel) {
  bootReady();
  manager().ShowRewardedInterstitialAd();
  ASSERT_EQ(network().showing(), AdFormat::RewardedInterstitial);
  closeAd();
  EXPECT_TRUE(active(manager().rewardGarentedPanel));
  EXPECT_FALSE(active(manager().failToLoadAdPanel));
  EXPECT_FALSE(log().contains("Rewarded interstitial ad rewarded the user"));
  EXPECT_EQ(requests(AdFormat::RewardedInterstitial), 2) << "a closed one is replaced";
  seconds(1);
  manager().ShowRewardedInterstitialAd();
  EXPECT_EQ(network().showing(), AdFormat::RewardedInterstitial);
}

TEST_F(AdmobFixture, WatchedRewardedInterstitialGrantsThroughThePanel) {
  bootReady();
  manager().ShowRewardedInterstitialAd();
  ASSERT_TRUE(network().watchShowing());
  frames(2);
  EXPECT_TRUE(log().contains("Rewarded interstitial ad rewarded the user. Type: coins, amount: 10."));
  EXPECT_TRUE(active(manager().rewardGarentedPanel));
  EXPECT_FALSE(manager().isLoadedRewardedIntersitialAd);
}

TEST_F(AdmobFixture, PendingRewardedInterstitialRetryWaitsWhileTheClockStandsStill) {
  sdk::ads::SimulatedAdSettings none;
  none.setFill(AdFormat::RewardedInterstitial, false);
  bootReady(none);
  ASSERT_EQ(requests(AdFormat::RewardedInterstitial), 1);

  manager().ShowRewardedInterstitialAd();
  EXPECT_TRUE(active(manager().failToLoadAdPanel));
  engine().clock().setTimeScale(0.0f);
  seconds(5);
  EXPECT_EQ(requests(AdFormat::RewardedInterstitial), 1);
  engine().clock().setTimeScale(1.0f);
  seconds(0.9);
  EXPECT_EQ(requests(AdFormat::RewardedInterstitial), 1);
  seconds(0.2);
  EXPECT_EQ(requests(AdFormat::RewardedInterstitial), 2);
}

TEST_F(AdmobFixture, EitherRewardedKindIsShownWhicheverIsReady) {
  sdk::ads::SimulatedAdSettings noVideo;
  noVideo.setFill(AdFormat::Rewarded, false);
  bootReady(noVideo);
  manager().Show_RewardedVideoAd_RewardedIntersitialAd();
  EXPECT_EQ(network().showing(), AdFormat::RewardedInterstitial);
}

// The reports come from the SDK's own thread and must still run on the main thread's frames.
TEST_F(AdmobFixture, ThreadedSdkReportsDriveAWholeRewardedRequest) {
  set("showLoadingAdsPanel", true);
  sdk::ads::SimulatedAdSettings threaded;
  threaded.threaded = true;
  bootReady(threaded);
  manager().ShowRewardedInterstitialAd();
  seconds(2);
  ASSERT_EQ(network().showing(), AdFormat::RewardedInterstitial);
  ASSERT_TRUE(network().watchShowing());
  frames(2);
  closeAd();
  EXPECT_TRUE(active(manager().rewardGarentedPanel));
  EXPECT_EQ(timeScale(), 1.0f);
}

// ---------------------------------------------------------------------------------------------------
// The master switch, and the scene load after start-up

TEST_F(AdmobFixture, StopShowingAdsStillStartsTheSdkAndLeavesButLoadsOnlyTheRewardedInterstitial) {
  set("stopShowingAds", true);
  set("showLoadingAdsPanel", true);
  set("banner", json::array({json{{"isAlwaysShowingAd", true}}}));
  bootReady();
  EXPECT_TRUE(network().initialized());
  for (AdFormat format : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen}) {
    EXPECT_EQ(requests(format), 0) << sdk::ads::kAdFormatNames.word(format);
  }
  EXPECT_EQ(requests(AdFormat::RewardedInterstitial), 1);

  AdmobAdManager& m = manager();
  for (auto show : {&AdmobAdManager::ShowAdmobInterstitialAd, &AdmobAdManager::ShowRewardedVideoAd,
                    &AdmobAdManager::ShowRewardedInterstitialAd, &AdmobAdManager::showAdmobAppOpenAd,
                    &AdmobAdManager::Show_RewardedVideoAd_RewardedIntersitialAd}) {
    (m.*show)();
  }
  m.showBannerAd(0);
  engine().reportAppPause(true);
  engine().reportAppPause(false);
  frames(30);
  EXPECT_FALSE(network().showing());
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_FALSE(active(m.loadingAdPanel));
  EXPECT_FALSE(active(m.blackScreen));

  seconds(7);
  EXPECT_EQ(engine().scenes().activeSceneName(), "Menu");
}

class AdmobNextScene : public AdmobFixture {
 protected:
  // Runs until the SDK has reported ready; the scene load is due 7 s of game time later.
  void bootUntilReady() {
    boot();
    while (!log().contains("startInit")) frame();
  }
};

TEST_F(AdmobNextScene, SevenSecondsAfterStartUpTheNamedSceneReplacesTheBootScene) {
  bootUntilReady();
  seconds(6.9);
  EXPECT_EQ(engine().scenes().activeSceneName(), "Boot");
  seconds(0.2);
  EXPECT_EQ(engine().scenes().activeSceneName(), "Menu");
  // The manager and its panels came along.
  ASSERT_NE(AdmobAdManager::instance, nullptr);
  EXPECT_NE(manager().loadingAdPanel, nullptr);
}

TEST_F(AdmobNextScene, LateLoadAfterTheBootSceneWasLeftLoadsNothing) {
  bootUntilReady();
  seconds(1);
  engine().scenes().load("Other");  // the splash timer got there first
  seconds(7);
  EXPECT_EQ(engine().scenes().activeSceneName(), "Other");
  EXPECT_TRUE(log().contains("AdmobAdManager: the boot scene has already been left; no scene is loaded"));
}

}  // namespace
}  // namespace admobtest
