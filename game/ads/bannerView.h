#pragma once

#include <optional>
#include <string>

#include "engine/FieldCodec.h"
#include "game/ads/AdPositionField.h"
#include "game/ads/BannerAdSize.h"
#include "sdk/ads/AdTypes.h"

namespace engine {
class Log;
}

namespace game {

// One configured banner of AdmobAdManager: its unit, size and place, and whether it is meant to be
// on screen. A plain record inside the manager's `banner` list, not a component.
class bannerView {
 public:
  std::string BannerId;
  sdk::ads::AdPosition BannerPosition = sdk::ads::AdPosition::Top;
  BannerAdSize adSize = BannerAdSize::Banner;
  bool isAlwaysShowingAd = false;
  bool isAlreadyShowing = false;
  bool bannerLoaded = false;

  // The SDK size for `adSize`, also kept as the last one computed. A value outside the list (only
  // code can store one; the data refuses it) gives the size of the previous call, none on the first.
  std::optional<sdk::ads::AdSize> _AdSize(engine::Log& log);

  static void bind(engine::RecordBinder<bannerView>& binder);

 private:
  std::optional<sdk::ads::AdSize> _adsize;
};

}  // namespace game
