// The phone's tilt as the wheel: the roll of a phone held sideways read from the browser's angles,
// measured from the hold it was calibrated at, with the dead zone and the full lock.
#include <gtest/gtest.h>

#include <limits>

#include "window/input/TiltSteering.h"

namespace window {
namespace {

// A phone held sideways (the screen turned 90 degrees from upright), upright before the player, turned
// `roll` degrees clockwise as a wheel: the browser's beta follows the roll, gamma stays at -90.
DeviceTilt held(float roll, float screenAngle = 90) {
  return screenAngle == 90 ? DeviceTilt{roll, -90, 90} : DeviceTilt{-roll, 90, 270};
}

TEST(WindowTiltSteeringTest, RollFromTheCalibratedHoldTurnsTheWheel) {
  struct Case {
    const char* what;
    float straight, now;  // degrees of roll at calibration and now
    float screenAngle;
    float wheel;
  };
  const Case cases[] = {
      {"as held at the start", 0, 0, 90, 0},
      {"inside the dead zone", 0, 2.5f, 90, 0},
      {"a quarter past it, right", 0, 3 + 27.0f / 4, 90, 0.25f},
      {"the same to the left", 0, -(3 + 27.0f / 4), 90, -0.25f},
      {"full lock at 30 degrees", 0, 30, 90, 1},
      {"and past it", 0, 55, 90, 1},
      {"measured from a hold tilted at the start", 20, 20 + 3 + 13.5f, 90, 0.5f},
      {"the other way round in the hand", 0, 3 + 13.5f, 270, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TiltSteering tilt;
    ASSERT_TRUE(tilt.calibrate(held(c.straight, c.screenAngle)));
    EXPECT_NEAR(tilt.wheel(held(c.now, c.screenAngle), 3, 30), c.wheel, 1e-3);
  }
}

TEST(WindowTiltSteeringTest, LyingFlatKeepsTheLastTurnAndCalibratesNothing) {
  const DeviceTilt flat{0, 0, 90};
  float roll = 0;
  EXPECT_FALSE(TiltSteering::roll(flat, roll));
  TiltSteering tilt;
  EXPECT_FALSE(tilt.calibrate(flat));
  EXPECT_EQ(tilt.wheel(flat, 3, 30), 0) << "no hold to measure from";
  EXPECT_FALSE(tilt.calibrated());
  // The first readable hold is taken as straight, then a turn, then a moment flat keeps that turn.
  EXPECT_EQ(tilt.wheel(held(10), 3, 30), 0);
  EXPECT_NEAR(tilt.wheel(held(10 + 3 + 27), 3, 30), 1, 1e-3);
  EXPECT_NEAR(tilt.wheel(flat, 3, 30), 1, 1e-3);
  // Nonsense from the sensor is no roll.
  EXPECT_FALSE(TiltSteering::roll({std::numeric_limits<float>::quiet_NaN(), -90, 90}, roll));
}

}  // namespace
}  // namespace window
