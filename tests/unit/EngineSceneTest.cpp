// Scene loads (immediate and in the background), objects kept across them, and searches.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/unit/EngineProbe.h"

namespace engine::testing {
namespace {

using Lines = std::vector<std::string>;
using Frames = std::vector<std::int64_t>;

// Boots a fresh world for every test, so each one starts with Zero running, scene index 0 active
// and a journal of its own. The scenes are numbered in list order, Zero 0, One 1, Two 2 and Bad 3,
// and the tests use both these indexes and the names. Most tests ask for a load, run frames so
// that it takes effect, then read the journal or search for objects.
class SceneTest : public ::testing::Test {
 protected:
  // The boot itself plays one frame, so the first frames(1) of a test runs frame 2. Expected frame
  // counts have to include that one.
  void SetUp() override { world.boot(); }
  int active() { return world.engine().scenes().activeSceneIndex(); }

  // Zero: A; K kept; Managers holding Ads, kept on its own; Off, inactive. One: C. Two: D.
  ProbeWorld world{{{"Zero", sceneOf({probeObject("A"), probeObject("K", "", R"("keep": true)"),
                                      R"({"name": "Managers", "children": [)" +
                                          probeObject("Ads", "", R"("keep": true)") + "]}",
                                      probeObject("Off", R"("active": false)")})},
                    {"One", sceneOf({probeObject("C")})},
                    {"Two", sceneOf({probeObject("D")})},
                    {"Bad", R"({"objects": [{"name": "X", "components": [{"class": "Missing"}]}]})"}}};
};

// One way of asking for the scene at index 1; load passes on whether the request was taken.
struct LoadCase {
  const char* name;
  std::function<bool(SceneManager&)> load;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.name;
}

class SceneLoadTest : public SceneTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SceneLoadTest, ImmediateLoadReplacesTheSceneBeforeTheNextFrame) {
  // The number of the frame about to run. It is 2 here, the frame in which the callback below asks
  // for the load.
  const std::int64_t asked = world.frameCount() + 1;
  // The load is asked for from inside A's own frame, so the test also shows that A isn't torn down
  // while its code is still running.
  world.probe("A").eachFrame = [](Probe& p) {
    if (p.engine().clock().frameCount() == 2) {
      EXPECT_TRUE(GetParam().load(p.engine().scenes()));
    }
  };
  world.frames(1);
  EXPECT_EQ(active(), 1);
  // A goes and C is created within the frame that asked, not in the one after it.
  EXPECT_EQ(world.journal().framesOf("A", "deactivate"), Frames{asked});
  EXPECT_EQ(world.journal().framesOf("C", "create"), Frames{asked});
  // The new objects are created at the end of the asking frame but get start and their first frame
  // only in the next one, hence the second run before C's full journal is compared.
  world.frames(1);
  // A still had its turn in the asking frame and got none later.
  EXPECT_EQ(world.journal().framesOf("A", "frame").back(), asked);
  EXPECT_EQ(world.journal().of("C"), (Lines{"create", "activate", "start", "frame"}));
  EXPECT_EQ(world.engine().scenes().findObject("A"), nullptr);
}

// Index 1 and the name "One" mean the same scene, so both overloads must give the same journal.
// The last argument turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(Ways, SceneLoadTest,
                         ::testing::Values(LoadCase{"ByIndex", [](SceneManager& s) { return s.load(1); }},
                                           LoadCase{"ByName", [](SceneManager& s) { return s.load("One"); }}),
                         [](const auto& param) { return std::string(param.param.name); });

// Both requests come before any frame runs. The second replaces the first, so One is never built
// and C doesn't even get a create entry.
TEST_F(SceneTest, LastImmediateLoadOfAFrameWins) {
  world.engine().scenes().load(1);
  world.engine().scenes().load("Two");
  world.frames(1);
  EXPECT_EQ(active(), 2);
  EXPECT_TRUE(world.journal().of("C").empty());
}

TEST_F(SceneTest, BackgroundLoadWithActivationHeldWaitsAtNinetyPercentUntilReleased) {
  auto load = world.engine().scenes().loadAsync("One");
  ASSERT_NE(load, nullptr);
  // This must be set before a frame runs: a background load left free is finished after a single
  // frame, as the next test shows.
  load->allowSceneActivation = false;
  EXPECT_FALSE(load->isDone());
  // Far more frames than a free load needs, so the wait is due to the hold and not to slow
  // loading.
  world.frames(20);
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  EXPECT_FALSE(load->isDone());
  EXPECT_EQ(active(), 0);
  // A held load still counts as a pending change although the old scene plays on.
  EXPECT_TRUE(world.engine().scenes().changePending());
  EXPECT_TRUE(world.journal().of("C").empty());

  // Release alone changes nothing at once; the swap comes with the next frame, and the handle
  // still reports its result afterwards.
  load->allowSceneActivation = true;
  world.frames(1);
  EXPECT_TRUE(load->isDone());
  EXPECT_FLOAT_EQ(load->progress(), 1.0f);
  EXPECT_EQ(active(), 1);
  EXPECT_FALSE(world.engine().scenes().changePending());
  world.frames(1);
  EXPECT_EQ(world.journal().of("C"), (Lines{"create", "activate", "start", "frame"}));
}

TEST_F(SceneTest, BackgroundLoadLeftFreeReplacesTheSceneAtTheEndOfThatFrame) {
  auto load = world.engine().scenes().loadAsync(2);
  ASSERT_NE(load, nullptr);
  world.frames(1);
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(active(), 2);
}

// A request for a scene that isn't in the list. Immediate loads answer with false and background
// loads with null, and ask turns both into one bool.
struct UnknownCase {
  const char* name;
  std::function<bool(SceneManager&)> ask;  // true when the request was taken
  const char* named;                       // what the error line names
};
void PrintTo(const UnknownCase& c, std::ostream* os) {
  *os << c.name;
}

class SceneUnknownTest : public SceneTest, public ::testing::WithParamInterface<UnknownCase> {};

TEST_P(SceneUnknownTest, UnknownSceneWritesAnErrorLineAndLoadsNothing) {
  // The refusal and its error line come at once, before any frame has run.
  EXPECT_FALSE(GetParam().ask(world.engine().scenes()));
  const Lines errors = world.errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(GetParam().named), std::string::npos) << errors[0];
  EXPECT_FALSE(world.engine().scenes().changePending());
  // Two more frames prove that nothing was queued: A is still there and its last entry is an
  // ordinary frame.
  world.frames(2);
  EXPECT_EQ(active(), 0);
  EXPECT_FALSE(world.journal().of("A").empty());
  EXPECT_EQ(world.journal().of("A").back(), "frame");
  // A refused request leaves the engine running, unlike a scene that is found but can't be built.
  EXPECT_FALSE(world.engine().failed());
}

// With four scenes the valid indexes are 0 to 3, so 4 is the first one past the end. "one" is
// refused because names are matched with their case. Names are expected in quotes in the error
// line, indexes as bare digits.
INSTANTIATE_TEST_SUITE_P(
    Requests, SceneUnknownTest,
    ::testing::Values(
        UnknownCase{"NegativeIndex", [](SceneManager& s) { return s.load(-1); }, "-1"},
        UnknownCase{"IndexPastTheList", [](SceneManager& s) { return s.load(4); }, "4"},
        UnknownCase{"Name", [](SceneManager& s) { return s.load("Nope"); }, "\"Nope\""},
        UnknownCase{"NameDiffersInCase", [](SceneManager& s) { return s.load("one"); }, "\"one\""},
        UnknownCase{"BackgroundIndex", [](SceneManager& s) { return s.loadAsync(9) != nullptr; }, "9"},
        UnknownCase{"BackgroundName", [](SceneManager& s) { return s.loadAsync("Nope") != nullptr; },
                    "\"Nope\""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SceneTest, SceneRefusedDuringPlayLeavesTheCurrentSceneWithOneErrorNamingTheFile) {
  // The request is taken because Bad is in the list; its contents are refused only when the scene
  // is to be built. Booting with Bad in the list wrote no error, so the single line counted below
  // comes from this load.
  ASSERT_TRUE(world.engine().scenes().load("Bad"));
  world.frames(1);
  const Lines errors = world.errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Bad.json"), std::string::npos) << errors[0];
  // The error gives the place as a path into the JSON: first object, first component, its class.
  EXPECT_NE(errors[0].find("/objects/0/components/0/class"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("\"Missing\""), std::string::npos) << errors[0];
  EXPECT_TRUE(world.engine().failed());
  // The scene is refused before the old one is given up, so Zero stays active and A can still be
  // found.
  EXPECT_EQ(active(), 0);
  EXPECT_NE(world.engine().scenes().findObject("A"), nullptr);
}

// Checking every scene file at boot reads them all; only loading a scene may set what its data says.
TEST(SceneCheckTest, CheckingTheScenesSetsNoClassWideField) {
  // Uses no fixture because checkScenes has to run before boot here.
  ProbeWorld world{
      {{"One", sceneOf({probeObject("A")})}, {"Two", R"({"objects": [{"name": "X", "components": [
                                  {"class": "Probe", "fields": {"shared": 5, "anchor": "X"}}]}]})"}}};
  world.engine().checkScenes();
  EXPECT_EQ(Probe::shared, 0);
  EXPECT_EQ(Probe::anchor, nullptr);
  // Boot builds only One, whose data doesn't set these fields, so they must still be untouched.
  world.boot();
  EXPECT_EQ(Probe::shared, 0);
  EXPECT_EQ(Probe::anchor, nullptr);
  world.engine().scenes().load("Two");
  world.frames(1);
  EXPECT_EQ(Probe::shared, 5);
  // The text "X" in the anchor field is resolved to the object of that name in the scene being
  // built.
  EXPECT_EQ(Probe::anchor, &world.object("X"));
}

TEST_F(SceneTest, KeptObjectsSurviveEverySceneChangeAndAreFoundByPath) {
  SceneObject* kept = &world.object("K");
  // In Zero this object hangs below Managers, so the first search needs the whole path.
  SceneObject* ads = &world.object("Managers/Ads");
  for (const char* next : {"One", "Two"}) {
    world.engine().scenes().load(next);
    world.frames(1);
    // Comparing addresses shows that it is the same object and not a new one of the same name.
    EXPECT_EQ(world.engine().scenes().findObject("K"), kept) << next;
    // Kept on its own, it stands at the top of the kept objects now.
    EXPECT_EQ(world.engine().scenes().findObject("Ads"), ads) << next;
    EXPECT_TRUE(kept->activeInHierarchy()) << next;
  }
  // Three frames: one at boot and one for each of the two loads. A single create and start show
  // that K was never set up again.
  EXPECT_EQ(world.journal().of("K"), (Lines{"create", "activate", "start", "frame", "frame", "frame"}));
  EXPECT_EQ(world.journal().framesOf("Ads", "frame").size(), 3u);
  // K and Ads, which were kept, and D from Two; C left together with One.
  EXPECT_EQ(world.engine().components("Probe").size(), 3u);
}

TEST_F(SceneTest, SearchForAComponentOfAClass) {
  Engine& engine = world.engine();
  EXPECT_EQ(engine.findComponent<Probe>(), &world.probe("A"));
  EXPECT_EQ(engine.findComponent<Other>(), nullptr);
  std::vector<std::string> labels;
  // The list follows the order of the scene file and includes the inactive Off. The cast relies on
  // having asked for class Probe.
  for (Component* c : engine.components("Probe")) labels.push_back(static_cast<Probe*>(c)->label);
  EXPECT_EQ(labels, (Lines{"A", "K", "Ads", "Off"}));

  // The search skips inactive and destroyed ones; the list skips destroyed ones only.
  world.object("A").setActive(false);
  EXPECT_EQ(engine.findComponent<Probe>(), &world.probe("K"));
  engine.destroy(world.object("K"));
  // Destroying K takes effect on searches at once, with no frame in between; A, Ads and Off remain
  // in the list.
  EXPECT_EQ(engine.findComponent<Probe>(), &world.probe("Managers/Ads"));
  EXPECT_EQ(engine.components("Probe").size(), 3u);

  engine.scenes().load("One");
  world.frames(1);
  labels.clear();
  for (Component* c : engine.components("Probe")) labels.push_back(static_cast<Probe*>(c)->label);
  // Kept objects come before those of the new scene.
  EXPECT_EQ(labels, (Lines{"Ads", "C"}));
  EXPECT_EQ(engine.findComponent<Probe>(), &world.probe("Ads"));
}

// A scene built again comes from its file as it is now: the parsed text is kept between loads, but a
// rewritten file (here of the very same length) is read afresh, and a file that turned bad is refused.
TEST_F(SceneTest, ASceneLoadedAgainReadsItsFileAsItIsNow) {
  Engine& engine = world.engine();
  // Each load needs a frame to take effect. Loading One while it is already active builds it
  // again.
  auto loadOne = [&] {
    engine.scenes().load("One");
    world.frames(1);
  };
  loadOne();
  ASSERT_NE(engine.scenes().findObject("C"), nullptr);
  world.writeScene("One", sceneOf({probeObject("E")}));
  loadOne();
  EXPECT_EQ(engine.scenes().findObject("C"), nullptr);
  EXPECT_NE(engine.scenes().findObject("E"), nullptr);

  // A key the scene format doesn't know is enough to refuse the file.
  world.writeScene("One", R"({"objects": [{"name": "E", "colour": 1}]})");
  loadOne();
  EXPECT_TRUE(engine.failed());
  // Stops the test here if there is no error, since back() on an empty vector is undefined.
  ASSERT_FALSE(world.errors().empty());
  EXPECT_NE(world.errors().back().find("One.json"), std::string::npos) << world.errors().back();
  EXPECT_NE(world.errors().back().find("colour"), std::string::npos) << world.errors().back();
}

}  // namespace
}  // namespace engine::testing
