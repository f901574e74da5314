// The second ad manager never takes an ad off the screen: whatever requests come while one is up, it
// stays until the player closes it, and its close loads the next one.
#include "tests/unit/AdmobFixture.h"

namespace admobtest {
namespace {

using game::AdmobAdManager;

enum class Intrusion { SecondRequest, ItsOwnLoad, EveryRequest };

struct Shown {
  const char* name;
  AdFormat format;
  void (AdmobAdManager::*show)();  // none for the app-open ad, which a return from the background shows
  void (AdmobAdManager::*load)();
};

const Shown kShown[] = {
    {"interstitial", AdFormat::Interstitial, &AdmobAdManager::ShowAdmobInterstitialAd,
     &AdmobAdManager::LoadInterstitialAd},
    {"rewardedVideo", AdFormat::Rewarded, &AdmobAdManager::ShowRewardedVideoAd,
     &AdmobAdManager::LoadRewardedAd},
    {"rewardedInterstitial", AdFormat::RewardedInterstitial, &AdmobAdManager::ShowRewardedInterstitialAd,
     &AdmobAdManager::LoadRewardedInterstitialAd},
    {"appOpen", AdFormat::AppOpen, nullptr, &AdmobAdManager::LoadAppOpenAd},
};

void PrintTo(const Shown& shown, std::ostream* out) {
  *out << shown.name;
}

using Case = std::tuple<Shown, Intrusion>;

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  static const char* const kIntrusions[] = {"SecondRequest", "ItsOwnLoad", "EveryRequest"};
  return std::string(std::get<0>(info.param).name) + "_" +
         kIntrusions[static_cast<int>(std::get<1>(info.param))];
}

class AdmobAdOnScreen : public AdmobFixture, public ::testing::WithParamInterface<Case> {
 protected:
  const Shown& shown() const { return std::get<0>(GetParam()); }

  void returnFromBackground() {
    engine().reportAppPause(true);
    engine().reportAppPause(false);
  }
  void showOnce(const Shown& kind) {
    if (kind.show) {
      (manager().*kind.show)();
    } else {
      returnFromBackground();
      frames(12);  // the return's check comes 0.15 s later
    }
  }
  void intrude() {
    switch (std::get<1>(GetParam())) {
      case Intrusion::SecondRequest:
        showOnce(shown());
        break;
      case Intrusion::ItsOwnLoad:
        (manager().*shown().load)();
        break;
      case Intrusion::EveryRequest:
        for (const Shown& kind : kShown) {
          if (kind.show) (manager().*kind.show)();
          (manager().*kind.load)();
        }
        manager().Show_RewardedVideoAd_RewardedIntersitialAd();
        manager().showAdmobAppOpenAd();
        returnFromBackground();
        break;
    }
  }
};

TEST_P(AdmobAdOnScreen, StaysUntilThePlayerClosesItAndItsCloseLoadsTheNext) {
  bootReady();
  showOnce(shown());
  frames(2);  // its opened event has come
  ASSERT_EQ(network().showing(), shown().format);
  const int before = requests(shown().format);

  intrude();
  for (int second = 0; second < 3; ++second) {  // past the rewarded interstitial's 1 s retry
    seconds(1);
    ASSERT_EQ(network().showing(), shown().format) << "after " << second + 1 << " s";
  }
  EXPECT_EQ(requests(shown().format), before) << "no load while the ad is up";

  closeAd();
  frames(30);
  EXPECT_EQ(requests(shown().format), before + 1) << "its close loads the next one";
  EXPECT_EQ(timeScale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdmobAdOnScreen,
                         ::testing::Combine(::testing::ValuesIn(kShown),
                                            ::testing::Values(Intrusion::SecondRequest, Intrusion::ItsOwnLoad,
                                                              Intrusion::EveryRequest)),
                         caseName);

}  // namespace
}  // namespace admobtest
