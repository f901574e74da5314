/*
 * Hands out the current wait and stores the next.
 */
#include "game/ads/RetryBackoff.h"

#include <algorithm>

namespace game {

double RetryBackoff::next() {
  const double now = delay_;
  // After 32 the doubling gives 64, so 60 is stored.
  delay_ = std::min(delay_ * 2.0, kLongestDelay);
  return now;
}

}  // namespace game
