#include "sdk/ads/AdTypes.h"

#include <array>

#include <fmt/format.h>

namespace sdk::ads {

namespace {
constexpr std::array<std::string_view, kAdFormatCount> kFormatNames = {"banner", "interstitial", "rewarded",
                                                                       "rewarded-interstitial", "app-open"};
}

std::string_view toString(AdFormat format) {
  return kFormatNames.at(static_cast<std::size_t>(format));
}

std::optional<AdFormat> adFormatFromString(std::string_view name) {
  for (std::size_t i = 0; i < kFormatNames.size(); ++i) {
    if (kFormatNames[i] == name) return static_cast<AdFormat>(i);
  }
  return std::nullopt;
}

bool isTestUnit(std::string_view unitId) {
  return unitId.starts_with(kTestUnitPrefix);
}

std::string AdError::toString() const {
  return fmt::format("Code: {}, Message: {}", static_cast<int>(code), message);
}

}  // namespace sdk::ads
