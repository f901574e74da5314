#pragma once

namespace game {

// The wait before the next attempt after failed loads in a row: 1 s, doubling on each failure, never
// above 60 s; a successful load starts again at 1 s. Keeps a network that answers no-fill from being
// asked again and again within the same second.
class RetryBackoff {
 public:
  static constexpr double kFirstDelay = 1.0;
  static constexpr double kLongestDelay = 60.0;

  // The wait before the attempt that follows this failure.
  double next();
  void reset() { delay_ = kFirstDelay; }

 private:
  double delay_ = kFirstDelay;
};

}  // namespace game
