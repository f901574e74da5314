/*
 * Drives a FollowCameraRig with made-up bus poses at made-up times and compares the eye, look and
 * up it returns with where the engine's own followPose puts the eye for the same view. Time is an
 * argument, so frame rates, stalls and jumps are just the numbers passed in. The rig carries its
 * motion from one update to the next, so each scenario starts a fresh rig and feeds it rising
 * times. The first update puts the camera straight at its place, and the later ones show how it
 * eases, gives way to land and obstacles, or starts over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>
#include <vector>

#include "engine/Camera.h"
#include "engine/Route.h"
#include "tests/support/HandRoute.h"
#include "window/rendering/FollowCameraRig.h"

namespace window {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The route scenes' chase and cab views of the bus, whose body is 2.5 x 3.2 x 11 m.
const engine::CameraView kChase{{0, 3.4f, -13}, {0, 0.6f, 6}};
// The eye is 5.8 m ahead of the body's middle, just past the 5.5 m half length, and left of
// centre.
const engine::CameraView kCab{{-0.6f, 0.9f, 5.8f}, {-0.6f, 0.4f, 30}};
const glm::vec3 kBusHalf{1.25f, 1.6f, 5.5f};

// The bus at `at` heading `yaw` radians (0 along +z), rolled `roll` radians (positive: its right side down).
FollowTarget bus(glm::vec3 at, float yaw, float roll = 0, glm::vec3 velocity = glm::vec3(0)) {
  FollowTarget t;
  // The roll is applied first, about the bus's own long axis, then the heading, then the move.
  // With the two turns swapped, a bus heading sideways would pitch instead of roll.
  t.world = glm::translate(glm::mat4(1.0f), at) * glm::rotate(glm::mat4(1.0f), yaw, {0, 1, 0}) *
            glm::rotate(glm::mat4(1.0f), roll, {0, 0, 1});
  t.velocity = velocity;
  t.half = kBusHalf;
  return t;
}

// Where the view puts the eye with no spring: the engine's own pose of it.
glm::vec3 placeOf(const engine::CameraView& view, glm::vec3 at, float yaw) {
  // fromEuler takes degrees where glm takes radians. Only the heading goes in: roll, speed and
  // steering have no part in the reference place.
  const engine::Quat turn = engine::Quat::fromEuler({0, yaw * 180 / kPi, 0});
  const engine::Vec3 eye = engine::followPose(view, {at.x, at.y, at.z}, turn).eye;
  return {eye.x, eye.y, eye.z};
}

// Left empty, it means no land and nothing in the way. The routes are borrowed pointers, so a
// route must outlive the scene that names it.
struct Scene {
  std::vector<const engine::Route*> routes;
  std::vector<CameraObstacle> obstacles;
};

// The camera pointer only tells one camera from another, and any distinct address will do. Keeping
// it and the index the same from call to call is what lets the rig carry on its motion.
FollowShot shoot(FollowCameraRig& rig, double time, const FollowTarget& target, const Scene& scene = {},
                 const engine::CameraView& view = kChase, int index = 0, const void* camera = &kChase) {
  return rig.update(camera, index, 0.0, time, view, target, scene.routes, scene.obstacles);
}

// A bus driving a circle of 20 m at 8 m/s, turning left, bobbing 10 cm on its springs.
FollowTarget circling(double t) {
  const float radius = 20, speed = 8;
  // 8 m/s on a 20 m radius is 0.4 radians a second, so three seconds sweep 1.2 radians. The
  // circle's centre is at x = -20, and at t = 0 the bus is at x = 0, heading along +z.
  const float a = static_cast<float>(t) * speed / radius;
  const glm::vec3 at(radius * std::cos(a) - radius, 1.95f + 0.1f * std::sin(static_cast<float>(t) * 9),
                     radius * std::sin(a));
  return bus(at, -a, 0, {-speed * std::sin(a), 0, speed * std::cos(a)});
}

TEST(WindowFollowCameraTest, ComesToItsPlaceWithoutOvershootAndTheSameAtThirtyAndSixtyFrames) {
  {
    SCOPED_TRACE("the bus turned 40 degrees at once: the camera swings round behind it and stops there");
    FollowCameraRig rig;
    const glm::vec3 at(0, 1.95f, 0);
    shoot(rig, 0, bus(at, 0));
    const float turned = 40 * kPi / 180;
    const glm::vec3 goal = placeOf(kChase, at, turned);
    // The gap starts near 8.9 m: the eye sits 13 m back, and 2 * 13 * sin(20 degrees) is the chord
    // of the turn. From here it may only shrink, since a camera that swung past its place would
    // show a growing gap.
    float last = glm::length(placeOf(kChase, at, 0) - goal);
    for (int frame = 1; frame <= 120; ++frame) {
      const float gap = glm::length(shoot(rig, frame / 60.0, bus(at, turned)).eye - goal);
      EXPECT_LE(gap, last + 1e-4f) << "frame " << frame << ": it swings past its place";
      last = gap;
      if (frame == 6) {
        EXPECT_GT(gap, 2.0f) << "a tenth of a second on, it is still on its way";
      }
    }
    EXPECT_LT(last, 0.02f);
  }
  {
    SCOPED_TRACE("round a bend, drawn at 60 and at 30 frames a second");
    FollowCameraRig at60, at30;
    float lag = 0, apart = 0;
    for (int frame = 0; frame <= 180; ++frame) {
      const double t = frame / 60.0;
      const FollowShot fast = shoot(at60, t, circling(t));
      // Odd frames advance only the 60 a second rig. On even ones both rigs have reached the same
      // t, one in two steps of 1/60 s and the other in a single step of 1/30 s, so they can be
      // compared.
      if (frame % 2 != 0) continue;
      const FollowShot slow = shoot(at30, t, circling(t));
      apart = std::max(apart, glm::length(fast.eye - slow.eye));
      apart = std::max(apart, glm::length(fast.lookAt - slow.lookAt));
      const FollowTarget b = circling(t);
      // The heading is worked out again from circling: 8 / 20 = 0.4 radians a second, negative for
      // a left turn.
      lag = std::max(
          lag, glm::length(fast.eye - placeOf(kChase, glm::vec3(b.world[3]), -static_cast<float>(t) * 0.4f)));
    }
    EXPECT_GT(lag, 1.0f) << "the camera trails the bend rather than sitting fixed behind the bus";
    EXPECT_LT(apart, 0.005f) << "metres between the two cameras at the same moment";
  }
}

TEST(WindowFollowCameraTest, LooksIntoTheBendItIsSteeringInto) {
  for (const float steer : {0.4f, -0.4f}) {
    SCOPED_TRACE(steer > 0 ? "steering right" : "steering left");
    FollowCameraRig rig;
    FollowTarget target = bus({0, 1.95f, 0}, 0);
    target.steer = steer;
    // The bus stands still and this is the rig's first update, so the sideways look can come only
    // from the steering and is there at once.
    const FollowShot shot = shoot(rig, 0, target);
    // The eye behind the bus, the look turned toward the steering's side.
    EXPECT_NEAR(shot.eye.x, 0, 1e-4f);
    // Multiplying by steer folds both sides into one check: with 0.4 either way, the look must be
    // more than 1 m over to the steered side.
    EXPECT_GT(shot.lookAt.x * steer, 0.4f);
  }
}

TEST(WindowFollowCameraTest, StaysAboveTheLandAndInFrontOfWhatStandsBehind) {
  {
    SCOPED_TRACE("a bank of earth rising steeply behind the bus");
    // The road along +z from the origin; behind z = -4 the land climbs 2 m a metre.
    const engine::Route route =
        testsupport::HandRoute({0, 0, 0}, 0)
            .straight(200)
            .build([](float, float z) { return std::max(0.0f, -4 - z) * 2; }, 2.0f, 40.0f);
    Scene scene;
    scene.routes = {&route};
    const glm::vec3 at(0, 1.95f, 3);
    const glm::vec3 rigid = placeOf(kChase, at, 0);
    // Guards the setup: the plain eye is at z = 3 - 13 = -10, about 5.35 m up, where the slope
    // gives (10 - 4) * 2 = 12 m of land.
    ASSERT_LT(rigid.y, route.terrain.heightAt(rigid.x, rigid.z)) << "the plain view would be under the land";
    FollowCameraRig rig;
    for (int frame = 0; frame < 30; ++frame) {
      const FollowShot shot = shoot(rig, frame / 60.0, bus(at, 0), scene);
      // The sight line is sampled along its length as well as at the eye, because an eye above the
      // land could still have the bank between it and the bus.
      for (const float f : {0.25f, 0.5f, 0.75f, 1.0f}) {
        const glm::vec3 p = at + (shot.eye - at) * f;
        EXPECT_GE(p.y, route.terrain.heightAt(p.x, p.z) + FollowCameraRig::kGroundClearance - 1e-3f)
            << "the line of sight at " << f << " of the way to the eye";
      }
    }
  }
  struct Case {
    const char* name;
    CameraObstacle obstacle;
  };
  // Each stands across the line from the bus to its chase camera, 7 m behind the bus.
  const Case cases[] = {
      {"a wall", {engine::Shape::Box, glm::translate(glm::mat4(1.0f), {0, 3, -7}), {12, 6, 0.3f}}},
      {"a turned house",
       {engine::Shape::Box,
        glm::translate(glm::mat4(1.0f), {0, 3, -10}) * glm::rotate(glm::mat4(1.0f), 0.5f, {0, 1, 0}),
        {8, 6, 5}}},
      {"a trunk", {engine::Shape::Cylinder, glm::translate(glm::mat4(1.0f), {0.1f, 2, -7}), {0.4f, 6, 0.4f}}},
      {"a boulder", {engine::Shape::Sphere, glm::translate(glm::mat4(1.0f), {0, 3, -7}), {2, 2, 2}}},
  };
  const glm::vec3 at(0, 1.95f, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    scene.obstacles = {c.obstacle};
    FollowCameraRig rig;
    const FollowShot shot = shoot(rig, 0, bus(at, 0), scene);
    const glm::vec3 to = shot.eye - at;
    // The ray reaches 100 m, well past the eye, so it still finds the obstacle the eye has stopped
    // in front of. The direction is normalized, which makes hit a distance in metres.
    const float hit = FollowCameraRig::firstHit(at, glm::normalize(to), 100, 0, scene.obstacles);
    // The plain eye is sqrt(13 * 13 + 3.4 * 3.4), about 13.44 m, from the bus, so a nearer hit
    // means the obstacle really cuts the view.
    EXPECT_LT(hit, 13.5f) << "the plain view lies behind it";
    EXPECT_LE(glm::length(to), hit - FollowCameraRig::kWallGap + 1e-3f) << "the eye is in front of it";
    EXPECT_GT(glm::length(to), 2.0f);
    // Gone (a frame later): it goes back out softly, not in one jump.
    const float near = glm::length(to);
    // Leaving out the scene takes the obstacle away while the rig keeps its pulled-in state.
    const float next = glm::length(shoot(rig, 1 / 60.0, bus(at, 0)).eye - at);
    EXPECT_GT(next, near);
    EXPECT_LT(next, near + 1.0f);
    float later = next;
    for (int frame = 2; frame <= 120; ++frame)
      later = glm::length(shoot(rig, frame / 60.0, bus(at, 0)).eye - at);
    EXPECT_NEAR(later, glm::length(placeOf(kChase, at, 0) - at), 0.5f);
  }
}

TEST(WindowFollowCameraTest, StartsAtItsPlaceWhenAViewOrACameraTakesOver) {
  struct Case {
    const char* name;
    int index;
    const void* camera;
    double time;
    glm::vec3 at;
  };
  // Only its address matters, as a camera that isn't &kChase.
  static const int other = 0;
  const glm::vec3 here(0, 1.95f, 0);
  // One frame after the last update at 0.2 s, so in the cases that use it the time step alone
  // gives no cause to start over.
  const double next = 0.2 + 1 / 60.0;
  const Case cases[] = {
      {"another view of the same camera", 1, &kChase, next, here},
      {"another camera", 0, &other, next, here},
      {"after a long stall", 0, &kChase, 0.7, here},
      {"the bus put at another level's start", 0, &kChase, next, {300, 1.95f, -40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FollowCameraRig rig;
    // Swinging round after a turn of 57 degrees: well off its place.
    shoot(rig, 0, bus(here, 0));
    shoot(rig, 0.2, bus(here, 1.0f));
    const FollowShot shot = shoot(rig, c.time, bus(c.at, 1.0f), {}, kChase, c.index, c.camera);
    const glm::vec3 place = placeOf(kChase, c.at, 1.0f);
    EXPECT_LT(glm::length(shot.eye - place), 1e-3f);
  }
  // The counterpart of the cases above: with view, camera, place and timing all carrying on, the
  // rig must not jump. It also shows that the 0.2 s step before it doesn't count as a stall, while
  // the half second from 0.2 to 0.7 does.
  FollowCameraRig rig;
  shoot(rig, 0, bus(here, 0));
  shoot(rig, 0.2, bus(here, 1.0f));
  EXPECT_GT(glm::length(shoot(rig, next, bus(here, 1.0f)).eye - placeOf(kChase, here, 1.0f)), 0.5f)
      << "the same camera, a frame on: still on its way";
}

TEST(WindowFollowCameraTest, TheCabSwaysALittleBehindTheBody) {
  const glm::vec3 at(0, 1.95f, 0);
  const float roll = 8 * kPi / 180;
  {
    SCOPED_TRACE("the body rolls onto its right side");
    FollowCameraRig rig;
    const FollowShot level = rig.update(&kCab, 2, 0, 0, kCab, bus(at, 0), {}, {});
    EXPECT_NEAR(level.up.x, 0, 1e-5f);
    EXPECT_LT(glm::length(level.eye - placeOf(kCab, at, 0)), 1e-4f) << "a cab starts where its view says";
    const FollowShot first = rig.update(&kCab, 2, 0, 1 / 60.0, kCab, bus(at, 0, roll), {}, {});
    FollowShot shot = first;
    for (int frame = 2; frame <= 90; ++frame)
      shot = rig.update(&kCab, 2, 0, frame / 60.0, kCab, bus(at, 0, roll), {}, {});
    // The sideways part of a unit up vector is the sine of the tilt, so asin gives the angle back.
    const float settled = std::asin(shot.up.x);
    // glm turns +y toward -x for a positive turn about +z: the body's up leans left.
    const float body = std::asin(-std::sin(roll));
    EXPECT_NEAR(settled, body * FollowCameraRig::kTiltShare, 0.01f) << "settles at its share of the tilt";
    EXPECT_LT(std::fabs(std::asin(first.up.x)), std::fabs(settled) * 0.3f) << "a frame on, it lags behind";
  }
  {
    SCOPED_TRACE("the bus brakes from 10 m/s: the head leans forward, then back as it stops");
    FollowCameraRig rig;
    rig.update(&kCab, 2, 0, 0, kCab, bus(at, 0, 0, {0, 0, 10}), {}, {});
    float most = 0;
    FollowShot shot;
    for (int frame = 1; frame <= 60; ++frame) {
      // Comes to 10 - 10 * frame / 60: 5 m/s at frame 30 and zero at frame 60. The bus's position
      // stays put and only its velocity changes, so any shift of the eye is the lean itself.
      const float speed = std::max(0.0f, 10 - 5.0f * static_cast<float>(frame) / 60 * 2);
      shot = rig.update(&kCab, 2, 0, frame / 60.0, kCab, bus(at, 0, 0, {0, 0, speed}), {}, {});
      // The bus heads along +z, so a forward lean shows as a larger z than the view's own place.
      most = std::max(most, shot.eye.z - placeOf(kCab, at, 0).z);
    }
    EXPECT_GT(most, 0.05f);
    EXPECT_LE(most, FollowCameraRig::kMostLean + 1e-4f);
    // The velocity is now zero by default and stays so, giving the head 1.5 seconds to come back.
    for (int frame = 61; frame <= 150; ++frame)
      shot = rig.update(&kCab, 2, 0, frame / 60.0, kCab, bus(at, 0), {}, {});
    EXPECT_NEAR(shot.eye.z, placeOf(kCab, at, 0).z, 0.01f);
  }
}

}  // namespace
}  // namespace window
