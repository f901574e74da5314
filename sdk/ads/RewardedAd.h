#pragma once

#include <functional>

#include "sdk/ads/FullScreenAd.h"

namespace sdk::ads {

class RewardedAd : public FullScreenAd {
 public:
  using RewardCallback = std::function<void(const Reward&)>;

  // Like the other formats' show(); onReward runs once when the player has earned the reward, which
  // may be never (an ad closed early).
  virtual void show(RewardCallback onReward) = 0;
};

}  // namespace sdk::ads
