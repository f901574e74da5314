// The moments at which the engine calls components, and the object tree they live in.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/EngineProbe.h"

namespace engine::testing {
namespace {

using Lines = std::vector<std::string>;

// Runs a small scene of probe components and compares what they wrote into the journal, as lines
// of label and moment, with the exact order expected. Engine calls such as setActive, destroy and
// frames cause the moments, and take() hands over the lines and empties the journal, so that a
// test looks at one step at a time. Six probes exist at load: A, A1, B, B1, T and T2, the B pair
// under an inactive object. The tests tie creation to the first activation, start to the next
// frame, and deactivation to the call that causes it.
class LifecycleTest : public ::testing::Test {
 protected:
  // A with its child A1; B inactive with its child B1; T receives triggers with two probes.
  ProbeWorld world{
      {{"One", sceneOf({probeObject("A", R"("children": [)" + probeObject("A1") + "]"),
                        probeObject("B", R"("active": false, "children": [)" + probeObject("B1") + "]"),
                        R"({"name": "T", "trigger": {"size": [2, 2, 2]}, "components": [
                                           {"class": "Probe", "fields": {"label": "T"}},
                                           {"class": "Probe", "fields": {"label": "T2"}}]})"})}}};
  // Copies the lines before clearing. Tests also call it and drop the result, to discard what
  // earlier steps wrote.
  Lines take() {
    Lines out = world.journal().lines();
    world.journal().clear();
    return out;
  }
};

TEST_F(LifecycleTest, CreatedAndActivatedAtLoadStartedOnceBeforeTheFirstFrame) {
  world.engine().start();
  // Parents come before children, and an object's components follow their order in the data. B and
  // B1 are missing because B is inactive.
  EXPECT_EQ(take(), (Lines{"A.create", "A.activate", "A1.create", "A1.activate", "T.create", "T.activate",
                           "T2.create", "T2.activate"}));
  world.frames(1);
  // All starts come before the first frame call, so in its first frame a component loaded active
  // can count on the others having started.
  EXPECT_EQ(take(), (Lines{"A.start", "A1.start", "T.start", "T2.start", "A.frame", "A1.frame", "T.frame",
                           "T2.frame"}));
  world.frames(1);
  EXPECT_EQ(take(), (Lines{"A.frame", "A1.frame", "T.frame", "T2.frame"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedWhenFirstActivatedAndStartsNextFrame) {
  world.boot();
  world.frames(3);
  EXPECT_TRUE(world.journal().of("B").empty());
  EXPECT_TRUE(world.journal().of("B1").empty());

  world.object("B").setActive(true);
  // Creation happens inside setActive, with no frame in between.
  EXPECT_EQ(world.journal().linesOf({"B", "B1"}),
            (Lines{"B.create", "B.activate", "B1.create", "B1.activate"}));
  world.journal().clear();
  world.frames(1);
  EXPECT_EQ(world.journal().linesOf({"B", "B1"}), (Lines{"B.start", "B1.start", "B.frame", "B1.frame"}));
}

TEST_F(LifecycleTest, ActivatedDuringAFrameGetsItsFirstFrameInTheNext) {
  world.boot();
  // If the count stands at 5, the first frame run below is 6: B is created in 6 and has its start
  // and its first frame in 7.
  const std::int64_t activatedIn = world.frameCount() + 1;
  // The hook runs in both frames; the second call finds B already active and adds no further
  // create.
  world.probe("A").eachFrame = [this](Probe&) { world.object("B").setActive(true); };
  world.frames(2);
  EXPECT_EQ(world.journal().framesOf("B", "create"), (std::vector<std::int64_t>{activatedIn}));
  EXPECT_EQ(world.journal().framesOf("B", "start"), (std::vector<std::int64_t>{activatedIn + 1}));
  EXPECT_EQ(world.journal().framesOf("B", "frame"), (std::vector<std::int64_t>{activatedIn + 1}));
}

TEST_F(LifecycleTest, DeactivatedObjectsGetNoFramesAndComeBackWithoutAnotherCreateOrStart) {
  world.boot();
  take();
  world.object("A").setActive(false);
  EXPECT_EQ(take(), (Lines{"A.deactivate", "A1.deactivate"}));
  world.frames(2);
  EXPECT_TRUE(world.journal().of("A").empty());
  EXPECT_TRUE(world.journal().of("A1").empty());
  world.object("A").setActive(true);
  world.frames(1);
  // No create and no start: the components are the same ones as before, and they are back in the
  // very next frame.
  EXPECT_EQ(world.journal().of("A"), (Lines{"activate", "frame"}));
  EXPECT_EQ(world.journal().of("A1"), (Lines{"activate", "frame"}));
}

TEST_F(LifecycleTest, ChildKeepsItsOwnFlagWhileItsParentIsOff) {
  world.boot();
  SceneObject& a = world.object("A");
  SceneObject& a1 = world.object("A/A1");
  a1.setActive(false);
  a.setActive(false);
  a1.setActive(true);  // its own flag only: the parent is still off
  EXPECT_TRUE(a1.activeSelf());
  EXPECT_FALSE(a1.activeInHierarchy());
  take();
  world.frames(1);
  EXPECT_TRUE(world.journal().of("A1").empty());
  a.setActive(true);
  EXPECT_TRUE(a1.activeInHierarchy());
  // The activation held back while the parent was off is given now, once.
  EXPECT_EQ(world.journal().of("A1"), (Lines{"activate"}));
}

TEST_F(LifecycleTest, NthChildCountsTheObjectsChildrenInSceneOrder) {
  world.boot();
  SceneObject& root = world.engine().scenes().sceneRoot();
  // B counts although it is inactive; A1 and B1 do not, being children of children.
  ASSERT_EQ(root.childCount(), 3u);
  EXPECT_EQ(root.child(0), &world.object("A"));
  EXPECT_EQ(root.child(2), &world.object("T"));
  // An index past the last child gives null, not an error.
  EXPECT_EQ(root.child(3), nullptr);
  EXPECT_EQ(world.object("B").child(0), &world.object("B/B1"));
  EXPECT_EQ(world.object("B/B1").parent(), &world.object("B"));
}

TEST_F(LifecycleTest, DestroyedObjectGoesAtTheEndOfTheFrameAndItsSubtreeHearsNoMore) {
  world.boot();
  take();
  SceneObject& root = world.engine().scenes().sceneRoot();
  world.engine().destroy(world.object("A"));
  // Both hear it inside destroy(), parent first, and lookups miss the subtree at once, before a
  // frame has run.
  EXPECT_EQ(take(), (Lines{"A.deactivate", "A1.deactivate"}));
  EXPECT_EQ(world.engine().scenes().findObject("A/A1"), nullptr);
  // Six probes less A and A1; the inactive B and B1 still count.
  EXPECT_EQ(world.engine().components("Probe").size(), 4u);
  world.frames(1);
  EXPECT_EQ(root.childCount(), 2u);
  EXPECT_EQ(root.child(0), &world.object("B"));
  world.engine().reportAppPause(true);
  EXPECT_TRUE(world.journal().of("A").empty());
}

TEST_F(LifecycleTest, ObjectDestroyedDuringTheFramePassGetsNoFrameThere) {
  world.boot();
  take();
  SceneObject& t = world.object("T");
  // A comes before T in the pass, so T's frame is still due when T is destroyed. The flag lets
  // just the first call destroy it, since the reference dangles once the object is freed at the
  // frame's end.
  world.probe("A").eachFrame = [&t, done = false](Probe& p) mutable {
    if (!std::exchange(done, true)) p.engine().destroy(t);
  };
  world.frames(2);
  EXPECT_EQ(world.journal().of("T"), (Lines{"deactivate"}));
  EXPECT_EQ(world.journal().of("T2"), (Lines{"deactivate"}));
}

TEST_F(LifecycleTest, AppBackgroundAndReturnReachActiveComponents) {
  world.boot();
  take();
  world.engine().reportAppPause(true);
  world.engine().reportAppPause(false);
  // B and B1 hear neither moment, being inactive.
  EXPECT_EQ(take(), (Lines{"A.background", "A1.background", "T.background", "T2.background", "A.return",
                           "A1.return", "T.return", "T2.return"}));
}

TEST_F(LifecycleTest, TriggerReportsReachEveryComponentOfTheReceivingObjectOnly) {
  world.boot();
  take();
  for (TriggerPhase phase : {TriggerPhase::Enter, TriggerPhase::Stay, TriggerPhase::Exit}) {
    world.engine().reportTrigger(world.object("T"), phase, TriggerContact{&world.object("A"), "Player"});
  }
  // A is just the contact named in the report and hears nothing. Both probes of T hear one phase
  // before the next is reported.
  EXPECT_EQ(take(), (Lines{"T.trigger-enter:Player", "T2.trigger-enter:Player", "T.trigger-stay:Player",
                           "T2.trigger-stay:Player", "T.trigger-exit:Player", "T2.trigger-exit:Player"}));
  world.object("T").setActive(false);
  // The deactivation lines are dropped here, so that an empty journal below means the inactive
  // receiver was not called.
  take();
  world.engine().reportTrigger(world.object("T"), TriggerPhase::Enter, TriggerContact{nullptr, "Player"});
  EXPECT_TRUE(take().empty());
}

// Parts added to a live scene take part in the lifecycle like those the scene data made.
struct AddCase {
  const char* name;
  // Takes over the component and puts it into the running world in one of the ways under test.
  std::function<void(ProbeWorld&, std::unique_ptr<Component>)> add;
};
// GoogleTest finds this by the argument's type and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const AddCase& c, std::ostream* os) {
  *os << c.name;
}

class LifecycleAddTest : public LifecycleTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(LifecycleAddTest, AddedToAnActiveObjectIsCreatedAtOnceAndStartsNextFrame) {
  world.boot();
  take();
  auto component = world.registry().create(*world.registry().find("Probe"));
  // The label goes in before the component is added, because its create line is written during the
  // add.
  static_cast<Probe&>(*component).label = "N";
  GetParam().add(world, std::move(component));
  EXPECT_EQ(take(), (Lines{"N.create", "N.activate"}));
  world.frames(1);
  EXPECT_EQ(world.journal().of("N"), (Lines{"start", "frame"}));
  // Six from the scene data plus N.
  EXPECT_EQ(world.engine().components("Probe").size(), 7u);
}

INSTANTIATE_TEST_SUITE_P(Ways, LifecycleAddTest,
                         ::testing::Values(AddCase{"NewChildObject",
                                                   [](ProbeWorld& w, std::unique_ptr<Component> c) {
                                                     // The component goes on while the object is still
                                                     // outside the scene, so it is addChild that brings
                                                     // its create and activate.
                                                     auto o = std::make_unique<SceneObject>(w.engine(), "N");
                                                     o->addComponent(std::move(c));
                                                     w.object("A").addChild(std::move(o));
                                                   }},
                                           AddCase{"ComponentOnAnObjectOfTheScene",
                                                   [](ProbeWorld& w, std::unique_ptr<Component> c) {
                                                     // A1 now has two probes; the journal tells them
                                                     // apart by label, not by object.
                                                     w.object("A/A1").addComponent(std::move(c));
                                                   }}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(LifecycleTest, ComponentAddedToAnInactiveObjectWaitsForItsActivation) {
  world.boot();
  auto component = world.registry().create(*world.registry().find("Probe"));
  static_cast<Probe&>(*component).label = "N";
  world.object("B").addComponent(std::move(component));
  // These frames pass over a component that is attached but not created: joining an object is not
  // enough, it takes the activation below.
  world.frames(2);
  EXPECT_TRUE(world.journal().of("N").empty());
  world.object("B").setActive(true);
  world.frames(1);
  EXPECT_EQ(world.journal().of("N"), (Lines{"create", "activate", "start", "frame"}));
}

}  // namespace
}  // namespace engine::testing
