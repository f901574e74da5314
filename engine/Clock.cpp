/*
 * Moves both clocks on one frame: 0.02 s at time scale 0.5 adds 0.01 to game time.
 */
#include "engine/Clock.h"

namespace engine {

void Clock::advance(double realDelta) {
  const double gameDelta = realDelta * timeScale_;
  realTime_ += realDelta;
  gameTime_ += gameDelta;
  unscaledDeltaTime_ = static_cast<float>(realDelta);
  deltaTime_ = static_cast<float>(gameDelta);
  ++frameCount_;
}

}  // namespace engine
