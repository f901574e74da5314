/*
 * Compares game numbers with script numbers, failing on NaN and infinity, and words the failure.
 */
#include "script/NumberCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace script {

bool isNear(double found, double expected, double tolerance) {
  return std::isfinite(found) && std::fabs(found - expected) <= tolerance;
}

// Takes the shorter way round the circle: 359 against 1 is 358 apart, and min(358, 2) gives 2.
// Whole turns drop out in fmod.
bool isNearAngle(double found, double expected, double tolerance) {
  if (!std::isfinite(found)) return false;
  const double apart = std::fmod(std::fabs(found - expected), 360.0);
  return std::min(apart, 360.0 - apart) <= tolerance;
}

// Both ends count as inside; if low exceeds high, nothing passes.
bool isWithin(double found, double low, double high) {
  return std::isfinite(found) && found >= low && found <= high;
}

std::string notFinite(std::initializer_list<NamedNumber> numbers) {
  for (const NamedNumber& n : numbers) {
    if (!std::isfinite(n.value)) return fmt::format("{} is not finite ({})", n.name, n.value);
  }
  return {};
}

std::string foundText(std::string shown, std::initializer_list<NamedNumber> numbers) {
  const std::string why = notFinite(numbers);
  return why.empty() ? shown : shown + ": " + why;
}

}  // namespace script
