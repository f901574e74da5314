// The second ad manager's banner list and app-open ad.
#include <vector>

#include "tests/unit/AdmobFixture.h"

namespace admobtest {
namespace {

using game::AdmobAdManager;
using sdk::ads::AdPosition;
using sdk::ads::BannerState;
using sdk::ads::SizeKind;

const std::string kOwnUnit = "ca-app-pub-1111111111111111/2222222222";

// One entry of the manager's banner list as scene data. Size 0 is the standard banner and 1 the
// rectangle, as the states checked below show; an empty unit makes the manager use the test unit.
json bannerAt(AdPosition position, bool alwaysOn, int size = 0, const std::string& unit = "") {
  return json{{"BannerId", unit},
              {"BannerPosition", static_cast<int>(position)},
              {"adSize", size},
              {"isAlwaysShowingAd", alwaysOn}};
}

// The configured unit and the test switch go in; requested is the unit the network should then be
// asked for.
struct UnitCase {
  const char* name;
  std::string configured;
  bool showTestAds;
  std::string requested;
};

// googletest finds this by argument-dependent lookup and prints the case's name in its messages.
void PrintTo(const UnitCase& c, std::ostream* out) {
  *out << c.name;
}

class AdmobBannerUnit : public AdmobFixture, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(AdmobBannerUnit, IdentifierIsReplacedByTheTestUnitWhenEmptyOrAskedFor) {
  set("ShowTestAds", GetParam().showTestAds);
  set("banner", json::array({bannerAt(AdPosition::TopLeft, true, 0, GetParam().configured)}));
  bootReady();
  // The replacement is written back into the banner's own entry, so both the entry and the request
  // are checked.
  EXPECT_EQ(manager().banner[0].BannerId, GetParam().requested);
  EXPECT_EQ(network().requestCount(AdFormat::Banner, GetParam().requested), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdmobBannerUnit,
                         ::testing::Values(UnitCase{"empty", "", false,
                                                    std::string("ca-app-pub-3940256099942544/6300978111")},
                                           UnitCase{"own", kOwnUnit, false, kOwnUnit},
                                           UnitCase{"ownWithTestAds", kOwnUnit, true,
                                                    std::string("ca-app-pub-3940256099942544/6300978111")}),
                         [](const ::testing::TestParamInfo<UnitCase>& p) { return p.param.name; });

TEST_F(AdmobFixture, BannerIsVisibleOnLoadOnlyWhenAlwaysOnOrAskedFor) {
  set("banner", json::array({bannerAt(AdPosition::TopLeft, true), bannerAt(AdPosition::TopRight, false),
                             bannerAt(AdPosition::BottomLeft, false, 1)}));
  bootReady();
  EXPECT_EQ(network().bannerState(AdPosition::TopLeft, SizeKind::Standard), BannerState::Visible);
  EXPECT_EQ(network().bannerState(AdPosition::TopRight, SizeKind::Standard), BannerState::Hidden);
  EXPECT_EQ(network().bannerState(AdPosition::BottomLeft, SizeKind::Rectangle), BannerState::Hidden);
  EXPECT_TRUE(manager().banner[0].isAlreadyShowing);
  EXPECT_FALSE(manager().banner[1].isAlreadyShowing);
  // Loaded and hidden are separate states: this banner is ready but waits to be asked for.
  EXPECT_TRUE(manager().banner[1].bannerLoaded);

  manager().showBannerAd(1);
  EXPECT_EQ(network().bannerState(AdPosition::TopRight, SizeKind::Standard), BannerState::Visible);
  EXPECT_TRUE(log().contains("Banner Showing: 1"));
  manager().hideBanner(1);
  EXPECT_EQ(network().bannerState(AdPosition::TopRight, SizeKind::Standard), BannerState::Hidden);
  EXPECT_FALSE(manager().banner[1].isAlreadyShowing);

  // Indices past the list are ignored.
  manager().showBannerAd(3);
  manager().hideBanner(3);
  // The list holds indices 0 to 2, so 3 is the first one past it. One request for each banner
  // means that neither call started a load.
  EXPECT_EQ(network().requestCount(AdFormat::Banner), 3);
}

TEST_F(AdmobFixture, ShowingABannerThatHasNotLoadedStartsALoadAndShowsNothing) {
  set("banner", json::array({bannerAt(AdPosition::TopLeft, false)}));
  sdk::ads::SimulatedAdSettings noBanner;
  noBanner.setFill(AdFormat::Banner, false);
  bootReady(noBanner);
  // The first load has been made and refused, so a retry is already waiting when the banner is
  // asked for.
  ASSERT_EQ(requests(AdFormat::Banner), 1);
  ASSERT_TRUE(log().contains("fail to load banner: 0Code: 3"));

  network().setFill(AdFormat::Banner, true);
  // Asks for a load at once, without waiting for the retry. The wish to show is not kept: the
  // banner stays hidden once it has loaded.
  manager().showBannerAd(0);
  EXPECT_EQ(requests(AdFormat::Banner), 2);
  // Long enough for the answer, after 0.5 s, and for the first retry, due 1 s after the failure.
  seconds(3);
  EXPECT_EQ(network().bannerState(AdPosition::TopLeft, SizeKind::Standard), BannerState::Hidden);
  EXPECT_FALSE(manager().banner[0].isAlreadyShowing);
  EXPECT_EQ(requests(AdFormat::Banner), 2) << "the retry that was waiting finds the banner loaded";
}

// Without the mend a no-fill answer is asked again at once, and again, for as long as the game runs.
// The retry counts real time: here the game stands paused all along.
TEST_F(AdmobFixture, FailedBannerLoadsAreRetriedAfterADelayThatDoublesUpToAMinute) {
  set("banner", json::array({bannerAt(AdPosition::TopLeft, true)}));
  sdk::ads::SimulatedAdSettings noBanner;
  noBanner.setFill(AdFormat::Banner, false);
  boot(noBanner);
  // Stops game time while real time runs on, so a retry that counted game time would never come.
  engine().clock().setTimeScale(0.0f);

  std::vector<double> requestTimes;
  int seen = 0;
  while (engine().clock().realTime() < 200.0) {
    frame();
    // Looks once a frame, so a request's time is known to within a frame; the tolerance below
    // allows two.
    if (requests(AdFormat::Banner) != seen) {
      seen = requests(AdFormat::Banner);
      requestTimes.push_back(engine().clock().realTime());
    }
  }
  // Each answer comes 0.5 s after its request; the retry waits after the answer.
  const std::vector<double> waits = {1, 2, 4, 8, 16, 32, 60};
  // The first seven gaps add up to 123 s of waits and 3.5 s of answers, 126.5 s. One more gap of
  // 60.5 s ends at 187 s, inside the 200 s run. That makes nine requests, so at least one gap
  // shows the wait staying at 60 s instead of doubling again.
  ASSERT_GE(requestTimes.size(), waits.size() + 2);
  for (std::size_t i = 0; i + 1 < requestTimes.size(); ++i) {
    const double expected = 0.5 + (i < waits.size() ? waits[i] : 60.0);
    EXPECT_NEAR(requestTimes[i + 1] - requestTimes[i], expected, 2.0 / 60.0) << "after request " << i;
  }

  // A success starts the count again: the next failure waits 1 s.
  network().setFill(AdFormat::Banner, true);
  // The last request fell near 187 s, so its retry is due near 247.5 s and answered by 248 s,
  // before these 61 s end at about 261 s.
  seconds(61);
  ASSERT_TRUE(manager().banner[0].bannerLoaded);
  network().setFill(AdFormat::Banner, false);
  manager().InitAds();  // start-up again: every banner is made anew and loaded
  // The new load fails after 0.5 s, so this stops halfway through its 1 s wait, before the retry.
  seconds(1);
  const int beforeRetry = requests(AdFormat::Banner);
  // Runs to 2.1 s after the restart. The retry comes at 1.5 s and the one after it at 4 s, so
  // exactly one request is added. Had the count not started again, the wait would be far longer
  // and none would come.
  seconds(1.1);
  EXPECT_EQ(requests(AdFormat::Banner), beforeRetry + 1);
}

TEST_F(AdmobFixture, WithoutAnyNetworkAFailedBannerIsNeitherLoggedNorRetried) {
  set("banner", json::array({bannerAt(AdPosition::TopLeft, true)}));
  sdk::ads::SimulatedAdSettings offline;
  offline.offline = true;
  // The device reports no connection as well as the network failing; the manager's silence is
  // tested with both set.
  engine().device().reachability = engine::Reachability::NotReachable;
  bootReady(offline);
  // Covers the 1 s retry that a failure with a connection would bring.
  seconds(5);
  EXPECT_EQ(requests(AdFormat::Banner), 1);
  EXPECT_FALSE(log().contains("fail to load banner"));
  EXPECT_FALSE(manager().banner[0].bannerLoaded);
}

// ---------------------------------------------------------------------------------------------------
// App-open ad

TEST_F(AdmobFixture, ReturnToTheGameShowsTheAppOpenAdOverABlackScreenWithoutBanners) {
  set("banner", json::array({bannerAt(AdPosition::TopLeft, true), bannerAt(AdPosition::TopRight, false)}));
  bootReady();
  ASSERT_EQ(requests(AdFormat::AppOpen), 1);

  engine().reportAppPause(true);
  EXPECT_TRUE(manager().wentToBackground);
  engine().reportAppPause(false);
  // The ad follows the return after a short delay: not yet after 8 frames, but up after 10, which
  // is about 0.13 to 0.17 s at 60 frames a second.
  frames(8);
  EXPECT_FALSE(network().showing());
  frames(2);
  EXPECT_EQ(network().showing(), AdFormat::AppOpen);
  EXPECT_TRUE(active(manager().blackScreen));
  frames(2);
  EXPECT_EQ(network().bannerState(AdPosition::TopLeft, SizeKind::Standard), BannerState::Hidden);
  // The flag stays up while the ad hides the banner, marking it as one to bring back. The second
  // banner was not showing before and stays hidden after the close.
  EXPECT_TRUE(manager().banner[0].isAlreadyShowing) << "the banner comes back afterwards";

  closeAd();
  EXPECT_FALSE(active(manager().blackScreen));
  EXPECT_EQ(network().bannerState(AdPosition::TopLeft, SizeKind::Standard), BannerState::Visible);
  EXPECT_EQ(network().bannerState(AdPosition::TopRight, SizeKind::Standard), BannerState::Hidden);
  EXPECT_FALSE(manager().wentToBackground);
  // One request at start-up and one for the next return, made once this ad is closed.
  EXPECT_EQ(requests(AdFormat::AppOpen), 2);
}

TEST_F(AdmobFixture, TwoReturnsWithinTheDelayShowTheAppOpenAdOnce) {
  bootReady();
  engine().reportAppPause(true);
  engine().reportAppPause(false);
  frames(3);
  // The second return comes 3 frames after the first, while the first one's delay is still
  // running.
  engine().reportAppPause(true);
  engine().reportAppPause(false);
  seconds(1);
  EXPECT_EQ(network().showing(), AdFormat::AppOpen);
  // A second show would find the ad already used and log this message.
  EXPECT_FALSE(log().contains("App open ad is not ready yet."));
}

TEST_F(AdmobFixture, ReturnWithNoAppOpenAdReadyLoadsOne) {
  sdk::ads::SimulatedAdSettings noAppOpen;
  noAppOpen.setFill(AdFormat::AppOpen, false);
  bootReady(noAppOpen);
  engine().reportAppPause(true);
  engine().reportAppPause(false);
  seconds(0.5);
  EXPECT_TRUE(log().contains("App open ad is not ready yet."));
  // The first request was refused at start-up; the second comes from the return that found nothing
  // to show.
  EXPECT_EQ(requests(AdFormat::AppOpen), 2);
  // With no ad shown the flag stays up, unlike after an ad that was shown and closed.
  EXPECT_TRUE(manager().wentToBackground);
  EXPECT_FALSE(active(manager().blackScreen));
}

TEST_F(AdmobFixture, AppOpenAdWaitsForTheClockWhileTheGameIsFrozen) {
  bootReady();
  engine().clock().setTimeScale(0.0f);
  engine().reportAppPause(true);
  engine().reportAppPause(false);
  // Far longer than the delay, but it counts game time, which stands still here. The banner
  // retries count real time instead.
  seconds(2);
  EXPECT_FALSE(network().showing());
  engine().clock().setTimeScale(1.0f);
  // With the clock running again, 0.2 s covers the whole delay.
  seconds(0.2);
  EXPECT_EQ(network().showing(), AdFormat::AppOpen);
}

TEST_F(AdmobFixture, AppOpenAdOffOnlyStopsTheShowOnReturn) {
  set("showAppOpenAd", false);
  bootReady();
  EXPECT_EQ(requests(AdFormat::AppOpen), 1) << "the load does not look at the switch";
  engine().reportAppPause(true);
  engine().reportAppPause(false);
  seconds(1);
  EXPECT_FALSE(network().showing());
  // With the switch off the flag ends lowered, though no ad was shown; a return that finds no ad
  // ready leaves it up.
  EXPECT_FALSE(manager().wentToBackground);
}

}  // namespace
}  // namespace admobtest
