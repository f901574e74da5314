#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/LifetimeGuard.h"
#include "game/ads/BannerPlacement.h"
#include "game/ads/FullScreenSlot.h"
#include "sdk/ads/AdsSdk.h"
#include "sdk/ads/TestUnits.h"

namespace game {

// The multi-placement ad manager of the boot scene: banners at 25 fixed placements, a pool of five
// interstitial slots, a rewarded ad, a rewarded interstitial and the app-open ad shown on the return
// from the background. It registers itself in `instance` when created and survives every scene
// change; a second one, in any later scene, removes itself. The consent flow starts its boot
// (InitializeAdmob), which also hands the game over from the boot scene to the next one.
//
// On devices with less memory than minRamSize, and with StopShowingAdsOnLowEndDevices on, it never
// starts the ads SDK and every ad operation is inert (lowMemoryGate).
//
// An ad that is on screen is never destroyed under the player: a load that discards it (a reload
// scheduled while it is shown, or a readiness check that finds it used) only empties the slot, and
// the ad is destroyed once it closes or fails to open, so its close still reaches the manager.
class AdsManager : public engine::Component {
 public:
  static constexpr int kInterstitialSlots = 5;
  static constexpr std::int32_t kMinRamSizeMB = 2048;
  static constexpr double kAppOpenCheckDelay = 0.15;

  // A banner placement's slot: its banner (none until the placement is first shown) and flags.
  struct BannerSlot {
    std::shared_ptr<sdk::ads::BannerView> view;
    // The banner finished loading; while false the next show creates a new banner.
    bool loaded = false;
    // The banner is meant to be on screen; the app-open hide/restore reads it.
    bool showing = false;
  };

  static AdsManager* instance;

  ~AdsManager() override;

  // Configuration (scene data and config/fields.json); only checkForAdIds writes it.
  std::vector<std::string> admobBannerIds;
  std::vector<std::string> admobInterstitialIds;
  std::string admobRewardedInterstitialID;
  std::string admobRewardedVideoID;
  std::string appOpenAdID;
  bool ShowTestAds = false;
  bool StopShowingAdsOnLowEndDevices = false;
  bool showAppOpenAd = false;

  // State.
  std::int32_t minRamSize = 0;
  float deviceRam = 0.0f;
  std::array<BannerSlot, kBannerPlacementCount> bannerSlots;
  std::int32_t bannerInc = 0;
  std::array<FullScreenSlot<sdk::ads::InterstitialAd>, kInterstitialSlots> interstitialAd;
  FullScreenSlot<sdk::ads::RewardedInterstitialAd> rewardedInterstitialAD;
  FullScreenSlot<sdk::ads::RewardedAd> videoAD;
  FullScreenSlot<sdk::ads::AppOpenAd> thisAppOpenAd;
  bool isAdAlreadyShowing = false;
  bool wentToBackground = false;
  bool isShowingAppOpenAd = false;

  void onCreate() override;
  void onAppPause(bool paused) override;

  // Core.
  bool lowMemoryGate() const;
  void checkForAdIds();
  sdk::ads::AdRequest CreateAdRequest() const;

  // Banners. Every placement's show operation is registered by its name (kBannerPlacements), every
  // group's hide operation by its name (kBannerGroups); these are the ones the game's screens call.
  void showBanner(std::size_t slot);
  void hideBannerGroup(sdk::ads::AdPosition position);
  void showAdMobBannerTopLeft() { showBanner(bannerSlotIndex("bannerViewTopLeft")); }
  void showAdMobBannerTopRight() { showBanner(bannerSlotIndex("bannerViewTopRight")); }
  void showAdMobRectangleBannerBottomLeft() { showBanner(bannerSlotIndex("bannerViewRectangleBottomLeft")); }
  void hideAdmobTopLeftBanner() { hideBannerGroup(sdk::ads::AdPosition::TopLeft); }
  void hideAdmobTopRightBanner() { hideBannerGroup(sdk::ads::AdPosition::TopRight); }
  void hideAdmobBottomLeftBanner() { hideBannerGroup(sdk::ads::AdPosition::BottomLeft); }
  void hideAllAdmobBanners();
  void hideAdMobBanner(const std::shared_ptr<sdk::ads::BannerView>& view);
  std::shared_ptr<sdk::ads::BannerView> showAdmobBanner(std::shared_ptr<sdk::ads::BannerView> view,
                                                        sdk::ads::AdSize size, sdk::ads::AdPosition position);
  std::shared_ptr<sdk::ads::BannerView> ShowAdmobBannerCollapsible(std::shared_ptr<sdk::ads::BannerView> view,
                                                                   sdk::ads::AdSize size,
                                                                   sdk::ads::AdPosition position);
  void ListenToAdEvents(const std::shared_ptr<sdk::ads::BannerView>& view);
  void changeBannerBools(const sdk::ads::BannerView* view, bool state);
  void HideBannersForAppOpenAd();
  void ShowBannersForAppOpenAd();

  // Interstitial pool; each per-slot operation is registered five times, with the slot number at
  // the end of its name (loadAdMobInterstital0 .. loadAdMobInterstital4, ...).
  void loadAdMobInterstital(int slot);
  void loadInterstitialAdCustom(int slot, const std::string& unitId);
  void RegisterInterEvents(int slot, const std::shared_ptr<sdk::ads::InterstitialAd>& ad);
  bool showAdmobInter(int slot);
  void tryToLoadAllInterstitials();
  void showAdmobInterstitial();

  // Rewarded ad and rewarded interstitial; their reward callbacks grant nothing.
  void LoadVideoAD();
  void RegisterRewardedVideoEventHandlers(const std::shared_ptr<sdk::ads::RewardedAd>& ad);
  bool CheckIfAdmobRewardedVideoIsReady();
  void ShowAdmobRewardedVideoAd();
  void loadAdmobRewardedInterstitial();
  void RegisterRewardedInterEventHandlers(const std::shared_ptr<sdk::ads::RewardedInterstitialAd>& ad);
  bool checkIfAdmobRewardedInterstitialIsLoaded();
  void ShowAdmobRewardedInterstitial();
  bool CheckIfAdmobRewardVideoRewardInterIsLoaded();
  void ShowAdmobRewardVideoRewardInter();

  // App-open ad.
  void LoadAppOpenAd();
  void RegisterAppOpenEventHandlers(const std::shared_ptr<sdk::ads::AppOpenAd>& ad);
  bool IsAdAvailable() const;
  void ShowAdmobAppOpenAd();
  void DelayInAppOpen();

  // Boot.
  void InitializeAdmob();
  void OnInitializationComp();

  static void bind(engine::Binder<AdsManager>& binder);

 private:
  sdk::ads::AdsSdk* sdk() const;
  std::string nextBannerUnit();
  std::shared_ptr<sdk::ads::BannerView> createBanner(std::shared_ptr<sdk::ads::BannerView> view,
                                                     sdk::ads::AdSize size, sdk::ads::AdPosition position,
                                                     const sdk::ads::AdRequest& request);

  // The registered forms of the per-slot and per-placement operations.
  template <std::size_t I>
  void showPlacementOp() {
    showBanner(I);
  }
  template <std::size_t G>
  void hideGroupOp() {
    hideBannerGroup(kBannerGroups[G].position);
  }
  template <int N>
  void loadInterstitialOp() {
    loadAdMobInterstital(N);
  }
  template <int N>
  void loadInterstitialCustomOp(const std::string& unitId) {
    loadInterstitialAdCustom(N, unitId);
  }
  template <int N>
  bool showInterstitialOp() {
    return showAdmobInter(N);
  }
  template <std::size_t... I>
  static void bindPlacements(engine::Binder<AdsManager>& binder, std::index_sequence<I...>);
  template <std::size_t... G>
  static void bindGroups(engine::Binder<AdsManager>& binder, std::index_sequence<G...>);
  template <int... N>
  static void bindInterstitialSlots(engine::Binder<AdsManager>& binder, std::integer_sequence<int, N...>);

  engine::LifetimeGuard guard_{*this};
};

}  // namespace game
