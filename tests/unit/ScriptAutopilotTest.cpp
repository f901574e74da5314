// The play scripts' autopilot: which controls it gives for where the bus stands, in each control mode.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "script/Autopilot.h"

namespace script {
namespace {

using engine::Vec3;

struct PilotCase {
  const char* name;
  Vec3 position;
  Vec3 forward;
  float speed;
  int mode;
  bool gas, brake, left, right;
  float wheelSign;  // the side the wheel turns to in mode 2: 1 right, -1 left, 0 straight
  friend void PrintTo(const PilotCase& c, std::ostream* os) { *os << c.name; }
};

class AutopilotTest : public ::testing::TestWithParam<PilotCase> {};

// The goal lies on the road's line x = 0, 200 m on; the cruise is 8 m/s.
TEST_P(AutopilotTest, SteersBackToTheRoadsLineWithTheModesControls) {
  const PilotCase& c = GetParam();
  const Autopilot pilot({0, 1, 200}, 8);
  const engine::DrivingControls out = pilot.controls(c.position, c.forward, c.speed, c.mode);
  EXPECT_EQ(out.gas, c.gas);
  EXPECT_EQ(out.brake, c.brake);
  EXPECT_EQ(out.left, c.left);
  EXPECT_EQ(out.right, c.right);
  if (c.wheelSign == 0) {
    EXPECT_EQ(out.wheel, 0.0f);
  } else {
    EXPECT_GT(out.wheel * c.wheelSign, 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutopilotTest,
    ::testing::Values(
        PilotCase{"onTheLineFromRest", {0, 1, 0}, {0, 0, 1}, 0, 0, true, false, false, false, 0},
        PilotCase{"leftOfTheLineButtons", {-3, 1, 0}, {0, 0, 1}, 5, 0, true, false, false, true, 0},
        PilotCase{"rightOfTheLineButtons", {3, 1, 0}, {0, 0, 1}, 5, 0, true, false, true, false, 0},
        PilotCase{"leftOfTheLineWheel", {-3, 1, 0}, {0, 0, 1}, 5, 2, true, false, false, false, 1},
        PilotCase{"headingLeftWheel", {0, 1, 0}, {-0.3f, 0, 1}, 5, 2, true, false, false, false, 1},
        // A little off the line: the wheel answers, the arrows wait for a clear error.
        PilotCase{"slightlyOffButtons", {-0.5f, 1, 50}, {0, 0, 1}, 5, 0, true, false, false, false, 0},
        PilotCase{"slightlyOffWheel", {-0.5f, 1, 50}, {0, 0, 1}, 5, 2, true, false, false, false, 1},
        PilotCase{"atCruise", {0, 1, 0}, {0, 0, 1}, 8, 0, false, false, false, false, 0},
        PilotCase{"tooFast", {0, 1, 0}, {0, 0, 1}, 12, 0, false, true, false, false, 0}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(AutopilotLookahead, GrowsWithSpeed) {
  EXPECT_EQ(Autopilot::lookahead(0), 10.0f);
  EXPECT_GT(Autopilot::lookahead(20), Autopilot::lookahead(10));
}

}  // namespace
}  // namespace script
