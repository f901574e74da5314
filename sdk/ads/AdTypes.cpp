/*
 * Recognises test unit ids by their prefix and formats an ad error for log lines.
 */
#include "sdk/ads/AdTypes.h"

#include <fmt/format.h>

namespace sdk::ads {

bool isTestUnit(std::string_view unitId) {
  return unitId.starts_with(kTestUnitPrefix);
}

std::string AdError::toString() const {
  return fmt::format("Code: {}, Message: {}", static_cast<int>(code), message);
}

}  // namespace sdk::ads
