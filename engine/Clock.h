#pragma once

#include <cstdint>

namespace engine {

// Game time runs at real time × time scale; real time always runs. Headless frames are exactly
// 1/60 s of real time, so every timing of the game can be checked to one frame.
class Clock {
 public:
  static constexpr double kHeadlessFrame = 1.0 / 60.0;

  void advance(double realDelta);

  double gameTime() const { return gameTime_; }
  double realTime() const { return realTime_; }
  float deltaTime() const { return deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  std::int64_t frameCount() const { return frameCount_; }

  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale) {
    timeScale_ = scale < 0.f ? 0.f : scale;
    ++timeScaleSettings_;
  }
  // How many times the time scale has been set: a caller that set it can tell whether anyone set it
  // after, even to the same value.
  std::uint64_t timeScaleSettings() const { return timeScaleSettings_; }

  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int rate) { targetFrameRate_ = rate; }

 private:
  double gameTime_ = 0;
  double realTime_ = 0;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float timeScale_ = 1;
  std::int64_t frameCount_ = 0;
  int targetFrameRate_ = -1;
  std::uint64_t timeScaleSettings_ = 0;
};

}  // namespace engine
