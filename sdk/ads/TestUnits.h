#pragma once

#include <array>
#include <string_view>

#include "sdk/ads/AdTypes.h"

namespace sdk::ads {

// The ad network's published test units, one per format: what a load asks for when the game's own
// unit is missing or test ads are switched on. They fill with test ads only, so they never pay.
struct TestUnit {
  AdFormat format;
  std::string_view unitId;
};

inline constexpr std::array<TestUnit, kAdFormatCount> kTestUnits{{
    {AdFormat::Banner, "ca-app-pub-3940256099942544/6300978111"},
    {AdFormat::Interstitial, "ca-app-pub-3940256099942544/1033173712"},
    {AdFormat::Rewarded, "ca-app-pub-3940256099942544/5224354917"},
    {AdFormat::RewardedInterstitial, "ca-app-pub-3940256099942544/5354046379"},
    {AdFormat::AppOpen, "ca-app-pub-3940256099942544/9257395921"},
}};

// The network publishes a second app-open test unit, the older one; the first ad manager writes it
// into an empty app-open unit.
inline constexpr std::string_view kOlderAppOpenTestUnit = "ca-app-pub-3940256099942544/3419835294";

constexpr std::string_view testUnit(AdFormat format) {
  for (const TestUnit& unit : kTestUnits) {
    if (unit.format == format) return unit.unitId;
  }
  return {};
}

static_assert([] {
  for (const TestUnit& unit : kTestUnits) {
    if (!unit.unitId.starts_with(kTestUnitPrefix)) return false;
  }
  return kOlderAppOpenTestUnit.starts_with(kTestUnitPrefix);
}());

}  // namespace sdk::ads
