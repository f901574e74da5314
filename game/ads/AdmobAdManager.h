#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/LifetimeGuard.h"
#include "engine/StepRoutine.h"
#include "game/ads/FullScreenSlot.h"
#include "game/ads/RetryBackoff.h"
#include "game/ads/bannerView.h"
#include "sdk/ads/AdsSdk.h"
#include "sdk/ads/TestUnits.h"

namespace engine {
class SceneObject;
}

namespace game {

// The second ad manager: a boot-scene component that outlives every scene. It starts the ads SDK as
// soon as it is created, keeps a configured list of banners, the app-open ad, and one interstitial,
// rewarded video and rewarded interstitial, and covers full-screen requests with a lead-in (game
// clock frozen, loading panel up, 2 s of real time). The game screens reach it only through
// ShowAdmobInterstitialAd (via CallAds) and ShowRewardedVideoAd; it hands no result back.
class AdmobAdManager : public engine::Component {
 public:
  // The one keyword of the rewarded-interstitial request.
  static constexpr std::string_view kRewardedInterstitialKeyword = "bus-driving-game";
  static constexpr double kLeadInRealSeconds = 2.0;
  static constexpr double kNextSceneDelay = 7.0;
  static constexpr double kAppOpenDelay = 0.15;
  static constexpr double kRewardedInterstitialRetryDelay = 1.0;

  ~AdmobAdManager() override;

  // Editor fields and state, in the order of the data model.
  engine::SceneObject* blackScreen = nullptr;
  engine::SceneObject* loadingAdPanel = nullptr;
  engine::SceneObject* rewardGarentedPanel = nullptr;
  engine::SceneObject* failToLoadAdPanel = nullptr;
  std::string nextSceneName;
  bool ShowTestAds = false;
  bool showLoadingAdsPanel = false;
  bool stopShowingAds = false;
  std::vector<bannerView> banner;
  std::vector<std::shared_ptr<sdk::ads::BannerView>> _bannerView;
  std::string interstitialAdID;
  std::string RewardeInterstitialAdID;
  bool wantToShowRewardedInterstitialAd = false;
  FullScreenSlot<sdk::ads::RewardedInterstitialAd> _rewardedInterstitialAd;
  FullScreenSlot<sdk::ads::RewardedAd> _rewardedAd;
  std::string rewardedVideoID;
  bool wantToShowVideoAd = false;
  std::string appOpenAdID;
  bool showAppOpenAd = false;
  FullScreenSlot<sdk::ads::AppOpenAd> appOpenAd;
  static AdmobAdManager* instance;
  FullScreenSlot<sdk::ads::InterstitialAd> _interstitialAd;
  bool isLoadingIntersitialAd = false;
  float currentTimeScale = 1.0f;
  bool wentToBackground = false;
  bool isLoadingRewardedINtersitialAd = false;
  bool isLoadedRewardedIntersitialAd = false;

  void onCreate() override;
  void onAppPause(bool paused) override;

  // Banners.
  void showBannerAd(int index);
  void hideBanner(int index);
  void hideBannerAdsForAppOpen();
  void showBannersForAppOpenAd();

  // App-open ad.
  void LoadAppOpenAd();
  void showAdmobAppOpenAd();

  // Start-up and the full-screen kinds.
  void InitAds();
  void LoadInterstitialAd();
  void ShowAdmobInterstitialAd();
  void LoadRewardedInterstitialAd();
  void ShowRewardedInterstitialAd();
  void Show_RewardedVideoAd_RewardedIntersitialAd();
  void LoadRewardedAd();
  void ShowRewardedVideoAd();

  static void bind(engine::Binder<AdmobAdManager>& binder);

 private:
  // Failed loads in a row of one kind (one per banner, one for the rewarded video), and the retry that
  // is waiting. A newer load makes a waiting retry stale through the generation.
  struct Retry {
    RetryBackoff backoff;
    std::uint64_t generation = 0;
    bool waiting = false;
  };

  sdk::ads::AdsSdk* sdk() const;
  void applyTestUnit(std::string& unitId, std::string_view testUnit) const;

  // Banners.
  void CreateBannerView();
  void CreateBannerViewCustom(int index);
  void LoadBannerAd(int index);
  void ListenToAdEvents(const std::shared_ptr<sdk::ads::BannerView>& view, int index);
  void retryBannerLater(int index);
  engine::StepRoutine retryBannerLoad(int index, std::uint64_t generation, double delay);

  // App-open ad.
  void RegisterEventHandlers(const std::shared_ptr<sdk::ads::AppOpenAd>& ad);
  void DelayInAppOpen();
  bool IsAdAvailable() const;

  // Start-up and the full-screen kinds.
  void onInitializationComp();
  void LoadNextScene();
  // The lead-in's first step; true when the request must now wait kLeadInRealSeconds of real time.
  bool beginLeadIn();
  engine::StepRoutine showInstersitialAd();
  engine::StepRoutine showVideoAd();
  engine::StepRoutine rewardedIntersitial();
  void RegisterReloadHandler(const std::shared_ptr<sdk::ads::InterstitialAd>& ad);
  void RegisterVideoAdEventHandlers(const std::shared_ptr<sdk::ads::RewardedAd>& ad);
  void RegisterEventHandlers(const std::shared_ptr<sdk::ads::RewardedInterstitialAd>& ad);
  void retryRewardedLater();
  engine::StepRoutine retryRewardedLoad(std::uint64_t generation, double delay);

  // Shared end steps of the full-screen requests.
  void restoreTimeScale();
  void adClosed();
  void rewardGarented();
  void failToLoadAd();

  std::vector<Retry> bannerRetries_;
  // The clock's count of time-scale settings as this manager's own requests last left it.
  std::uint64_t ownTimeScaleSetting_ = 0;
  Retry rewardedRetry_;
  // The answer of the latest rewarded-video request has not come yet.
  bool rewardedLoadUnderWay_ = false;
  // A lead-in set the clock to 0 and no end step has put it back since.
  bool leadInFroze_ = false;
  // SDK answers and events that outlive this manager do nothing.
  engine::LifetimeGuard guard_{*this};
};

}  // namespace game
