// Cameras as scene data: bad camera and visual data is refused with the file, the place and the
// reason; a cut-scene's path is eased between its keys and starts when its object is activated; the
// bus's follow camera in the real route scene has a pose of its own for each view.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "engine/Camera.h"
#include "engine/SceneDataError.h"
#include "engine/SceneLoader.h"
#include "engine/SceneObject.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "tests/unit/EngineProbe.h"

namespace engine::testing {
namespace {

// One faulty object and the refusal expected for it. The members are bare pointers, so the text
// behind them must live until the tests have run.
struct CameraRefusal {
  const char* name;
  const char* object;  // one object's keys besides its name
  const char* where;
  const char* reason;
};
// GoogleTest finds this by argument-dependent lookup and prints a failing case by its name instead
// of as raw bytes.
void PrintTo(const CameraRefusal& c, std::ostream* os) {
  *os << c.name;
}

class CameraRefusalTest : public ::testing::TestWithParam<CameraRefusal> {
 protected:
  ProbeWorld world{{}};
};

TEST_P(CameraRefusalTest, RefusesWithFilePlaceAndReason) {
  const CameraRefusal& c = GetParam();
  // "Bus" with a car controller of three views, a material "Flag", and the object under test as "C".
  world.writeScene("Case", std::string(R"({"materials": [{"name": "Flag"}], "objects": [
      {"name": "Bus", "vehicle": {"cameraViews": 3}}, {"name": "C", )") +
                               c.object + "}]}");
  const std::string file = world.sceneFile("Case").string();
  SceneObject scratch(world.engine(), "");
  try {
    // The loader is called directly, without a scene change, so its exception reaches this test
    // and its parts can be compared one by one.
    SceneLoader(world.engine()).build(file, scratch, false);
    FAIL() << "accepted";
  } catch (const SceneDataError& e) {
    EXPECT_EQ(e.file(), file);
    // The bus is object 0 and the object under test object 1, hence the "/objects/1" in the cases.
    // The place must match whole; the reason need only contain the expected words, so the rest of
    // the message may be reworded.
    EXPECT_EQ(e.where(), c.where);
    EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
  }
}

// As many views as the bus's vehicle declares, so a case that uses them is refused for its target
// and not for the number of views.
constexpr const char* kThreeViews =
    R"([{"offset": [0, 3, -10], "lookAt": [0, 0, 5]}, {"offset": [0, 9, -18], "lookAt": [0, 0, 5]},
        {"offset": [0, 30, 0], "lookAt": [0, 0, 1]}])";

// This string and the two after it are named objects because the cases keep only their c_str():
// the buffer of a temporary would be gone before the tests run.
const std::string kFollowNoTarget =
    std::string(R"("camera": {"kind": "follow", "views": )") + kThreeViews + "}";
// The test's scene holds only "Bus" and "C", so "Car" names nothing in it.
const std::string kFollowGone =
    std::string(R"("camera": {"kind": "follow", "target": "Car", "views": )") + kThreeViews + "}";
// "C" is the name the test gives to the object that carries this camera.
const std::string kFollowSelf =
    std::string(R"("camera": {"kind": "follow", "target": "C", "views": )") + kThreeViews + "}";

// A missing key is reported in one of two ways: at the place where it belongs (NoKind at
// camera/kind, KeyWithoutTime at path/0/time) or at the camera that lacks it (FollowWithoutTarget,
// FollowWithoutViews, PathWithoutKeys). An empty views list is refused at the list itself,
// although it also has fewer views than the bus.
INSTANTIATE_TEST_SUITE_P(
    Faults, CameraRefusalTest,
    ::testing::Values(
        CameraRefusal{"NoKind", R"("camera": {"priority": 2})", "/objects/1/camera/kind", "needs a kind"},
        CameraRefusal{"UnknownKind", R"("camera": {"kind": "orbit"})", "/objects/1/camera/kind",
                      "expected fixed, follow or path, found \"orbit\""},
        CameraRefusal{"UnknownKey", R"("camera": {"kind": "fixed", "zoom": 2})", "/objects/1/camera/zoom",
                      "unknown key"},
        CameraRefusal{"NarrowFieldOfView", R"("camera": {"kind": "fixed", "fieldOfView": 5})",
                      "/objects/1/camera/fieldOfView", "10 to 120"},
        CameraRefusal{"FixedWithViews", R"("camera": {"kind": "fixed", "views": []})",
                      "/objects/1/camera/views", "only a follow camera"},
        CameraRefusal{"FollowWithoutTarget", kFollowNoTarget.c_str(), "/objects/1/camera", "needs a target"},
        CameraRefusal{"FollowWithoutViews", R"("camera": {"kind": "follow", "target": "Bus"})",
                      "/objects/1/camera", "needs its views"},
        CameraRefusal{"FollowNoViews", R"("camera": {"kind": "follow", "target": "Bus", "views": []})",
                      "/objects/1/camera/views", "at least one view"},
        CameraRefusal{"FollowTargetGone", kFollowGone.c_str(), "/objects/1/camera/target",
                      "no object \"Car\""},
        CameraRefusal{"FollowsItself", kFollowSelf.c_str(), "/objects/1/camera/target",
                      "cannot follow itself"},
        CameraRefusal{"FewerViewsThanTheCarHas",
                      R"("camera": {"kind": "follow", "target": "Bus", "views": [{"offset": [0, 3, -9]}]})",
                      "/objects/1/camera/target", "has 3 camera views, the camera 1"},
        CameraRefusal{
            "ViewLooksAtItsEye",
            R"("camera": {"kind": "follow", "target": "Bus", "views": [{"offset": [1, 2, 3], "lookAt": [1, 2, 3]}]})",
            "/objects/1/camera/views/0/lookAt", "away from its eye"},
        CameraRefusal{"PathWithoutKeys", R"("camera": {"kind": "path"})", "/objects/1/camera",
                      "needs its path"},
        CameraRefusal{"PathEmpty", R"("camera": {"kind": "path", "path": []})", "/objects/1/camera/path",
                      "at least one key"},
        CameraRefusal{"KeyWithoutTime", R"("camera": {"kind": "path", "path": [{"position": [0, 1, 0]}]})",
                      "/objects/1/camera/path/0/time", "needs its time"},
        CameraRefusal{"KeyBeforeZero",
                      R"("camera": {"kind": "path", "path": [{"time": -1, "position": [0, 1, 0]}]})",
                      "/objects/1/camera/path/0/time", "is from 0 to 3600 s"},
        CameraRefusal{"KeysOutOfOrder",
                      R"("camera": {"kind": "path", "path": [{"time": 2, "position": [0, 1, 0]},
                                                             {"time": 2, "position": [5, 1, 0]}]})",
                      "/objects/1/camera/path/1/time", "each after the one before"},
        CameraRefusal{"VisualOfAnUndeclaredMaterial", R"("visual": {"shape": "box", "material": "Livery"})",
                      "/objects/1/visual/material", "no material \"Livery\""},
        CameraRefusal{"OnlyACylinderNarrows", R"("visual": {"shape": "box", "taper": 0.5})",
                      "/objects/1/visual/taper", "only a cylinder"},
        CameraRefusal{"TaperPastACone", R"("visual": {"shape": "cylinder", "taper": 1.5})",
                      "/objects/1/visual/taper", "is from 0 to 1 (0 is straight, 1 a cone)"},
        CameraRefusal{"UnknownWheel", R"("visual": {"shape": "cylinder", "wheel": "middle"})",
                      "/objects/1/visual/wheel", "expected none, front or back, found \"middle\""},
        CameraRefusal{"NegativeDetail", R"("visual": {"shape": "box", "detail": -1})",
                      "/objects/1/visual/detail", "is from 0 to 8"}));

// Compares axis by axis, with room for float rounding in the eased values.
bool near(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
         std::fabs(a.z - b.z) <= tolerance;
}

TEST(CameraPathTest, HoldsBeforeAndAfterItsKeysAndEasesBetweenThem) {
  // Each key is a time, an eye and a look-at point; both stretches last 2 s. The expected values
  // are those of u*u*(3 - 2u), where u is the part of the stretch that has passed. At 1.5 s u is
  // 0.25, which eases to 0.15625, so eye x is 1.5625 of 10. At 4.5 s u is 0.75, which eases to
  // 0.84375, so eye z is 8.4375 of 10.
  const std::vector<CameraKey> path = {
      {1, {0, 2, 0}, {0, 0, 10}}, {3, {10, 2, 0}, {0, 0, 20}}, {5, {10, 2, 10}, {5, 0, 20}}};
  struct At {
    float t;
    Vec3 eye, lookAt;
  };
  for (const At& at :
       {At{0, {0, 2, 0}, {0, 0, 10}},                 // before the first key: held there
        At{1, {0, 2, 0}, {0, 0, 10}},                 // on a key
        At{2, {5, 2, 0}, {0, 0, 15}},                 // half way, the same eased or not
        At{1.5f, {1.5625f, 2, 0}, {0, 0, 11.5625f}},  // a quarter of the way: eased, slower than linear
        At{3, {10, 2, 0}, {0, 0, 20}},
        At{4.5f, {10, 2, 8.4375f}, {4.21875f, 0, 20}},  // three quarters into the second stretch
        At{60, {10, 2, 10}, {5, 0, 20}}}) {             // after the last: held at it
    SCOPED_TRACE(at.t);
    const CameraPose pose = pathPose(path, at.t);
    EXPECT_TRUE(near(pose.eye, at.eye)) << pose.eye.x << " " << pose.eye.y << " " << pose.eye.z;
    // The look-at point is eased by the same fraction as the eye: at 1.5 s its z is 10 + 10 *
    // 0.15625 = 11.5625.
    EXPECT_TRUE(near(pose.lookAt, at.lookAt))
        << pose.lookAt.x << " " << pose.lookAt.y << " " << pose.lookAt.z;
  }
}

// A cut-scene plays from when it is shown, not from when the scene was loaded.
TEST(CameraPathTest, StartsWhenItsObjectBecomesActive) {
  ProbeWorld world{{{"Scene", R"({"objects": [{"name": "Cut", "active": false,
      "camera": {"kind": "path", "priority": 30, "path": [{"time": 0, "position": [0, 2, 0]}]}}]})"}}};
  world.start();
  // Puts the load and the activation well apart, so a start time taken at the load, near 0, cannot
  // pass for the right one.
  world.seconds(2.5);
  SceneObject& cut = world.object("Cut");
  ASSERT_TRUE(cut.camera);
  const double shownAt = world.engine().clock().gameTime();
  EXPECT_GT(shownAt, 2.0);
  cut.setActive(true);
  // No frame runs between the two lines: the time must be set by setActive itself, not by a later
  // update.
  EXPECT_DOUBLE_EQ(cut.camera->activatedAt, shownAt);
  // Moves the clock on, so that a start time left over from the first showing would differ from
  // the one expected below.
  world.seconds(1.0);
  cut.setActive(false);
  cut.setActive(true);
  EXPECT_DOUBLE_EQ(cut.camera->activatedAt, world.engine().clock().gameTime()) << "shown again: played again";
}

// The real route scene: the camera button goes through the bus camera's views, and each puts the eye
// somewhere else: behind, high behind, in the cab at the front, and far above.
TEST(VehicleCameraTest, EachViewOfTheBusCameraHasItsOwnPose) {
  // Declared before the host and so destroyed after it: the data folder outlasts the host that was
  // given its path.
  testworld::TestFolder folder;
  host::GameHostSettings settings = host::GameHostSettings::forGame();
  settings.assets = BUSGAME_SOURCE_DIR;
  settings.dataDir = folder.data();
  settings.logToStderr = false;
  host::GameHost host(std::move(settings), host::gameModules());
  host.start();
  host.engine().scenes().load("HolderBus");
  host.runFrame();
  host.runFrame();
  SceneObject* bus = host.engine().scenes().findObject("Bus");
  SceneObject* camera = host.engine().scenes().findObject("VehicleCamera");
  // These pointers are followed from here on, so a missing one has to end the test here.
  ASSERT_TRUE(bus && bus->vehicle && camera && camera->camera);
  ASSERT_EQ(camera->camera->targetObject, bus);
  EXPECT_GT(camera->camera->priority, 0);
  // Distances are measured along the bus's own +z axis after its turn, so the checks hold
  // whichever way the scene has it facing.
  const Quat turn = Quat::fromEuler(bus->rotation());
  const Vec3 forward = turn.rotate({0, 0, 1});
  std::vector<CameraPose> poses;
  // The loop counts from 0 and expects the view index to keep step with it, so the bus has to
  // start at its first view.
  bus->vehicle->cameraView = 0;
  for (int i = 0; i < bus->vehicle->cameraViews; ++i) {
    // Only the camera is passed in, while changeCamera below acts on the bus: the index has to
    // come from the vehicle of the camera's target.
    const int view = followViewIndex(*camera->camera);
    EXPECT_EQ(view, i);
    poses.push_back(followPose(camera->camera->views[static_cast<std::size_t>(view)], bus->position(), turn));
    bus->vehicle->changeCamera();
  }
  // The loop presses once per view, so the last press has to wrap from the last view to the first.
  EXPECT_EQ(bus->vehicle->cameraView, 0) << "the views go round";
  // Has to stop the test on failure: poses 0 to 3 are indexed below.
  ASSERT_EQ(poses.size(), 4u);
  // Signed distance from the bus's position along its heading: a point 10 behind the bus gives
  // -10, and one straight above a level bus gives 0.
  auto along = [&](Vec3 p) {
    const Vec3 d = p - bus->position();
    return d.x * forward.x + d.y * forward.y + d.z * forward.z;
  };
  for (std::size_t a = 0; a < poses.size(); ++a) {
    SCOPED_TRACE(a);
    // Every view looks ahead of its eye along the bus.
    EXPECT_GT(along(poses[a].lookAt) - along(poses[a].eye), 0.5f);
    // Starting at a + 1 takes each pair once and never compares a view with itself; four views
    // make six pairs.
    for (std::size_t b = a + 1; b < poses.size(); ++b) {
      const Vec3 d = poses[a].eye - poses[b].eye;
      EXPECT_GT(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 2.0f) << "views " << a << " and " << b;
    }
  }
  // From here on each index is tied to a certain view, so reordering the views in the scene data
  // fails these checks even if the poses stay distinct.
  EXPECT_LT(along(poses[0].eye), -5.0f) << "chase: behind the bus";
  EXPECT_GT(poses[1].eye.y, poses[0].eye.y) << "high chase: above the chase";
  EXPECT_GT(along(poses[2].eye), 4.0f) << "cab: at the front";
  EXPECT_LT(poses[2].eye.y - bus->position().y, 2.0f) << "cab: at the driver's eyes";
  EXPECT_GT(poses[3].eye.y - bus->position().y, 20.0f) << "top: far above";
}

}  // namespace
}  // namespace engine::testing
