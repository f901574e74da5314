/*
 * Maps a banner kind to the ads SDK size; the two adaptive kinds differ only in the width they
 * pass.
 */
#include "game/ads/BannerPlacement.h"

namespace game {

sdk::ads::AdSize adSizeOf(BannerKind kind) {
  switch (kind) {
    case BannerKind::MediumRectangle:
      return sdk::ads::AdSize::mediumRectangle();
    case BannerKind::FullWidthAdaptive:
      return sdk::ads::AdSize::currentOrientationAnchoredAdaptive(sdk::ads::AdSize::kFullWidth);
    case BannerKind::CustomWidthAdaptive:
      return sdk::ads::AdSize::currentOrientationAnchoredAdaptive(kCustomAdaptiveWidth);
    case BannerKind::Smart:
      return sdk::ads::AdSize::smart();
    case BannerKind::Standard:
      // Falls to the return below, which also catches a value outside the enum.
      break;
  }
  return sdk::ads::AdSize::standard();
}

}  // namespace game
