#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/ads/AdTypes.h"
#include "sdk/ads/AppOpenAd.h"
#include "sdk/ads/BannerView.h"
#include "sdk/ads/InterstitialAd.h"
#include "sdk/ads/RewardedAd.h"
#include "sdk/ads/RewardedInterstitialAd.h"

namespace sdk::ads {

// Success brings an ad and no error; failure no ad and an error.
template <class Ad>
using LoadCallback = std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)>;

// The ads SDK as the game's ad managers see it. Every completion and event arrives later on the main
// thread, never inside the call that caused it.
class AdsSdk {
 public:
  virtual ~AdsSdk() = default;

  // Each call's completion runs once, when the SDK is ready.
  virtual void initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;

  virtual std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size,
                                                   AdPosition position) = 0;

  virtual void loadInterstitial(const std::string& unitId, const AdRequest& request,
                                LoadCallback<InterstitialAd> onLoaded) = 0;
  virtual void loadRewarded(const std::string& unitId, const AdRequest& request,
                            LoadCallback<RewardedAd> onLoaded) = 0;
  virtual void loadRewardedInterstitial(const std::string& unitId, const AdRequest& request,
                                        LoadCallback<RewardedInterstitialAd> onLoaded) = 0;
  virtual void loadAppOpen(const std::string& unitId, const AdRequest& request,
                           LoadCallback<AppOpenAd> onLoaded) = 0;
};

}  // namespace sdk::ads
