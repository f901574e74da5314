/*
 * Adapts one record-backed implementation to several ad interfaces. The base template holds the
 * weak core and the shared record and implements everything but show(). Two partial
 * specializations, picked by the defaulted bool, add the show() signature of their interface, and
 * both end in showWith().
 */
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "sdk/ads/RewardedAd.h"
#include "sdk/ads/RewardedInterstitialAd.h"
#include "sdk/local/ads/SimulatedAdCore.h"

namespace sdk::ads {

// A full-screen handle of the simulated network, for any of the four format interfaces; its state
// lives in the network's core. The rewarded kinds differ only in the signature of show().
template <class Interface, bool kRewarded = std::is_base_of_v<RewardedAd, Interface> ||
                                            std::is_base_of_v<RewardedInterstitialAd, Interface>>
class SimulatedFullScreenAd;

template <class Interface>
class SimulatedFullScreenAdBase : public Interface,
                                  public std::enable_shared_from_this<SimulatedFullScreenAdBase<Interface>> {
 public:
  SimulatedFullScreenAdBase(std::weak_ptr<SimulatedAdCore> core,
                            std::shared_ptr<SimulatedAdCore::FullScreenRecord> record)
      : core_(std::move(core)), record_(std::move(record)) {}

  AdFormat format() const override { return record_->format; }
  bool canShow() const override {
    auto core = core_.lock();
    // Without a core the answer is false, whatever the record says.
    return core && core->canShow(*record_);
  }
  void destroy() override {
    if (auto core = core_.lock()) {
      core->destroy(*record_);
    } else {
      record_->destroyed = true;
    }
  }
  std::string responseInfo() const override { return SimulatedAdCore::responseInfo(*record_); }

 protected:
  void showWith(SimulatedAdCore::RewardCallback onReward) {
    // The handle passes itself on as a shared_ptr, so it must already be owned by one. With no
    // core the call is dropped and onReward is destroyed without being called. The this-> is
    // needed because the base class depends on Interface.
    if (auto core = core_.lock()) core->show(this->shared_from_this(), record_, std::move(onReward));
  }

 private:
  std::weak_ptr<SimulatedAdCore> core_;
  std::shared_ptr<SimulatedAdCore::FullScreenRecord> record_;
};

template <class Interface>
class SimulatedFullScreenAd<Interface, false> final : public SimulatedFullScreenAdBase<Interface> {
 public:
  using SimulatedFullScreenAdBase<Interface>::SimulatedFullScreenAdBase;
  // Stands for no reward callback, as this show() takes none.
  void show() override { this->showWith(nullptr); }
};

template <class Interface>
class SimulatedFullScreenAd<Interface, true> final : public SimulatedFullScreenAdBase<Interface> {
 public:
  using SimulatedFullScreenAdBase<Interface>::SimulatedFullScreenAdBase;
  void show(typename Interface::RewardCallback onReward) override { this->showWith(std::move(onReward)); }
};

}  // namespace sdk::ads
