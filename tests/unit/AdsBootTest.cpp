#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/ads/ZentraConsentController.h"
#include "game/shell/SceneList.h"
#include "tests/unit/AdsWorld.h"

namespace adstest {
namespace {

using sdk::consent::ConsentOutcome;
using sdk::crash::DependencyStatus;

constexpr double kFrame = 1.0 / 60.0;

json managerFields() {
  return {{"showAppOpenAd", true},       {"admobInterstitialIds", {"I0", "I1", "I2", "I3", "I4"}},
          {"admobRewardedVideoID", "R"}, {"admobRewardedInterstitialID", "RI"},
          {"appOpenAdID", "AO"},         {"admobBannerIds", {"A"}}};
}

json bootWithConsent() {
  return AdsWorld::bootScene(managerFields(), {AdsWorld::object("UmpManager", "UmpManager")});
}

// Game time of the first frame after which the network has seen a request for the unit.
class RequestClock {
 public:
  void watch(AdFormat format, std::string unit) { first_[{format, std::move(unit)}] = std::nullopt; }
  void look(const AdsWorld& world) {
    for (auto& [key, at] : first_) {
      if (!at && world.requests(key.first, key.second) > 0) at = world.now();
    }
  }
  std::optional<double> at(AdFormat format, const std::string& unit) const {
    return first_.at({format, unit});
  }

 private:
  std::map<std::pair<AdFormat, std::string>, std::optional<double>> first_;
};

// ---- The boot timeline ----------------------------------------------------------------------------

TEST(AdsBoot, ConsentAtAQuarterSecondThenTheFirstLoadsOnTheTimelineOfTheInitialisation) {
  AdsWorld world({{"Boot", bootWithConsent()}});
  world.boot();
  game::AdsManager& m = world.manager();

  ASSERT_TRUE(world.until([&] { return world.consent().lastRequestParameters().has_value(); }));
  EXPECT_NEAR(world.now(), 0.25, kFrame + 1e-9);
  EXPECT_FALSE(world.consent().lastRequestParameters()->tagForUnderAgeOfConsent);

  // The boot continuation is where the rewarded load gets scheduled.
  ASSERT_TRUE(world.until([&] { return m.isInvoking<&game::AdsManager::LoadVideoAD>(); }));
  const double initialised = world.now();
  EXPECT_TRUE(world.network().initialized());
  EXPECT_EQ(world.requests(AdFormat::AppOpen, "AO"), 1);
  EXPECT_EQ(world.requests(AdFormat::Interstitial), 0);
  EXPECT_EQ(world.requests(AdFormat::Banner), 0);
  // The next scene's load starts in the same frame and replaces the boot scene at its end.
  EXPECT_EQ(world.scene(), game::kMenuScene);

  RequestClock clock;
  for (int n = 0; n < 5; ++n) clock.watch(AdFormat::Interstitial, "I" + std::to_string(n));
  clock.watch(AdFormat::Rewarded, "R");
  clock.watch(AdFormat::RewardedInterstitial, "RI");
  for (int i = 0; i < 60 * 7; ++i) {
    clock.look(world);
    world.frame();
  }
  for (int n = 0; n < 5; ++n) {
    const auto at = clock.at(AdFormat::Interstitial, "I" + std::to_string(n));
    ASSERT_TRUE(at) << "slot " << n;
    EXPECT_NEAR(*at - initialised, 0.5 * (n + 1), kFrame + 1e-9) << "slot " << n;
  }
  ASSERT_TRUE(clock.at(AdFormat::Rewarded, "R"));
  EXPECT_NEAR(*clock.at(AdFormat::Rewarded, "R") - initialised, 5.0, kFrame + 1e-9);
  ASSERT_TRUE(clock.at(AdFormat::RewardedInterstitial, "RI"));
  EXPECT_NEAR(*clock.at(AdFormat::RewardedInterstitial, "RI") - initialised, 6.0, kFrame + 1e-9);
  // Banners are not part of the boot.
  EXPECT_EQ(world.requests(AdFormat::Banner), 0);
  EXPECT_EQ(world.requests(AdFormat::AppOpen), 1);
}

TEST(AdsBoot, WithTheAppOpenAdSwitchedOffNoneIsEverRequested) {
  json fields = managerFields();
  fields["showAppOpenAd"] = false;
  AdsWorld world({{"Boot", AdsWorld::bootScene(fields, {AdsWorld::object("UmpManager", "UmpManager")})}});
  world.boot();
  world.seconds(8);
  world.engine().reportAppPause(true);
  world.engine().reportAppPause(false);
  world.seconds(1);
  EXPECT_EQ(world.requests(AdFormat::Interstitial), 5);
  EXPECT_EQ(world.requests(AdFormat::AppOpen), 0);
}

// The splash (or the second ad manager) has already taken the player to the menu when the SDK
// reports ready: the boot's own scene load must not move them again, yet its loads still go out.
TEST(AdsBoot, ALateEndOfTheChainLoadsNoSceneButStillSchedulesItsLoads) {
  sdk::ads::SimulatedAdSettings slowStart;
  slowStart.initDelay = 6.0;
  AdsWorld world({{"Boot", AdsWorld::bootScene(managerFields(), {AdsWorld::object("UmpManager", "UmpManager"),
                                                                 AdsWorld::object("Splash", "splash")})}},
                 slowStart);
  world.boot();
  world.seconds(5.1);
  ASSERT_EQ(world.scene(), game::kMenuScene);
  ASSERT_TRUE(world.until([&] { return world.manager().isInvoking<&game::AdsManager::LoadVideoAD>(); }));
  world.seconds(3);
  EXPECT_EQ(world.scene(), game::kMenuScene);
  EXPECT_TRUE(world.logged(engine::LogLevel::Info, "AdsManager: the boot scene has already been left"));
  EXPECT_EQ(world.requests(AdFormat::Interstitial), 5);
}

// A first run's consent form, with a player at the screen: one form answers both consent components,
// and answered in the boot scene it starts the ad boot, which hands over to the menu.
TEST(AdsBoot, OneConsentFormAnsweredInTheBootSceneAnswersBothComponents) {
  AdsWorld world(
      {{"Boot", AdsWorld::bootScene(managerFields(), {AdsWorld::object("UmpManager", "UmpManager"),
                                                      AdsWorld::object("Zentra", "ZentraConsentController"),
                                                      AdsWorld::object("Splash", "splash")})}});
  world.consent().setPlayerAtScreen([] { return true; });
  world.boot();
  world.seconds(1);
  ASSERT_TRUE(world.consent().form());
  EXPECT_EQ(world.consent().formsShown(), 1) << "the second component joins the form that is up";
  EXPECT_FALSE(world.network().initialized()) << "nothing starts before the answer";
  EXPECT_FALSE(world.logged(engine::LogLevel::Info, game::ZentraConsentController::kFormStepEnded));
  ASSERT_TRUE(world.consent().tapForm(0));  // Consent
  world.seconds(1);
  EXPECT_FALSE(world.consent().form());
  EXPECT_TRUE(world.network().initialized());
  EXPECT_EQ(world.scene(), game::kMenuScene) << "the ad boot's own load, before the splash's";
  EXPECT_TRUE(world.logged(engine::LogLevel::Info, game::ZentraConsentController::kFormStepEnded));
}

// The form held open past the splash: the consent flow has ended with the boot scene. The answer is
// kept for later starts, but neither component acts on it in this run: no ad boot, no line.
TEST(AdsBoot, AConsentAnswerAfterTheBootSceneIsKeptButStartsNoAdBoot) {
  AdsWorld world(
      {{"Boot", AdsWorld::bootScene(managerFields(), {AdsWorld::object("UmpManager", "UmpManager"),
                                                      AdsWorld::object("Zentra", "ZentraConsentController"),
                                                      AdsWorld::object("Splash", "splash")})}});
  world.consent().setPlayerAtScreen([] { return true; });
  world.boot();
  world.seconds(5.1);
  ASSERT_EQ(world.scene(), game::kMenuScene);
  ASSERT_TRUE(world.consent().form()) << "the form stays up over the menu";
  ASSERT_TRUE(world.consent().tapForm(0));  // Consent
  world.seconds(8);
  EXPECT_TRUE(world.consent().canRequestAds());
  EXPECT_FALSE(world.network().initialized());
  EXPECT_EQ(world.allRequests(), 0);
  EXPECT_EQ(world.scene(), game::kMenuScene);
  EXPECT_FALSE(world.logged(engine::LogLevel::Info, game::ZentraConsentController::kFormStepEnded));
  EXPECT_TRUE(sdk::consent::LocalConsentModule(world.folder().data(), [](auto) {}).canRequestAds())
      << "kept for the next start";
}

TEST(AdsBoot, TheGatedBootLeavesTheBootSceneAtOnceAndLateItLoadsNothing) {
  json fields = managerFields();
  fields["StopShowingAdsOnLowEndDevices"] = true;
  AdsWorld world({{"Boot", AdsWorld::bootScene(fields)}});
  world.engine().device().systemMemoryMB = 2047;
  world.boot();
  world.run("InitializeAdmob");
  world.frame();
  EXPECT_EQ(world.scene(), game::kMenuScene);
  world.run("InitializeAdmob");
  world.frames(2);
  EXPECT_EQ(world.scene(), game::kMenuScene);
  EXPECT_TRUE(world.logged(engine::LogLevel::Info, "AdsManager: the boot scene has already been left"));
  EXPECT_FALSE(world.network().initialized());
  EXPECT_EQ(world.allRequests(), 0);
}

// ---- Consent paths --------------------------------------------------------------------------------

struct ConsentCase {
  const char* name;
  const char* component;
  bool withManager;
  ConsentOutcome outcome;
  bool adsStart;
  int sceneAfter;
  const char* errorLine;  // part of the one error line, or null for none
  bool formStepLine;      // "Consent form Required"
};

void PrintTo(const ConsentCase& c, std::ostream* os) {
  *os << c.name;
}

class AdsConsent : public ::testing::TestWithParam<ConsentCase> {};

// A first run: no answer on record, so the module asks with a form and the outcome answers it.
TEST_P(AdsConsent, EachEndOfTheConsentStepLeadsWhereItShould) {
  const ConsentCase& c = GetParam();
  json boot = c.withManager
                  ? AdsWorld::bootScene(managerFields(), {AdsWorld::object(c.component, c.component)})
                  : json{{"name", "Boot"}, {"objects", {AdsWorld::object(c.component, c.component)}}};
  AdsWorld world({{"Boot", boot}});
  world.consent().setOutcome(c.outcome);
  world.boot();
  world.seconds(2);

  EXPECT_EQ(world.network().initialized(), c.adsStart);
  EXPECT_EQ(world.scene(), c.sceneAfter);
  int errors = 0;
  for (const auto& line : world.gameLines()) {
    if (line.level != engine::LogLevel::Error) continue;
    ++errors;
    ASSERT_NE(c.errorLine, nullptr) << line.text;
    EXPECT_NE(line.text.find(c.errorLine), std::string::npos) << line.text;
  }
  EXPECT_EQ(errors, c.errorLine ? 1 : 0);
  EXPECT_EQ(world.logged(engine::LogLevel::Info, game::ZentraConsentController::kFormStepEnded),
            c.formStepLine);
}

constexpr int kBoot = game::kBootScene;
constexpr int kMenu = game::kMenuScene;

INSTANTIATE_TEST_SUITE_P(
    Components, AdsConsent,
    ::testing::Values(
        ConsentCase{"UmpOk", "UmpManager", true, ConsentOutcome::Ok, true, kMenu, nullptr, false},
        ConsentCase{"UmpDeny", "UmpManager", true, ConsentOutcome::Deny, false, kBoot, nullptr, false},
        ConsentCase{"UmpOkWithoutManager", "UmpManager", false, ConsentOutcome::Ok, false, kBoot, nullptr,
                    false},
        ConsentCase{"UmpUpdateFails", "UmpManager", true, ConsentOutcome::Error, false, kMenu,
                    "could not be updated", false},
        ConsentCase{"UmpFormFails", "UmpManager", true, ConsentOutcome::FormError, false, kMenu,
                    "form could not be loaded", false},
        ConsentCase{"ZentraOk", "ZentraConsentController", true, ConsentOutcome::Ok, false, kBoot, nullptr,
                    true},
        ConsentCase{"ZentraDeny", "ZentraConsentController", true, ConsentOutcome::Deny, false, kBoot,
                    nullptr, true},
        ConsentCase{"ZentraUpdateFails", "ZentraConsentController", true, ConsentOutcome::Error, false, kBoot,
                    "could not be updated", false},
        ConsentCase{"ZentraFormFails", "ZentraConsentController", true, ConsentOutcome::FormError, false,
                    kBoot, "form could not be loaded", true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(AdsConsentController, SaysTheFormStepEndedEvenWhenNoFormWasNeeded) {
  AdsWorld world({{"Boot", AdsWorld::bootScene(managerFields(),
                                               {AdsWorld::object("Zentra", "ZentraConsentController")})}});
  // An answer from an earlier run is on record: no form this time.
  world.consent().update({}, [](auto) {});
  world.consent().loadAndShowConsentFormIfRequired([](auto) {});
  ASSERT_TRUE(world.consent().consentGathered());
  const int formsBefore = world.consent().formsShown();
  world.boot();
  world.frames(5);
  EXPECT_EQ(world.consent().formsShown(), formsBefore);
  EXPECT_TRUE(world.logged(engine::LogLevel::Info, game::ZentraConsentController::kFormStepEnded));
}

// ---- Crash-report start-up ------------------------------------------------------------------------

class AdsCrashReportStart : public ::testing::TestWithParam<DependencyStatus> {};

TEST_P(AdsCrashReportStart, SwitchesReportingOnOnlyWhenEveryDependencyIsThere) {
  const DependencyStatus status = GetParam();
  AdsWorld world({{"Boot", {{"name", "Boot"}, {"objects", {AdsWorld::object("Crash", "CrashlyticsInit")}}}}});
  world.crash().setDependencyStatus(status);
  // The check asked for in the boot scene's first frame ends, continuation and all, with that frame.
  world.boot();

  const bool available = status == DependencyStatus::Available;
  EXPECT_EQ(world.crash().hasDefaultApp(), available);
  EXPECT_EQ(world.crash().reportsUncaughtExceptionsAsFatal(), available);
  const auto lines = world.gameLines();
  if (available) {
    EXPECT_TRUE(lines.empty());
  } else {
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
    EXPECT_NE(lines[0].text.find("crash-report SDK"), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find(std::string(sdk::crash::toString(status))), std::string::npos)
        << lines[0].text;
  }
}

INSTANTIATE_TEST_SUITE_P(Statuses, AdsCrashReportStart,
                         ::testing::Values(DependencyStatus::Available, DependencyStatus::UnavailableMissing,
                                           DependencyStatus::UnavailableUpdateRequired),
                         [](const auto& param) { return std::string(sdk::crash::toString(param.param)); });

// ---- Threaded delivery ----------------------------------------------------------------------------

// The network reports from its worker thread as a real SDK does. Run under the thread sanitizer too:
// every completion and event the boot produces must reach the game through the main-thread queue.
TEST(AdsBootThreaded, EveryReportOfTheBootReachesTheGameOnTheMainThread) {
  sdk::ads::SimulatedAdSettings threaded;
  threaded.threaded = true;
  AdsWorld world(
      {{"Boot", AdsWorld::bootScene(managerFields(), {AdsWorld::object("UmpManager", "UmpManager"),
                                                      AdsWorld::object("Crash", "CrashlyticsInit")})}},
      threaded);
  world.boot();
  world.seconds(8);
  world.run("showAdMobBannerTopLeft");
  world.run("showAdmobInterstitial");
  world.seconds(1);
  ASSERT_EQ(world.network().showing(), AdFormat::Interstitial);
  world.closeAd();
  world.engine().reportAppPause(true);
  world.engine().reportAppPause(false);
  world.seconds(1);
  // One more frame of the game alone: what the network posted last is run, and nothing new is posted.
  world.engine().runFrame();

  EXPECT_EQ(world.scene(), game::kMenuScene);
  EXPECT_TRUE(world.manager().bannerSlots[game::bannerSlotIndex("bannerViewTopLeft")].loaded);
  EXPECT_FALSE(world.manager().isAdAlreadyShowing);
  EXPECT_EQ(world.network().showing(), AdFormat::AppOpen);
  EXPECT_GT(world.reportsPostedOffMainThread.load(), 0);
  EXPECT_EQ(world.reportsRun.load(), world.reportsPosted.load());
  EXPECT_EQ(world.reportsRunOffMainThread.load(), 0);
  // The crash-report start-up ended on the reporter's own worker, beside all of this.
  EXPECT_TRUE(world.crash().reportsUncaughtExceptionsAsFatal());
}

}  // namespace
}  // namespace adstest
