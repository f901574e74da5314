#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "sdk/ads/AdTypes.h"

namespace game {

// The kinds of banner the first ad manager can place. Adaptive sizes are worked out by the ads SDK
// each time a banner is created, from the screen as it is then.
enum class BannerKind { Standard, MediumRectangle, FullWidthAdaptive, CustomWidthAdaptive, Smart };

// One fixed banner placement: the operation that shows it, the slot that holds its banner (its flags
// are the slot's name followed by Loaded and Showing), the kind and the anchor. The hide operations
// work on position groups, and a placement's group is its position.
struct BannerPlacement {
  std::string_view showOperation;
  std::string_view slot;
  BannerKind kind;
  sdk::ads::AdPosition position;
};

inline constexpr std::size_t kBannerPlacementCount = 25;
// Custom-width adaptive banners are this wide, in the ads SDK's width unit.
inline constexpr int kCustomAdaptiveWidth = 500;

// In the order of the manager's data; the index of a placement is its slot number. The names are the
// ones scene data, buttons and scripts use, spelling included.
inline constexpr std::array<BannerPlacement, kBannerPlacementCount> kBannerPlacements = {{
    {"showAdMobBannerTop", "bannerViewTop", BannerKind::Standard, sdk::ads::AdPosition::Top},
    {"showAdMobBannerBottom", "bannerViewBottom", BannerKind::Standard, sdk::ads::AdPosition::Bottom},
    {"showAdMobBannerTopLeft", "bannerViewTopLeft", BannerKind::Standard, sdk::ads::AdPosition::TopLeft},
    {"showAdMobBannerTopRight", "bannerViewTopRight", BannerKind::Standard, sdk::ads::AdPosition::TopRight},
    {"showAdMobBannerBottomLeft", "bannerViewBottomLeft", BannerKind::Standard,
     sdk::ads::AdPosition::BottomLeft},
    {"showAdMobBannerBottomRight", "bannerViewBottomRight", BannerKind::Standard,
     sdk::ads::AdPosition::BottomRight},
    {"showAdMobBannerCenter", "bannerViewCenter", BannerKind::Standard, sdk::ads::AdPosition::Center},
    {"showAdMobRectangleBannerTop", "bannerViewRectangleTop", BannerKind::MediumRectangle,
     sdk::ads::AdPosition::Top},
    {"showAdMobRectangleBannerBottom", "bannerViewRectangleBottom", BannerKind::MediumRectangle,
     sdk::ads::AdPosition::Bottom},
    {"showAdMobRectangleBannerTopLeft", "bannerViewRectangleTopLeft", BannerKind::MediumRectangle,
     sdk::ads::AdPosition::TopLeft},
    {"showAdMobRectangleBannerTopRight", "bannerViewRectangleTopRight", BannerKind::MediumRectangle,
     sdk::ads::AdPosition::TopRight},
    {"showAdMobRectangleBannerBottomLeft", "bannerViewRectangleBottomLeft", BannerKind::MediumRectangle,
     sdk::ads::AdPosition::BottomLeft},
    {"showAdMobRectangleBannerBottomRight", "bannerViewRectangleBottomRight", BannerKind::MediumRectangle,
     sdk::ads::AdPosition::BottomRight},
    {"showAdMobRectangleBannerCenter", "bannerViewRectangleCenter", BannerKind::MediumRectangle,
     sdk::ads::AdPosition::Center},
    {"showAdmobAdpativeBannerTop", "bannerViewFullAdaptiveTop", BannerKind::FullWidthAdaptive,
     sdk::ads::AdPosition::Top},
    {"showAdmobAdpativeBannerBottom", "bannerViewFullAdaptiveBottom", BannerKind::FullWidthAdaptive,
     sdk::ads::AdPosition::Bottom},
    {"showAdmobAdpativeBannerCenter", "bannerViewFullAdaptiveCentre", BannerKind::FullWidthAdaptive,
     sdk::ads::AdPosition::Center},
    {"showAdmobAdpativeBannerTopCustomWidth", "bannerViewCustomWidthAdaptiveTop",
     BannerKind::CustomWidthAdaptive, sdk::ads::AdPosition::Top},
    {"showAdmobAdpativeBannerTopLeftCustomWidth", "bannerViewCustomWidthAdaptiveTopLeft",
     BannerKind::CustomWidthAdaptive, sdk::ads::AdPosition::TopLeft},
    {"showAdmobAdpativeBannerTopRightCustomWidth", "bannerViewCustomWidthAdaptiveTopRight",
     BannerKind::CustomWidthAdaptive, sdk::ads::AdPosition::TopRight},
    {"showAdmobAdpativeBannerBottomLeftCustomWidth", "bannerViewCustomWidthAdaptiveBottomLeft",
     BannerKind::CustomWidthAdaptive, sdk::ads::AdPosition::BottomLeft},
    {"showAdmobAdpativeBannerBottomRightCustomWidth", "bannerViewCustomWidthAdaptiveBottomRight",
     BannerKind::CustomWidthAdaptive, sdk::ads::AdPosition::BottomRight},
    {"showAdmobAdpativeBannerBottomCustomWidth", "bannerViewCustomWidthAdaptiveBottom",
     BannerKind::CustomWidthAdaptive, sdk::ads::AdPosition::Bottom},
    {"showAdmobSmartBannerTop", "bannerViewSmartTop", BannerKind::Smart, sdk::ads::AdPosition::Top},
    {"showAdmobSmartBannerBottom", "bannerViewSmartBottom", BannerKind::Smart, sdk::ads::AdPosition::Bottom},
}};

// A hide operation and the position whose slots it hides, in placement order.
struct BannerGroup {
  std::string_view hideOperation;
  sdk::ads::AdPosition position;
};

// In the order hideAllAdmobBanners runs them.
inline constexpr std::array<BannerGroup, 7> kBannerGroups = {{
    {"hideAdmobTopBanner", sdk::ads::AdPosition::Top},
    {"hideAdmobBottomBanner", sdk::ads::AdPosition::Bottom},
    {"hideAdmobBottomLeftBanner", sdk::ads::AdPosition::BottomLeft},
    {"hideAdmobBottomRightBanner", sdk::ads::AdPosition::BottomRight},
    {"hideAdmobCenterBanner", sdk::ads::AdPosition::Center},
    {"hideAdmobTopLeftBanner", sdk::ads::AdPosition::TopLeft},
    {"hideAdmobTopRightBanner", sdk::ads::AdPosition::TopRight},
}};

// The order in which the banners are hidden for an app-open ad and shown again after it: standard
// banners by position first, then the rectangles, the full-width adaptive, the custom-width adaptive and
// the smart banners.
inline constexpr std::array<std::size_t, kBannerPlacementCount> kAppOpenBannerOrder = {
    0, 2, 3, 6, 1, 4, 5, 7, 9, 10, 13, 8, 11, 12, 14, 15, 16, 17, 18, 19, 22, 20, 21, 24, 23};

// The size to hand the ads SDK for a banner of this kind.
sdk::ads::AdSize adSizeOf(BannerKind kind);

// The slot number of a slot name; kBannerPlacementCount when there is none.
constexpr std::size_t bannerSlotIndex(std::string_view slot) {
  for (std::size_t i = 0; i < kBannerPlacements.size(); ++i) {
    if (kBannerPlacements[i].slot == slot) return i;
  }
  return kBannerPlacementCount;
}

}  // namespace game
