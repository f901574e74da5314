#pragma once

#include "sdk/ads/FullScreenAd.h"

namespace sdk::ads {

class InterstitialAd : public FullScreenAd {
 public:
  // Reports opened, impression and paid, later closed; or failed-to-open when it cannot be shown.
  virtual void show() = 0;
};

}  // namespace sdk::ads
