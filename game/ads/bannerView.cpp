/*
 * Translates a configured banner size into the SDK's size value and exposes the record's settings
 * to the data binder.
 */
#include "game/ads/bannerView.h"

#include <fmt/format.h>

#include "engine/Log.h"

namespace game {

std::optional<sdk::ads::AdSize> bannerView::_AdSize(engine::Log& log) {
  using sdk::ads::AdSize;
  switch (adSize) {
    case BannerAdSize::Banner:
      _adsize = AdSize::standard();
      log.info(fmt::format("banner ad size {}x{}", _adsize->width, _adsize->height));
      break;
    case BannerAdSize::MediumRectangle:
      _adsize = AdSize::mediumRectangle();
      break;
    case BannerAdSize::IABBanner:
      _adsize = AdSize::iab();
      break;
    case BannerAdSize::Leaderboard:
      _adsize = AdSize::leaderboard();
      break;
    case BannerAdSize::adaptiveSize:
      // Worked out again on every call, since an anchored adaptive size depends on the orientation
      // at that moment; call again after a rotation.
      _adsize = AdSize::currentOrientationAnchoredAdaptive(AdSize::kFullWidth);
      break;
  }
  return _adsize;
}

void bannerView::bind(engine::RecordBinder<bannerView>& binder) {
  // _adsize is left out of the binding because it is derived from adSize by _AdSize.
  binder.field("BannerId", &bannerView::BannerId)
      .field("BannerPosition", &bannerView::BannerPosition)
      .field("adSize", &bannerView::adSize)
      .field("isAlwaysShowingAd", &bannerView::isAlwaysShowingAd)
      .field("isAlreadyShowing", &bannerView::isAlreadyShowing)
      .field("bannerLoaded", &bannerView::bannerLoaded);
}

}  // namespace game
