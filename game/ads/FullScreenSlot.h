#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/LifetimeGuard.h"
#include "sdk/ads/AdsSdk.h"

namespace game {

namespace detail {
template <class Ad>
struct SdkLoad;
template <>
struct SdkLoad<sdk::ads::InterstitialAd> {
  static constexpr auto load = &sdk::ads::AdsSdk::loadInterstitial;
};
template <>
struct SdkLoad<sdk::ads::RewardedAd> {
  static constexpr auto load = &sdk::ads::AdsSdk::loadRewarded;
};
template <>
struct SdkLoad<sdk::ads::RewardedInterstitialAd> {
  static constexpr auto load = &sdk::ads::AdsSdk::loadRewardedInterstitial;
};
template <>
struct SdkLoad<sdk::ads::AppOpenAd> {
  static constexpr auto load = &sdk::ads::AdsSdk::loadAppOpen;
};
}  // namespace detail

// One full-screen ad slot of an ad manager, and the one way an ad gets into it: a load whose answer
// replaces the slot's ad (the one replaced is destroyed) and has the manager register the new ad's
// events. The slot owns its ads. An ad on screen is never destroyed under the player: a slot that
// lets go of it while it is up (a later answer, a discard) keeps it until it closes or fails to open,
// and the slot's own bookkeeping runs before the manager's handlers of those two events, so a reload
// from the close finds the ad off screen.
template <class Ad>
class FullScreenSlot {
 public:
  using Loaded = std::function<void(const std::shared_ptr<Ad>&)>;
  using Failed = std::function<void(const std::optional<sdk::ads::AdError>&)>;

  FullScreenSlot() = default;
  FullScreenSlot(const FullScreenSlot&) = delete;
  FullScreenSlot& operator=(const FullScreenSlot&) = delete;
  ~FullScreenSlot() {
    // An SDK that outlives the manager must not keep its ads.
    if (ad_) ad_->destroy();
    for (const auto& shown : onScreen_) {
      if (shown != ad_) shown->destroy();
    }
  }

  const std::shared_ptr<Ad>& ad() const { return ad_; }
  explicit operator bool() const { return ad_ != nullptr; }
  bool ready() const { return ad_ && ad_->canShow(); }
  // The ad the slot holds has been handed to the SDK to show and has not closed or failed yet.
  bool onScreen() const { return ad_ && isOnScreen(ad_.get()); }

  // Asks the SDK for an ad. A success lands in the slot (see take) and then goes to `loaded`, which
  // registers the manager's events; a failure (an error, or no ad) goes to `failed`. The answer comes
  // through `guard`, so one that outlives the manager does nothing.
  void load(sdk::ads::AdsSdk& ads, const std::string& unitId, const sdk::ads::AdRequest& request,
            const engine::LifetimeGuard& guard, Loaded loaded, Failed failed = nullptr) {
    (ads.*detail::SdkLoad<Ad>::load)(
        unitId, request,
        guard([this, &guard, loaded = std::move(loaded), failed = std::move(failed)](
                  std::shared_ptr<Ad> ad, std::optional<sdk::ads::AdError> error) {
          if (!ad || error) {
            if (failed) failed(error);
            return;
          }
          take(ad);
          if (loaded) loaded(ad);
          track(ad, guard);
        }));
  }

  // Empties the slot. Its ad is destroyed, unless it is on screen: then when it leaves the screen.
  void discard() {
    if (!ad_) return;
    std::shared_ptr<Ad> gone = std::move(ad_);
    ad_.reset();
    if (!isOnScreen(gone.get())) gone->destroy();
  }

  // The held ad is about to be shown: from now until its close or failure to open it is on screen.
  const std::shared_ptr<Ad>& showing() {
    if (ad_ && !isOnScreen(ad_.get())) onScreen_.push_back(ad_);
    return ad_;
  }

 private:
  // Two loads in flight both answer; the later one stays, and the one it replaces goes first.
  void take(std::shared_ptr<Ad> ad) {
    if (ad_ == ad) return;
    discard();
    ad_ = std::move(ad);
  }

  // Wraps the manager's close and failure-to-open handlers so the slot hears of them first.
  void track(const std::shared_ptr<Ad>& ad, const engine::LifetimeGuard& guard) {
    const Ad* self = ad.get();
    ad->onClosed = guard([this, self, then = std::move(ad->onClosed)] {
      leftScreen(self);
      if (then) then();
    });
    ad->onFailedToOpen =
        guard([this, self, then = std::move(ad->onFailedToOpen)](const sdk::ads::AdError& error) {
          leftScreen(self);
          if (then) then(error);
        });
  }

  bool isOnScreen(const Ad* ad) const {
    return std::any_of(onScreen_.begin(), onScreen_.end(),
                       [ad](const auto& shown) { return shown.get() == ad; });
  }

  void leftScreen(const Ad* ad) {
    auto it = std::find_if(onScreen_.begin(), onScreen_.end(),
                           [ad](const auto& shown) { return shown.get() == ad; });
    if (it == onScreen_.end()) return;
    std::shared_ptr<Ad> gone = std::move(*it);
    onScreen_.erase(it);
    // One the slot still holds is destroyed by the slot's next load or discard, as any held ad is.
    if (gone != ad_) gone->destroy();
  }

  std::shared_ptr<Ad> ad_;
  std::vector<std::shared_ptr<Ad>> onScreen_;
};

}  // namespace game
