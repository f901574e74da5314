/*
 * Drives a simulated ad network without a screen or real waiting, and checks loads, shows,
 * banners, settings and threading. The tests move time themselves: a request or a show leaves a
 * report behind, advance() posts the reports that are due to the main queue, and drain() runs
 * them. A callback's effect can therefore be asserted only after both steps, in that order, while
 * state such as showing() or a banner's visibility changes straight away. The fixture owns queue,
 * log, network and clock for one test; tests about seeds, lifetime and threads build their own
 * network.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "SdkFakeMainQueue.h"
#include "sdk/local/ads/SimulatedAdNetwork.h"

namespace sdk::ads {
namespace {

// The fill rate spares this unit: at a rate of 0.0 it still loads, whereas kOwnUnit gets NoFill.
// That makes it fit for tests that just need an ad.
const std::string kTestInterstitial = "ca-app-pub-3940256099942544/1033173712";
const std::string kOwnUnit = "ca-app-pub-1111111111111111/2222222222";
// 1/60 has no exact binary form, so a sum of frames can land slightly off a round time. Tests that
// need an exact instant go through jumpTo().
constexpr double kFrame = 1.0 / 60.0;

struct LoadResult {
  // Counts answers instead of keeping a flag, so a load answered twice shows up as 2.
  int calls = 0;
  std::shared_ptr<FullScreenAd> ad;
  std::optional<AdError> error;
};

// Records every event of an ad as text, in arrival order.
void recordEvents(FullScreenAd& ad, std::vector<std::string>& events) {
  // The handlers hold the caller's vector by reference, so it must outlive the last drain that can
  // run one of them. Rewards are not recorded here; they arrive through the callback given to
  // show().
  ad.onOpened = [&events] { events.push_back("opened"); };
  ad.onImpression = [&events] { events.push_back("impression"); };
  ad.onClicked = [&events] { events.push_back("clicked"); };
  ad.onPaid = [&events](const AdValue& v) { events.push_back("paid " + v.currencyCode); };
  ad.onClosed = [&events] { events.push_back("closed"); };
  ad.onFailedToOpen = [&events](const AdError& e) {
    // Expectations build the same text from the enum, so renumbering the codes breaks no test.
    events.push_back("failed " + std::to_string(static_cast<int>(e.code)));
  };
}

class SimulatedAdNetworkTest : public ::testing::Test {
 protected:
  // The default argument lets the test framework construct the fixture without arguments. The log
  // callback captures this, so the fixture must stay in place for as long as the network can log.
  explicit SimulatedAdNetworkTest(SimulatedAdNetwork::Settings settings = {})
      : network(settings, queue.poster(), [this](std::string_view line) { log.emplace_back(line); }) {}

  // One headless frame: time moves on, the network hands over what is due, and the next frame's
  // queue drain runs it.
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      now += kFrame;
      // advance() has to come before drain(): swapped, a report would run one frame later and the
      // exact frame counts in the tests would be off by one.
      network.advance(now);
      queue.drain();
    }
  }
  void jumpTo(double seconds) {
    // Sets the clock in one step, so an hour passes without its 216000 frames. Later frames()
    // calls go on from this time.
    now = seconds;
    network.advance(now);
    queue.drain();
  }

  std::shared_ptr<LoadResult> load(AdFormat format, const std::string& unit) {
    // The callback keeps its own reference to the result, so an answer that arrives after the
    // caller has dropped the returned pointer still writes to live memory. On return the result is
    // still empty; advance and drain fill it.
    auto result = std::make_shared<LoadResult>();
    // The generic parameter takes the pointer type of whichever load call it is passed to, and the
    // assignment below converts it to the common base.
    auto done = [result](auto ad, std::optional<AdError> error) {
      ++result->calls;
      result->ad = ad;
      result->error = error;
    };
    switch (format) {
      case AdFormat::Interstitial:
        network.loadInterstitial(unit, {}, done);
        break;
      case AdFormat::Rewarded:
        network.loadRewarded(unit, {}, done);
        break;
      case AdFormat::RewardedInterstitial:
        network.loadRewardedInterstitial(unit, {}, done);
        break;
      case AdFormat::AppOpen:
        network.loadAppOpen(unit, {}, done);
        break;
      case AdFormat::Banner:
        ADD_FAILURE() << "banners load through BannerView";
        break;
    }
    return result;
  }

  std::shared_ptr<FullScreenAd> loaded(AdFormat format, const std::string& unit = kTestInterstitial) {
    auto result = load(format, unit);
    // 60 frames are one second, so the latency in force must be shorter than that. A missing ad is
    // recorded as a failure without stopping the test, and null is returned, so callers assert the
    // pointer before they use it.
    frames(60);
    EXPECT_TRUE(result->ad) << (result->error ? result->error->toString() : "no answer");
    return result->ad;
  }

  void show(FullScreenAd& ad, std::vector<Reward>* rewards = nullptr) {
    // The reward comes after this call has returned, so the pointer is captured by value and the
    // vector behind it must still exist by then. With null the reward is dropped.
    auto onReward = [rewards](const Reward& r) {
      if (rewards) rewards->push_back(r);
    };
    // The concrete type picks the call, as the two rewarded kinds take a reward callback and the
    // other two do not. An ad that matches none of the casts is not shown.
    if (auto* a = dynamic_cast<InterstitialAd*>(&ad)) a->show();
    if (auto* a = dynamic_cast<AppOpenAd*>(&ad)) a->show();
    if (auto* a = dynamic_cast<RewardedAd*>(&ad)) a->show(onReward);
    if (auto* a = dynamic_cast<RewardedInterstitialAd*>(&ad)) a->show(onReward);
  }

  // Declared before network, as is log, because members are destroyed in reverse order: the
  // network goes first, while its poster and log callback still have their targets.
  testing::FakeMainQueue queue;
  std::vector<std::string> log;
  SimulatedAdNetwork network;
  double now = 0.0;
};

// 0.5 s are 30 frames. The second call comes at frame 10 and on its own delay would be due at
// frame 40, yet it completes at 10 + 19 + 1 = 30 together with the first.
TEST_F(SimulatedAdNetworkTest, InitializationCompletesOnceEachAfterTheDelayFromTheFirstCall) {
  network.setInitDelay(0.5);
  int first = 0;
  int second = 0;
  int late = 0;
  network.initialize([&](const InitializationStatus&) { ++first; });
  frames(10);
  network.initialize([&](const InitializationStatus&) { ++second; });
  frames(19);  // 29 frames since the first call
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(network.initialized());
  frames(1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1) << "a call made while starting completes when the SDK is ready, not later";
  EXPECT_TRUE(network.initialized());

  network.initialize([&](const InitializationStatus&) { ++late; });
  EXPECT_EQ(late, 0) << "never inline";
  frames(1);
  EXPECT_EQ(late, 1) << "once ready, a call completes on the next advance";
  // Ten more seconds would expose a callback that fires again.
  frames(600);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(late, 1);
}

TEST_F(SimulatedAdNetworkTest, LoadAnswersAfterTheLatencyCountedInWholeFrames) {
  network.setLatency(0.5);
  // Moves the clock off zero first, so the latency has to be counted from the request: the answer
  // falls due at frame 37, not at frame 30.
  frames(7);
  auto result = load(AdFormat::Interstitial, kTestInterstitial);
  frames(29);
  EXPECT_EQ(result->calls, 0);
  frames(1);  // 30 frames of 1/60 s, summed with their rounding, are the 0.5 s
  EXPECT_EQ(result->calls, 1);
  frames(100);
  EXPECT_EQ(result->calls, 1) << "a load is answered once";
}

// One row of the fill table. fillOff turns off a whole format, fillRate and offline apply to the
// network, and expected is the error that the single answer must carry.
struct FillCase {
  const char* name;
  AdFormat format;
  std::string unit;
  std::optional<AdFormat> fillOff;
  double fillRate;
  bool offline;
  std::optional<AdErrorCode> expected;  // none: the load fills
};

class SimulatedAdNetworkFill : public SimulatedAdNetworkTest,
                               public ::testing::WithParamInterface<FillCase> {};

TEST_P(SimulatedAdNetworkFill, AnswersAsConfigured) {
  const FillCase& c = GetParam();
  if (c.fillOff) network.setFill(*c.fillOff, false);
  network.setFillRate(c.fillRate);
  network.setOffline(c.offline);
  auto result = load(c.format, c.unit);
  frames(60);
  // A load without an answer would have neither ad nor error, so the count is asserted before
  // either is read.
  ASSERT_EQ(result->calls, 1);
  if (!c.expected) {
    EXPECT_TRUE(result->ad);
    EXPECT_FALSE(result->error);
    EXPECT_EQ(result->ad->format(), c.format);
    return;
  }
  // On failure the ad is null and the error set; the branch above demands the reverse.
  EXPECT_FALSE(result->ad);
  ASSERT_TRUE(result->error);
  EXPECT_EQ(result->error->code, *c.expected);
  // The error's text form is what lands in log lines; it has to say what went wrong.
  if (*c.expected == AdErrorCode::NoFill) {
    EXPECT_NE(result->error->toString().find("No fill"), std::string::npos);
  }
  if (*c.expected == AdErrorCode::Network) {
    EXPECT_NE(result->error->toString().find("Network"), std::string::npos);
  }
}

const std::string kTestRewarded = "ca-app-pub-3940256099942544/5224354917";

// Fill turned off stops even a test unit, but only for its own format. A rate of 0.0 stops
// kOwnUnit and lets kTestInterstitial through, while offline stops the test unit too. The lambda
// at the end turns name into the test name, so names must be unique and hold just letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimulatedAdNetworkFill,
    ::testing::Values(
        FillCase{"OwnUnitFillsByDefault", AdFormat::Interstitial, kOwnUnit, {}, 1.0, false, {}},
        FillCase{"FillOffAlsoForTestUnits", AdFormat::Interstitial, kTestInterstitial, AdFormat::Interstitial,
                 1.0, false, AdErrorCode::NoFill},
        FillCase{
            "FillOffIsPerFormat", AdFormat::Rewarded, kTestRewarded, AdFormat::Interstitial, 1.0, false, {}},
        FillCase{
            "FillRateZeroStarvesOwnUnits", AdFormat::AppOpen, kOwnUnit, {}, 0.0, false, AdErrorCode::NoFill},
        FillCase{"FillRateSparesTestUnits", AdFormat::AppOpen, kTestInterstitial, {}, 0.0, false, {}},
        FillCase{"OfflineFailsTestUnitsWithNetworkError",
                 AdFormat::RewardedInterstitial,
                 kTestInterstitial,
                 {},
                 1.0,
                 true,
                 AdErrorCode::Network},
        FillCase{"EmptyUnitIsAnInvalidRequest",
                 AdFormat::Interstitial,
                 "",
                 {},
                 1.0,
                 false,
                 AdErrorCode::InvalidRequest}),
    [](const auto& param) { return std::string(param.param.name); });

// Runs the same load sequence on separate networks: equal seeds must give equal outcome lists, and
// seeds 7 and 8 different ones.
TEST_F(SimulatedAdNetworkTest, FillRateDrawsRepeatWithTheSeed) {
  auto fills = [](std::uint64_t seed) {
    SimulatedAdNetwork::Settings s;
    s.fillRate = 0.5;
    s.seed = seed;
    testing::FakeMainQueue q;
    SimulatedAdNetwork net(s, q.poster());
    std::vector<bool> outcome;
    for (int i = 0; i < 200; ++i) {
      net.loadInterstitial(kOwnUnit, {}, [&outcome](auto ad, auto) { outcome.push_back(ad != nullptr); });
      // A test unit between them must not consume a draw.
      net.loadInterstitial(kTestInterstitial, {}, [](auto, auto) {});
    }
    // One jump makes all 400 loads due, and the drain has to run them before outcome is returned,
    // as the callbacks hold it by reference.
    net.advance(10.0);
    q.drain();
    return outcome;
  };
  const std::vector<bool> first = fills(7);
  ASSERT_EQ(first.size(), 200u);
  EXPECT_EQ(first, fills(7));
  EXPECT_NE(first, fills(8));
  // At a rate of 0.5 about 100 of the 200 loads should fill. The standard deviation of such a
  // count is about 7, so limits of 60 and 140 leave ample room while catching a rate that is
  // ignored.
  const auto filled = std::count(first.begin(), first.end(), true);
  EXPECT_GT(filled, 60);
  EXPECT_LT(filled, 140);
}

// show() changes state at once and reports later: the ad is spent and the screen taken before any
// event runs. The three opening events then arrive within one frame.
TEST_F(SimulatedAdNetworkTest, FullScreenAdShowsOnceWithOpenedImpressionPaidInOrder) {
  auto ad = loaded(AdFormat::Interstitial);
  ASSERT_TRUE(ad);
  std::vector<std::string> events;
  recordEvents(*ad, events);
  EXPECT_TRUE(ad->canShow());
  show(*ad);
  EXPECT_FALSE(ad->canShow());
  EXPECT_EQ(network.showing(), AdFormat::Interstitial);
  EXPECT_TRUE(events.empty()) << "show() reports nothing inline";
  frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid USD"}));

  ASSERT_TRUE(network.closeShowing());
  frames(1);
  EXPECT_EQ(events.back(), "closed");
  EXPECT_EQ(network.showing(), std::nullopt);

  // Showing a used ad again does not take the screen, and the refusal comes as an event in the
  // next frame.
  show(*ad);
  frames(1);
  EXPECT_EQ(events.back(), "failed " + std::to_string(static_cast<int>(AdErrorCode::AdAlreadyUsed)));
  EXPECT_EQ(network.showing(), std::nullopt);
}

// lifetime is the number of seconds from the answer until the ad can no longer be shown: one hour
// for three formats, 4 × 3600 = 14400 for app open.
struct ExpiryCase {
  AdFormat format;
  double lifetime;
};

class SimulatedAdNetworkExpiry : public SimulatedAdNetworkTest,
                                 public ::testing::WithParamInterface<ExpiryCase> {};

// With a lifetime of 3600 the request is at 100.0, the answer at 100.5 and the end at 3700.5. One
// frame earlier, at about 3700.483, the ad can still show; counted from the request it would have
// ended at 3700.0. The limit itself already counts as expired.
TEST_P(SimulatedAdNetworkExpiry, AdCannotShowFromItsLifetimeAfterTheLoadOn) {
  const auto [format, lifetime] = GetParam();
  network.setLatency(0.5);
  jumpTo(100.0);
  auto result = load(format, kTestInterstitial);
  jumpTo(100.5);
  ASSERT_TRUE(result->ad);
  jumpTo(100.5 + lifetime - kFrame);
  EXPECT_TRUE(result->ad->canShow()) << "expiry counts from the answer, not from the request";
  jumpTo(100.5 + lifetime);
  EXPECT_FALSE(result->ad->canShow());
  std::vector<std::string> events;
  recordEvents(*result->ad, events);
  show(*result->ad);
  frames(1);
  EXPECT_EQ(events,
            std::vector<std::string>{"failed " + std::to_string(static_cast<int>(AdErrorCode::AdExpired))});
  EXPECT_EQ(network.showing(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Formats, SimulatedAdNetworkExpiry,
                         ::testing::Values(ExpiryCase{AdFormat::Interstitial, 3600.0},
                                           ExpiryCase{AdFormat::Rewarded, 3600.0},
                                           ExpiryCase{AdFormat::RewardedInterstitial, 3600.0},
                                           ExpiryCase{AdFormat::AppOpen, 4 * 3600.0}));

// Reward and closing are separate steps: watchShowing() earns the reward once, and the ad keeps
// the screen until closeShowing(). The reward goes to the callback given to show(), so it is
// absent from events.
TEST_F(SimulatedAdNetworkTest, PlayerWatchesRewardedAdToItsRewardThenCloses) {
  auto ad = loaded(AdFormat::Rewarded, kTestRewarded);
  ASSERT_TRUE(ad);
  std::vector<std::string> events;
  std::vector<Reward> rewards;
  recordEvents(*ad, events);
  show(*ad, &rewards);
  frames(1);
  ASSERT_TRUE(network.watchShowing());
  EXPECT_FALSE(network.watchShowing()) << "one reward per show";
  frames(1);
  ASSERT_EQ(rewards.size(), 1u);
  EXPECT_GT(rewards[0].amount, 0.0);
  EXPECT_FALSE(rewards[0].type.empty());
  EXPECT_EQ(network.showing(), AdFormat::Rewarded) << "the ad stays on screen until closed";
  // Both calls fall between two frames, so the single advance that follows must keep their order:
  // clicked, then closed.
  ASSERT_TRUE(network.clickShowing());
  ASSERT_TRUE(network.closeShowing());
  frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid USD", "clicked", "closed"}));
  // The screen is empty by now, so there is nothing to close and the call returns false.
  EXPECT_FALSE(network.closeShowing());
}

TEST_F(SimulatedAdNetworkTest, WatchingAnInterstitialEarnsNothing) {
  auto ad = loaded(AdFormat::Interstitial);
  ASSERT_TRUE(ad);
  show(*ad);
  // The ad holds the screen as soon as show() returns, so the false comes from its format and not
  // from an empty screen.
  EXPECT_FALSE(network.watchShowing());
}

TEST_F(SimulatedAdNetworkTest, FailNextShowFailsOnlyTheNextShow) {
  auto first = loaded(AdFormat::AppOpen);
  auto second = loaded(AdFormat::AppOpen);
  ASSERT_TRUE(first && second);
  std::vector<std::string> firstEvents;
  std::vector<std::string> secondEvents;
  recordEvents(*first, firstEvents);
  recordEvents(*second, secondEvents);
  // Arms a single failure, which the next show() uses up. The failing ad does not take the screen
  // even for the frame before its report, so the second ad finds it free.
  network.failNextShow();
  show(*first);
  EXPECT_EQ(network.showing(), std::nullopt);
  frames(1);
  EXPECT_EQ(firstEvents,
            std::vector<std::string>{"failed " + std::to_string(static_cast<int>(AdErrorCode::Internal))});
  show(*second);
  frames(1);
  EXPECT_EQ(secondEvents, (std::vector<std::string>{"opened", "impression", "paid USD"}));
}

// Being refused because the screen is taken does not use an ad up, unlike a show that went
// through. canShow() speaks of the ad itself: it is true here although the interstitial still
// covers the screen.
TEST_F(SimulatedAdNetworkTest, SecondFullScreenAdCannotCoverTheFirstButStaysShowable) {
  auto interstitial = loaded(AdFormat::Interstitial);
  auto appOpen = loaded(AdFormat::AppOpen);
  ASSERT_TRUE(interstitial && appOpen);
  std::vector<std::string> events;
  recordEvents(*appOpen, events);
  show(*interstitial);
  show(*appOpen);
  frames(1);
  EXPECT_EQ(events, std::vector<std::string>{
                        "failed " + std::to_string(static_cast<int>(AdErrorCode::AnotherAdShowing))});
  EXPECT_EQ(network.showing(), AdFormat::Interstitial);
  EXPECT_TRUE(appOpen->canShow());
}

TEST_F(SimulatedAdNetworkTest, DestroyedAdDropsItsQueuedEventsAndLeavesTheScreen) {
  auto ad = loaded(AdFormat::Interstitial);
  ASSERT_TRUE(ad);
  std::vector<std::string> events;
  recordEvents(*ad, events);
  show(*ad);
  // Done by hand because frames() would drain the queue as well; the test needs the moment when
  // the events are posted but have not run.
  now += kFrame;
  network.advance(now);
  ASSERT_GT(queue.pending(), 0u) << "the events are posted";
  // Destroying has two effects to check: reports already in the queue do nothing when drained, and
  // the screen becomes free.
  ad->destroy();
  queue.drain();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(network.showing(), std::nullopt);
  EXPECT_FALSE(ad->canShow());
}

TEST_F(SimulatedAdNetworkTest, ReportsAreOnlyPostedDuringAdvanceAndRunOnlyWhenDrained) {
  int answers = 0;
  network.loadInterstitial(kTestInterstitial, {}, [&](auto, auto) { ++answers; });
  network.initialize([&](const InitializationStatus&) { ++answers; });
  EXPECT_EQ(queue.pending(), 0u);
  // Neither call above has posted anything. This step is past both delays, so it posts one report
  // for the load and one for the initialization.
  network.advance(5.0);
  EXPECT_EQ(answers, 0) << "advance posts; it never runs a report itself";
  EXPECT_EQ(queue.pending(), 2u);
  queue.drain();
  EXPECT_EQ(answers, 2);
}

// bannerState() looks a banner up by position and size kind together. A successful load makes the
// banner visible without a show() call, and hide() and show() then switch it at once, with no
// frame in between.
TEST_F(SimulatedAdNetworkTest, BannerAppearsOnLoadAndTogglesWithoutNewRequests) {
  auto banner =
      network.createBanner("ca-app-pub-3940256099942544/6300978111", AdSize::standard(), AdPosition::TopLeft);
  int loadedEvents = 0;
  int impressions = 0;
  banner->onLoaded = [&] { ++loadedEvents; };
  banner->onImpression = [&] { ++impressions; };
  EXPECT_EQ(network.requestCount(AdFormat::Banner), 0) << "creating a banner requests nothing";
  banner->load(AdRequest{});
  EXPECT_EQ(network.bannerState(AdPosition::TopLeft, SizeKind::Standard), BannerState::None);
  frames(60);
  EXPECT_EQ(network.bannerState(AdPosition::TopLeft, SizeKind::Standard), BannerState::Visible);
  EXPECT_EQ(loadedEvents, 1);
  EXPECT_EQ(impressions, 1);

  banner->hide();
  EXPECT_EQ(network.bannerState(AdPosition::TopLeft, SizeKind::Standard), BannerState::Hidden);
  banner->show();
  EXPECT_EQ(network.bannerState(AdPosition::TopLeft, SizeKind::Standard), BannerState::Visible);
  // Another second of frames gives a repeated request time to be answered, so it would show in the
  // counts below.
  frames(60);
  EXPECT_EQ(network.requestCount(AdFormat::Banner), 1);
  EXPECT_EQ(loadedEvents, 1);

  EXPECT_EQ(network.bannerState(AdPosition::TopRight, SizeKind::Standard), BannerState::None);
  EXPECT_EQ(network.bannerState(AdPosition::TopLeft, SizeKind::Rectangle), BannerState::None);

  banner->destroy();
  EXPECT_EQ(network.bannerState(AdPosition::TopLeft, SizeKind::Standard), BannerState::None);
  // Calls on a destroyed banner are accepted but change nothing: no state and no request.
  banner->show();
  banner->load(AdRequest{});
  frames(60);
  EXPECT_EQ(network.bannerState(AdPosition::TopLeft, SizeKind::Standard), BannerState::None);
  EXPECT_EQ(network.requestCount(AdFormat::Banner), 1) << "a destroyed banner sends nothing";
}

TEST_F(SimulatedAdNetworkTest, BannerDestroyedBeforeItsLoadedEventRunsDropsIt) {
  auto banner = network.createBanner(kOwnUnit, AdSize::mediumRectangle(), AdPosition::BottomLeft);
  int events = 0;
  banner->onLoaded = [&] { ++events; };
  banner->onImpression = [&] { ++events; };
  banner->onPaid = [&](const AdValue&) { ++events; };
  banner->load(AdRequest{});
  network.advance(1.0);
  // The three reports are loaded, impression and paid. None has run, since advance() only posts.
  ASSERT_EQ(queue.pending(), 3u);
  banner->destroy();
  queue.drain();
  EXPECT_EQ(events, 0);
}

TEST_F(SimulatedAdNetworkTest, FailedBannerLoadReportsTheErrorAndShowsNothing) {
  network.setOffline(true);
  auto banner = network.createBanner(kOwnUnit, AdSize::standard(), AdPosition::Top);
  std::optional<AdError> failure;
  bool loadedEvent = false;
  banner->onLoadFailed = [&](const AdError& e) { failure = e; };
  banner->onLoaded = [&] { loadedEvent = true; };
  banner->load(AdRequest{});
  frames(60);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, AdErrorCode::Network);
  EXPECT_FALSE(loadedEvent);
  // show() cannot bring up a banner whose load failed, so the state stays None instead of turning
  // Visible.
  banner->show();
  EXPECT_EQ(network.bannerState(AdPosition::Top, SizeKind::Standard), BannerState::None);
}

// Two banners share one place, and bannerState() gives one answer for both: Visible while one of
// them is, Hidden once both are hidden. The hidden one is created first, so a lookup that stopped
// at the first match would fail here.
TEST_F(SimulatedAdNetworkTest, VisibleWinsOverHiddenAtOnePlace) {
  auto hidden = network.createBanner(kOwnUnit, AdSize::standard(), AdPosition::Top);
  auto visible = network.createBanner(kOwnUnit, AdSize::standard(), AdPosition::Top);
  hidden->load(AdRequest{});
  visible->load(AdRequest{});
  frames(60);
  hidden->hide();
  EXPECT_EQ(network.bannerState(AdPosition::Top, SizeKind::Standard), BannerState::Visible);
  visible->hide();
  EXPECT_EQ(network.bannerState(AdPosition::Top, SizeKind::Standard), BannerState::Hidden);
}

// requested is what the caller asks for; resolved is the kind, width and height the banner must
// report on the given screen.
struct SizeCase {
  const char* name;
  AdSize requested;
  int screenWidth;
  int screenHeight;
  AdSize resolved;
};

class SimulatedAdNetworkSizes : public SimulatedAdNetworkTest,
                                public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SimulatedAdNetworkSizes, ResolvesAtCreation) {
  const SizeCase& c = GetParam();
  // Has to come before createBanner(), which works out the size from the screen set at that
  // moment.
  network.setScreenSize(c.screenWidth, c.screenHeight);
  auto banner = network.createBanner(kOwnUnit, c.requested, AdPosition::Bottom);
  EXPECT_EQ(banner->size(), c.resolved);
  banner->load(AdRequest{});
  frames(60);
  EXPECT_EQ(network.bannerState(AdPosition::Bottom, c.resolved.kind), BannerState::Visible);
}

// The fixed kinds keep their own size on the 780 × 360 screen. The adaptive height depends on the
// screen: on 780 × 360 the widths 780 and 500 both get 54, and on 400 × 800 the full width gets
// 60.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimulatedAdNetworkSizes,
    ::testing::Values(SizeCase{"Standard", AdSize::standard(), 780, 360, {SizeKind::Standard, 320, 50}},
                      SizeCase{
                          "Leaderboard", AdSize::leaderboard(), 780, 360, {SizeKind::Leaderboard, 728, 90}},
                      SizeCase{"Iab", AdSize::iab(), 780, 360, {SizeKind::Iab, 468, 60}},
                      SizeCase{"FullWidthAdaptiveTakesTheScreenWidth",
                               AdSize::currentOrientationAnchoredAdaptive(AdSize::kFullWidth),
                               780,
                               360,
                               {SizeKind::Adaptive, 780, 54}},
                      SizeCase{"CustomWidthAdaptiveKeepsItsWidth",
                               AdSize::currentOrientationAnchoredAdaptive(500),
                               780,
                               360,
                               {SizeKind::Adaptive, 500, 54}},
                      SizeCase{"PortraitAdaptiveFollowsTheWidth",
                               AdSize::currentOrientationAnchoredAdaptive(AdSize::kFullWidth),
                               400,
                               800,
                               {SizeKind::Adaptive, 400, 60}},
                      SizeCase{"SmartOnAShortScreen", AdSize::smart(), 780, 360, {SizeKind::Smart, 780, 32}}),
    [](const auto& param) { return std::string(param.param.name); });

// No frame runs here, so counting and logging must happen when a request is sent, not when it is
// answered. Without a unit the count covers the whole format: 2 + 1 = 3 interstitials.
TEST_F(SimulatedAdNetworkTest, CountsRequestsPerFormatAndUnitAndLogsEach) {
  load(AdFormat::Interstitial, kOwnUnit);
  load(AdFormat::Interstitial, kOwnUnit);
  load(AdFormat::Interstitial, kTestInterstitial);
  network.setOffline(true);
  load(AdFormat::Rewarded, kOwnUnit);  // a failed request is still a request
  auto banner = network.createBanner(kOwnUnit, AdSize::standard(), AdPosition::Top);
  banner->load(AdRequest{{"bus"}, {{"collapsible", "bottom"}}});

  EXPECT_EQ(network.requestCount(AdFormat::Interstitial), 3);
  EXPECT_EQ(network.requestCount(AdFormat::Interstitial, kOwnUnit), 2);
  EXPECT_EQ(network.requestCount(AdFormat::Interstitial, kTestInterstitial), 1);
  EXPECT_EQ(network.requestCount(AdFormat::Rewarded), 1);
  EXPECT_EQ(network.requestCount(AdFormat::Rewarded, kTestInterstitial), 0);
  EXPECT_EQ(network.requestCount(AdFormat::AppOpen), 0);
  EXPECT_EQ(network.requestCount(AdFormat::Banner, kOwnUnit), 1);

  // One line for each request: three interstitials, one rewarded, one banner. So log[2] is the
  // load of the test unit and log[4] the banner with its keyword and extra.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_NE(log[2].find(kTestInterstitial), std::string::npos);
  EXPECT_NE(log[2].find("interstitial"), std::string::npos);
  EXPECT_NE(log[4].find("bus"), std::string::npos);
  EXPECT_NE(log[4].find("collapsible=bottom"), std::string::npos);
}

TEST_F(SimulatedAdNetworkTest, HandlesOutlivingTheNetworkAreInert) {
  std::shared_ptr<FullScreenAd> ad;
  std::shared_ptr<BannerView> banner;
  {
    // Declared before net so that it is destroyed after it. Both are gone when the block ends,
    // while ad and banner live on.
    testing::FakeMainQueue q;
    SimulatedAdNetwork net({}, q.poster());
    net.loadInterstitial(kTestInterstitial, {}, [&](auto a, auto) { ad = a; });
    banner = net.createBanner(kOwnUnit, AdSize::standard(), AdPosition::Top);
    net.advance(5.0);
    q.drain();
  }
  ASSERT_TRUE(ad);
  // From here on the handles must cope without their network. The fixture's own network plays no
  // part, as show() just forwards to the ad.
  EXPECT_FALSE(ad->canShow());
  show(*ad);
  ad->destroy();
  banner->load(AdRequest{});
  banner->show();
  banner->destroy();
}

// latency is missing from the text, so 2.0 comes through from base. The fill object names one
// format and leaves interstitials filling.
TEST(SimulatedAdSettings, ReadsKeysAndKeepsTheBaseForAbsentOnes) {
  SimulatedAdNetwork::Settings base;
  base.latency = 2.0;
  const auto s = SimulatedAdNetwork::Settings::fromJson(
      nlohmann::json::parse(
          R"({"initDelay": 1.5, "fill": {"app-open": false}, "fillRate": 0.25, "offline": true,
                               "seed": 42, "threaded": true, "screenWidth": 1024, "screenHeight": 600})"),
      base);
  EXPECT_EQ(s.initDelay, 1.5);
  EXPECT_EQ(s.latency, 2.0);
  EXPECT_FALSE(s.fills(AdFormat::AppOpen));
  EXPECT_TRUE(s.fills(AdFormat::Interstitial));
  EXPECT_EQ(s.fillRate, 0.25);
  EXPECT_TRUE(s.offline);
  EXPECT_EQ(s.seed, 42u);
  EXPECT_TRUE(s.threaded);
  EXPECT_EQ(s.screenWidth, 1024);
  EXPECT_EQ(s.screenHeight, 600);
}

// Each text holds one mistake, and the message has to name the key in quotes, with its path when
// nested, as in 'fill.video'. Types are strict: 1 is no boolean and 320.5 no screen height. A
// misspelt key is refused instead of ignored. An array has no key to name, so the message must
// mention settings.
TEST(SimulatedAdSettings, RefusesBadValuesNamingTheKey) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {R"({"latency": -0.1})", "'latency'"},
      {R"({"initDelay": "soon"})", "'initDelay'"},
      {R"({"fillRate": 1.5})", "'fillRate'"},
      {R"({"offline": 1})", "'offline'"},
      {R"({"seed": -3})", "'seed'"},
      {R"({"screenWidth": 0})", "'screenWidth'"},
      {R"({"screenHeight": 320.5})", "'screenHeight'"},
      {R"({"fill": {"video": false}})", "'fill.video'"},
      {R"({"fill": {"banner": "no"}})", "'fill.banner'"},
      {R"({"latencey": 1})", "'latencey'"},
      {R"([1, 2])", "settings"},
  };
  for (const auto& [text, key] : cases) {
    try {
      SimulatedAdNetwork::Settings::fromJson(nlohmann::json::parse(text));
      // Reached when nothing was thrown; it records the failure and lets the remaining cases run.
      // An exception of another type is not caught here and fails the test.
      ADD_FAILURE() << text << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << text << " -> " << e.what();
    }
  }
}

TEST_F(SimulatedAdNetworkTest, SettersRefuseBadValuesAndKeepTheOldOnes) {
  network.setFillRate(0.5);
  EXPECT_THROW(network.setFillRate(1.01), std::invalid_argument);
  EXPECT_THROW(network.setLatency(-1.0), std::invalid_argument);
  EXPECT_THROW(network.setScreenSize(0, 100), std::invalid_argument);
  EXPECT_EQ(network.settings().fillRate, 0.5);
  EXPECT_EQ(network.settings().screenWidth, SimulatedAdNetwork::Settings{}.screenWidth);
  // Reports reach their callbacks through the poster, so the constructor refuses an empty one.
  EXPECT_THROW(SimulatedAdNetwork(SimulatedAdNetwork::Settings{}, PostToMain{}), std::invalid_argument);
}

// A small session that touches every kind of report; returns "frame: event" lines.
std::vector<std::string> scriptedSession(SimulatedAdNetwork& net, testing::FakeMainQueue& queue,
                                         std::vector<std::thread::id>& ranOn) {
  std::vector<std::string> seen;
  int frame = 0;
  // frame is read when the report runs, not when it was requested, so each line carries the frame
  // of its drain. seen and ranOn grow together, one entry for each report.
  auto note = [&](const std::string& what) {
    seen.push_back(std::to_string(frame) + ": " + what);
    ranOn.push_back(std::this_thread::get_id());
  };
  std::shared_ptr<RewardedAd> rewarded;
  std::shared_ptr<BannerView> banner;
  // The session is driven from inside its own callbacks: initialization starts the rewarded and
  // banner loads, and the rewarded answer sets the handlers and shows the ad. The loop below then
  // watches it at frame 70 and closes it at frame 80.
  net.initialize([&](const InitializationStatus&) {
    note("initialized");
    net.loadRewarded(kTestRewarded, {}, [&](std::shared_ptr<RewardedAd> ad, std::optional<AdError>) {
      note("rewarded loaded");
      rewarded = ad;
      rewarded->onOpened = [&] { note("opened"); };
      rewarded->onClosed = [&] { note("closed"); };
      rewarded->show([&](const Reward&) { note("reward"); });
    });
    banner = net.createBanner(kOwnUnit, AdSize::standard(), AdPosition::TopRight);
    banner->onLoaded = [&] { note("banner loaded"); };
    banner->load(AdRequest{});
  });
  net.loadInterstitial("", {}, [&](auto, const std::optional<AdError>& e) {
    note("failed " + (e ? e->message : std::string("without an error")));
  });
  // Draining comes first here, unlike in the fixture, so what advance() posts in frame n runs in
  // frame n + 1: the watch at frame 70 gives "71: reward".
  for (frame = 1; frame <= 120; ++frame) {
    queue.drain();
    if (frame == 70) net.watchShowing();
    if (frame == 80) net.closeShowing();
    net.advance(frame * kFrame);
  }
  // Runs what frame 120 posted. The loop has left frame at 121, so such lines would carry that
  // number.
  queue.drain();
  return seen;
}

TEST(SimulatedAdNetworkThreaded, PostsEveryReportFromTheWorkerAndRunsNoneThere) {
  SimulatedAdNetwork::Settings settings;
  settings.threaded = true;
  // Declared before net, so the queue that the worker posts to is destroyed after the network.
  testing::FakeMainQueue queue;
  SimulatedAdNetwork net(settings, queue.poster());
  std::vector<std::thread::id> ranOn;
  const std::vector<std::string> seen = scriptedSession(net, queue, ranOn);
  // The check of ranOn below would pass on an empty list, so a session that delivered too little
  // has to fail here.
  ASSERT_GE(seen.size(), 6u);

  const auto main = std::this_thread::get_id();
  const std::vector<std::thread::id> posters = queue.posters();
  ASSERT_FALSE(posters.empty());
  for (const auto& id : posters) EXPECT_NE(id, main) << "a report was posted from the main thread";
  for (const auto& id : ranOn) EXPECT_EQ(id, main) << "a report ran off the main thread";
}

// The lines hold frame numbers, so equality covers order and timing as well as content. It
// requires the worker to have posted the reports of one advance before the next drain.
TEST(SimulatedAdNetworkThreaded, DeliversAtTheSameFramesAsUnthreaded) {
  auto run = [](bool threaded) {
    SimulatedAdNetwork::Settings settings;
    settings.threaded = threaded;
    testing::FakeMainQueue queue;
    SimulatedAdNetwork net(settings, queue.poster());
    std::vector<std::thread::id> ranOn;
    return scriptedSession(net, queue, ranOn);
  };
  const std::vector<std::string> unthreaded = run(false);
  EXPECT_EQ(run(true), unthreaded);
  // Pins one known line, so two sessions that are equally empty or equally late do not pass as
  // equal.
  EXPECT_NE(std::find(unthreaded.begin(), unthreaded.end(), "71: reward"), unthreaded.end());
}

// Nothing is drained until the end, so the queue gathers one post from each mode: the main thread
// posts the first answer, the worker the second, and the main thread the third after the switch
// back.
TEST(SimulatedAdNetworkThreaded, SwitchesModeBetweenFrames) {
  testing::FakeMainQueue queue;
  SimulatedAdNetwork net({}, queue.poster());
  int answers = 0;
  auto count = [&](auto, auto) { ++answers; };
  net.loadInterstitial(kTestInterstitial, {}, count);
  net.advance(1.0);
  net.setThreaded(true);
  net.loadInterstitial(kTestInterstitial, {}, count);
  net.advance(2.0);
  net.setThreaded(false);
  net.loadInterstitial(kTestInterstitial, {}, count);
  net.advance(3.0);
  queue.drain();
  EXPECT_EQ(answers, 3);
  const auto posters = queue.posters();
  ASSERT_EQ(posters.size(), 3u);
  const auto main = std::this_thread::get_id();
  EXPECT_EQ(posters[0], main);
  EXPECT_NE(posters[1], main);
  EXPECT_EQ(posters[2], main);
}

}  // namespace
}  // namespace sdk::ads
