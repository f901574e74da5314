// Orientations: Euler angles in degrees (roll about z, then pitch about x, then yaw about y) to
// quaternions and back, turning vectors, and the normalised blend the garage camera smooths with.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Math.h"

namespace engine {
namespace {

constexpr float kAngle = 1e-3f;  // degrees
constexpr float kUnit = 1e-5f;

std::string text(const Vec3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

void expectNear(Vec3 found, Vec3 expected, float tolerance, const std::string& what) {
  EXPECT_NEAR(found.x, expected.x, tolerance) << what;
  EXPECT_NEAR(found.y, expected.y, tolerance) << what;
  EXPECT_NEAR(found.z, expected.z, tolerance) << what;
}

// q and -q are the same orientation.
bool sameOrientation(const Quat& a, const Quat& b) {
  const float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  return std::fabs(std::fabs(dot) - 1.0f) < kUnit;
}

float length(const Quat& q) {
  return std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
}

TEST(EngineQuat, EulerAnglesWithinTheirRangesComeBackAsTheyWent) {
  const Vec3 cases[] = {
      {0, 0, 0},    {30, 0, 0},     {0, 45, 0},    {0, 0, 60},      {-89, 179, -179}, {89, -179, 179},
      {10, 20, 30}, {-45, 135, 90}, {80, -100, 5}, {-20, 0.05f, 0}, {45, 180, 0},     {-60, -90, -45},
  };
  for (const Vec3& e : cases) {
    Vec3 back = Quat::fromEuler(e).toEuler();
    // Half a turn of yaw or roll may come back as either end of its range.
    if (std::fabs(std::fabs(e.y) - 180.0f) < kAngle && std::fabs(back.y + e.y) < kAngle) back.y = e.y;
    expectNear(back, e, kAngle, text(e));
  }
}

TEST(EngineQuat, AnglesOutsideTheirRangesComeBackAsTheSameOrientation) {
  const struct {
    Vec3 in, out;
  } cases[] = {
      {{0, 370, 0}, {0, 10, 0}},
      {{0, -190, 0}, {0, 170, 0}},
      {{0, 0, 540}, {0, 0, 180}},
      // Pitch past the vertical is the same as pitch short of it, seen from the other side.
      {{100, 0, 0}, {80, 180, 180}},
  };
  for (const auto& c : cases) {
    const Quat q = Quat::fromEuler(c.in);
    const Vec3 back = q.toEuler();
    EXPECT_TRUE(sameOrientation(Quat::fromEuler(back), q)) << text(c.in);
    EXPECT_NEAR(std::fabs(back.x), std::fabs(c.out.x), kAngle) << text(c.in);
    EXPECT_NEAR(std::fabs(back.y), std::fabs(c.out.y), kAngle) << text(c.in);
    EXPECT_NEAR(std::fabs(back.z), std::fabs(c.out.z), kAngle) << text(c.in);
  }
}

TEST(EngineQuat, StraightUpOrDownPutsAllTheTurnIntoYaw) {
  for (const Vec3& e : {Vec3{90, 30, 20}, Vec3{-90, -40, 25}, Vec3{90, 0, 0}}) {
    const Quat q = Quat::fromEuler(e);
    const Vec3 back = q.toEuler();
    EXPECT_NEAR(back.x, e.x, 0.5f) << text(e);
    EXPECT_EQ(back.z, 0.0f) << text(e);
    EXPECT_TRUE(std::isfinite(back.y));
    // Whatever split it chose, the orientation is the one it was given.
    for (const Vec3& v : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) {
      expectNear(Quat::fromEuler(back).rotate(v), q.rotate(v), 2e-2f, text(e));
    }
  }
}

TEST(EngineQuat, ALengthOtherThanOneReadsAsTheSameAngles) {
  const Quat q = Quat::fromEuler({20, 50, -10});
  const Quat twice{q.w * 2, q.x * 2, q.y * 2, q.z * 2};
  expectNear(twice.toEuler(), q.toEuler(), kAngle, "scaled");
  expectNear(Quat{0, 0, 0, 0}.toEuler(), {0, 0, 0}, 0.0f, "zero reads as no turn");
}

TEST(EngineQuat, RotateTurnsRollThenPitchThenYaw) {
  const struct {
    const char* name;
    Vec3 euler, v, expected;
  } cases[] = {
      {"no turn", {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
      {"yaw turns forward to the right", {0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
      {"pitch turns forward down", {90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      {"roll turns right to up", {0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
      // Roll first (right to up), pitch (up to forward), then yaw (forward to right).
      {"in order", {90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
      {"the orbit's offset behind and above", {30, 0, 0}, {0, 0, -10}, {0, 5, -8.660254f}},
      {"length kept", {10, 20, 30}, {3, 4, 0}, {}},
  };
  for (const auto& c : cases) {
    const Vec3 turned = Quat::fromEuler(c.euler).rotate(c.v);
    if (std::string(c.name) == "length kept") {
      EXPECT_NEAR(std::sqrt(turned.x * turned.x + turned.y * turned.y + turned.z * turned.z), 5.0f, kUnit);
      continue;
    }
    expectNear(turned, c.expected, 1e-4f, c.name);
  }
}

TEST(EngineQuat, ProductTurnsByTheRightThenTheLeft) {
  const Quat yaw = Quat::fromEuler({0, 90, 0});
  const Quat pitch = Quat::fromEuler({90, 0, 0});
  // Pitch forward down first, then yaw leaves it pointing down; the other way round it points down too,
  // but a vector along x tells the two apart.
  expectNear((yaw * pitch).rotate({1, 0, 0}), yaw.rotate(pitch.rotate({1, 0, 0})), kUnit, "yaw * pitch");
  expectNear((pitch * yaw).rotate({1, 0, 0}), pitch.rotate(yaw.rotate({1, 0, 0})), kUnit, "pitch * yaw");
  EXPECT_FALSE(sameOrientation(yaw * pitch, pitch * yaw));
}

TEST(EngineQuat, NlerpKeepsItsEndsAndBlendsTheShorterWay) {
  const struct {
    const char* name;
    Quat a, b;
    float t;
    Quat expected;
  } cases[] = {
      {"start", Quat::fromEuler({10, 20, 30}), Quat::fromEuler({-40, 100, 0}), 0.0f,
       Quat::fromEuler({10, 20, 30})},
      {"end", Quat::fromEuler({10, 20, 30}), Quat::fromEuler({-40, 100, 0}), 1.0f,
       Quat::fromEuler({-40, 100, 0})},
      {"midpoint of a quarter turn", Quat::fromEuler({0, 0, 0}), Quat::fromEuler({0, 90, 0}), 0.5f,
       Quat::fromEuler({0, 45, 0})},
      // Across half a turn the short way is through 180, not back through 0.
      {"midpoint across half a turn", Quat::fromEuler({0, 170, 0}), Quat::fromEuler({0, -170, 0}), 0.5f,
       Quat::fromEuler({0, 180, 0})},
      {"end given with the other sign", Quat::fromEuler({0, 0, 0}),
       [] {
         const Quat q = Quat::fromEuler({0, 90, 0});
         return Quat{-q.w, -q.x, -q.y, -q.z};
       }(),
       0.5f, Quat::fromEuler({0, 45, 0})},
      {"pitch midpoint", Quat::fromEuler({-20, 0, 0}), Quat::fromEuler({80, 0, 0}), 0.5f,
       Quat::fromEuler({30, 0, 0})},
  };
  for (const auto& c : cases) {
    const Quat q = nlerp(c.a, c.b, c.t);
    EXPECT_NEAR(length(q), 1.0f, kUnit) << c.name;
    EXPECT_TRUE(sameOrientation(q, c.expected)) << c.name << ": " << text(q.toEuler());
  }
}

TEST(EngineQuat, NlerpOfAFrameStepStaysBetweenItsEnds) {
  // The camera blends by lerpSpeed x frame time: 15 / 60 of the way each frame.
  const Quat from = Quat::fromEuler({0, 0, 0});
  const Quat to = Quat::fromEuler({0, 80, 0});
  const float yaw = nlerp(from, to, 0.25f).toEuler().y;
  EXPECT_GT(yaw, 0.0f);
  EXPECT_LT(yaw, 40.0f);
}

// Where a tumbled vehicle heads when set down upright: its nose's way on the level, and for a nose
// tipped up or down to the vertical the way its roof faces instead; over the top (on its roof, nose
// up) it heads the other way, as it does once rolled back.
TEST(EngineQuat, TheHeadingOfAnOrientationIsWhereItsNoseGoesOnTheLevel) {
  struct Case {
    const char* name;
    Vec3 euler;
    float heading;
  };
  const Case cases[] = {
      {"level", {0, 30, 0}, 30},
      {"nose down", {60, 30, 0}, 30},
      {"nose up", {-60, -120, 0}, -120},
      {"on its end, nose up", {-90, 30, 0}, 30},
      {"on its end, nose down", {90, 150, 0}, 150},
      {"on its side", {0, 30, 90}, 30},
      {"on its roof", {0, -45, 180}, -45},
      {"on its roof, pitched", {10, 45, 180}, 45},
      {"over the top", {-89, 30, 180}, -150},
  };
  for (const Case& c : cases) {
    const float found = headingOf(Quat::fromEuler(c.euler));
    EXPECT_NEAR(std::remainder(found - c.heading, 360.0f), 0.0f, 0.5f) << c.name << ": " << found;
  }
}

}  // namespace
}  // namespace engine
