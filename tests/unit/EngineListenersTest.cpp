// What outside layers hear through the engine's listeners, and when, against the components' own moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/EngineListeners.h"
#include "tests/unit/EngineProbe.h"

namespace engine::testing {
namespace {

using Lines = std::vector<std::string>;

// Checks what outside layers are told through ObjectListener and FrameListener, set against the
// components' own moments. In the fixture a Recorder writes its events into the same journal as
// the probes, so one list of lines shows the order between both, while a Holder keeps the entered
// objects and reads them after each frame. The holder is registered before the boot, the recorder
// when a test calls listen(), and both are removed before they die. Objects enter and leave
// whether active or not, activation being told apart from that. Placements are written as
// position, a slash, then rotation.
std::string placeOf(const SceneObject& o) {
  std::ostringstream out;
  const Vec3 p = o.position();
  const Vec3 r = o.rotation();
  out << p.x << "," << p.y << "," << p.z << "/" << r.x << "," << r.y << "," << r.z;
  return out.str();
}

// Writes every event it hears into a journal under its label, naming objects by path (which reads
// the object and its parents, so a late event on a freed object shows under the sanitizers).
class Recorder : public ObjectListener, public FrameListener {
 public:
  // Keeps a reference to the journal, which must outlive the recorder.
  Recorder(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

  // Off by default, so that frame lines do not mix into the object events a test compares.
  bool recordFrames = false;
  // Runs once, after the first event this recorder hears is noted.
  std::function<void()> onFirstEvent;

  void objectEntered(SceneObject& o) override { note("enter:" + o.path()); }
  void objectLeaving(SceneObject& o) override { note("leave:" + o.path()); }
  void objectActivated(SceneObject& o) override { note("activate:" + o.path()); }
  void objectDeactivated(SceneObject& o) override { note("deactivate:" + o.path()); }
  void objectPlaced(SceneObject& o) override { note("place:" + o.path() + "@" + placeOf(o)); }
  void sceneActivated(int index, const std::string& name) override {
    note("scene:" + std::to_string(index) + ":" + name);
  }
  void beforeFrame(Engine&) override {
    if (recordFrames) note("before");
  }
  void afterFrame(Engine&) override {
    if (recordFrames) note("after");
  }

 private:
  void note(const std::string& what) {
    journal_.add(label_, what, 0);
    // std::exchange empties the member before the call, so an event told while the function runs
    // does not start it again.
    if (onFirstEvent) std::exchange(onFirstEvent, nullptr)();
  }

  Journal& journal_;
  std::string label_;
};

// Holds on to every object it was told entered, as a physics layer holds its bodies, and reads them
// all after each frame: an object freed without leaving, or left twice, fails here.
class Holder : public ObjectListener, public FrameListener {
 public:
  // Plain pointers that own nothing: they stay valid because the engine tells of an object's
  // leaving before it frees the object.
  std::unordered_set<SceneObject*> held;

  void objectEntered(SceneObject& o) override {
    EXPECT_TRUE(held.insert(&o).second) << o.path() << " entered twice";
  }
  void objectLeaving(SceneObject& o) override {
    EXPECT_EQ(held.erase(&o), 1u) << o.path() << " left without being held";
  }
  void afterFrame(Engine&) override {
    for (SceneObject* o : held) EXPECT_FALSE(o->name().empty());
  }
};

class ListenersTest : public ::testing::Test {
 protected:
  // A active with A1, C (inactive) and K (kept across scene changes); B inactive with K2; P placed by
  // the scene data, without components. Two: X, placed by the data.
  ProbeWorld world{
      {{"One", sceneOf({probeObject("A", R"("children": [)" + probeObject("A1") + ", " +
                                             probeObject("C", R"("active": false)") + ", " +
                                             probeObject("K", "", R"("keep": true)") + "]"),
                        probeObject("B", R"("active": false, "children": [)" + probeObject("K2") + "]"),
                        R"({"name": "P", "position": [1, 2, 3], "rotation": [0, 90, 0]})"})},
       {"Two", sceneOf({probeObject("X", R"("position": [4, 5, 6])")})}}};
  // The listeners are declared after world and so are destroyed before it, which is why TearDown
  // has to take them out of the engine.
  Recorder recorder{world.journal(), "L"};
  Holder holder;

  // The holder hears everything from before the boot on; the recorder from listen() on.
  void SetUp() override {
    // The holder implements both interfaces, so a bare addListener call would be ambiguous. The
    // casts pick the overload, and the two registrations are separate.
    world.engine().addListener(static_cast<ObjectListener&>(holder));
    world.engine().addListener(static_cast<FrameListener&>(holder));
  }
  // Tests call this after the boot to keep its events out of their lines, or before it to look at
  // them.
  void listen() {
    world.engine().addListener(static_cast<ObjectListener&>(recorder));
    world.engine().addListener(static_cast<FrameListener&>(recorder));
  }
  void TearDown() override {
    // Tests that do not call listen() end here too, so removing a listener that is not registered
    // has to do nothing.
    for (ObjectListener* l :
         {static_cast<ObjectListener*>(&recorder), static_cast<ObjectListener*>(&holder)}) {
      world.engine().removeListener(*l);
    }
    for (FrameListener* l : {static_cast<FrameListener*>(&recorder), static_cast<FrameListener*>(&holder)}) {
      world.engine().removeListener(*l);
    }
  }
  // The journal since the last call, without the components' starts and frames.
  Lines take() {
    Lines out;
    for (const std::string& line : world.journal().lines()) {
      // Matched by the end of the line: A.start and A.frame go, while L.activate:A and L.before
      // stay.
      if (!line.ends_with(".start") && !line.ends_with(".frame")) out.push_back(line);
    }
    world.journal().clear();
    return out;
  }
  // The object belongs to the caller and is in no scene until addChild takes it. Its probe has the
  // object's name as label, so both show under the same name.
  std::unique_ptr<SceneObject> probed(const std::string& name) {
    auto object = std::make_unique<SceneObject>(world.engine(), name);
    auto component = world.registry().create(*world.registry().find("Probe"));
    static_cast<Probe&>(*component).label = name;
    object->addComponent(std::move(component));
    return object;
  }
};

TEST_F(ListenersTest, BootTellsEveryObjectEnteringBeforeAnyActivationAndThenTheScene) {
  listen();
  world.engine().start();
  // Entering covers all seven objects, active or not, parent before child. C, B and K2 get no
  // activation, and P, having no component, shows just the listener's line. For one object the
  // listener hears of the activation first and the components after it.
  EXPECT_EQ(take(), (Lines{"L.enter:A", "L.enter:A/A1", "L.enter:A/C", "L.enter:A/K", "L.enter:B",
                           "L.enter:B/K2", "L.enter:P", "L.activate:A", "A.create", "A.activate",
                           "L.activate:A/A1", "A1.create", "A1.activate", "L.activate:A/K", "K.create",
                           "K.activate", "L.activate:P", "L.scene:0:One"}));
  // The data's place is there without a placement.
  EXPECT_EQ(placeOf(world.object("P")), "1,2,3/0,90,0");
}

TEST_F(ListenersTest, SceneChangeTakesTheOldSceneDownThenMovesTheKeptOnesThenBringsTheNewOneIn) {
  world.boot();
  listen();
  // Kept from under an inactive parent: it becomes active as it moves.
  world.engine().keepAcrossScenes(world.object("B/K2"));
  take();
  world.engine().scenes().load("Two");
  world.frames(1);
  // Siblings go in reverse, P before A and A/C before A/A1, though a parent is still told before
  // its children. All deactivations come before the first leaving. K has no line because it moves
  // while active. K2, once free of B, is activated and so created for the first time, and its path
  // no longer has B in it.
  EXPECT_EQ(take(), (Lines{"L.deactivate:P", "L.deactivate:A", "A.deactivate", "L.deactivate:A/A1",
                           "A1.deactivate", "L.leave:P", "L.leave:B", "L.leave:A", "L.leave:A/C",
                           "L.leave:A/A1", "L.activate:K2", "K2.create", "K2.activate", "L.enter:X",
                           "L.activate:X", "X.create", "X.activate", "L.scene:1:Two"}));
  EXPECT_EQ(placeOf(world.object("X")), "4,5,6/0,0,0");

  // Kept objects stay out of every later change too.
  world.engine().scenes().load("Two");
  world.frames(1);
  // Loading the scene that is already there replaces it: the old X leaves and a new X enters. K
  // and K2 have no lines.
  EXPECT_EQ(take(), (Lines{"L.deactivate:X", "X.deactivate", "L.leave:X", "L.enter:X", "L.activate:X",
                           "X.create", "X.activate", "L.scene:1:Two"}));
  // Seven were held after the boot; five left and X came, which makes three, and the reload swaps
  // one X for another.
  EXPECT_EQ(holder.held.size(), 3u);  // K, K2, X
}

struct DestroyCase {
  const char* name;
  std::vector<std::string> order;  // objects destroyed one after another, in the same frame
  Lines heard;
};
void PrintTo(const DestroyCase& c, std::ostream* os) {
  *os << c.name;
}

class ListenersDestroyTest : public ListenersTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(ListenersDestroyTest, EachObjectLeavesOnceAfterItsDeactivationWhileStillReadable) {
  world.boot();
  listen();
  take();
  std::vector<SceneObject*> targets;
  // All paths are looked up before the first destroy, because a destroyed subtree is no longer
  // found: in ParentThenChild, A/A1 could not be looked up after A.
  for (const std::string& path : GetParam().order) targets.push_back(&world.object(path));
  // The pointers stay usable through the loop, since no frame runs in it and destroyed objects are
  // freed at a frame's end.
  for (SceneObject* target : targets) world.engine().destroy(*target);
  EXPECT_EQ(take(), GetParam().heard);
  // Freeing them tells no one again.
  world.frames(2);
  EXPECT_EQ(take(), Lines{});
  for (const std::string& path : GetParam().order)
    EXPECT_EQ(world.engine().scenes().findObject(path), nullptr);
}

// The first three cases expect the same lines: destroying what has already left tells nothing
// more. In ChildThenParent A1 has left by itself, so destroying A adds leave lines just for A, C
// and K. C and the B pair are inactive and leave without a deactivation.
INSTANTIATE_TEST_SUITE_P(
    Orders, ListenersDestroyTest,
    ::testing::Values(DestroyCase{"Parent",
                                  {"A"},
                                  {"L.deactivate:A", "A.deactivate", "L.deactivate:A/A1", "A1.deactivate",
                                   "L.deactivate:A/K", "K.deactivate", "L.leave:A", "L.leave:A/A1",
                                   "L.leave:A/C", "L.leave:A/K"}},
                      DestroyCase{"ParentTwice",
                                  {"A", "A"},
                                  {"L.deactivate:A", "A.deactivate", "L.deactivate:A/A1", "A1.deactivate",
                                   "L.deactivate:A/K", "K.deactivate", "L.leave:A", "L.leave:A/A1",
                                   "L.leave:A/C", "L.leave:A/K"}},
                      DestroyCase{"ParentThenChild",
                                  {"A", "A/A1"},
                                  {"L.deactivate:A", "A.deactivate", "L.deactivate:A/A1", "A1.deactivate",
                                   "L.deactivate:A/K", "K.deactivate", "L.leave:A", "L.leave:A/A1",
                                   "L.leave:A/C", "L.leave:A/K"}},
                      DestroyCase{"ChildThenParent",
                                  {"A/A1", "A"},
                                  {"L.deactivate:A/A1", "A1.deactivate", "L.leave:A/A1", "L.deactivate:A",
                                   "A.deactivate", "L.deactivate:A/K", "K.deactivate", "L.leave:A",
                                   "L.leave:A/C", "L.leave:A/K"}},
                      DestroyCase{"InactiveOne", {"B"}, {"L.leave:B", "L.leave:B/K2"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ListenersTest, ObjectAddedUnderADestroyedOneEntersAndLeavesWithIt) {
  world.boot();
  listen();
  SceneObject& a = world.object("A");
  world.engine().destroy(a);
  take();
  a.addChild(probed("N"));
  // N is active by its own flag, but A went off when it was destroyed, so N enters without an
  // activation and its probe is not created.
  EXPECT_EQ(take(), (Lines{"L.enter:A/N"}));
  // A is freed at the end of this frame and N with it, so N has to leave first; otherwise the
  // holder would go on to read a freed object.
  world.frames(1);
  EXPECT_EQ(take(), (Lines{"L.leave:A/N"}));
}

// The unnamed namespace keeps this type apart from the AddCase of the lifecycle tests, which has
// the same name but other members.
struct AddCase {
  const char* name;
  const char* parent;
  Lines heard;
};
void PrintTo(const AddCase& c, std::ostream* os) {
  *os << c.name;
}

class ListenersAddTest : public ListenersTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(ListenersAddTest, ObjectAddedUnderALiveOneEntersWithItsChildrenAndItsPlace) {
  world.boot();
  listen();
  take();
  // Built and placed by code before it joins: no one hears of it yet.
  auto n = probed("N");
  n->setPosition({7, 0, 0});
  // N owns N1 from here on, so the single addChild call below brings both into the scene.
  SceneObject& n1 = n->addChild(probed("N1"));
  n1.setRotation({0, 0, 45});
  EXPECT_EQ(take(), Lines{});
  world.object(GetParam().parent).addChild(std::move(n));
  EXPECT_EQ(take(), GetParam().heard);
  // N stands at 7,0,0, yet N1 still reads 0,0,0: position() gives the object's own value without
  // the parent's added.
  EXPECT_EQ(placeOf(world.object(std::string(GetParam().parent) + "/N/N1")), "0,0,0/0,0,45");
}

// Under the inactive B both objects enter, but nothing is activated and no component is created.
INSTANTIATE_TEST_SUITE_P(Parents, ListenersAddTest,
                         ::testing::Values(AddCase{"Active",
                                                   "A",
                                                   {"L.enter:A/N", "L.enter:A/N/N1", "L.activate:A/N",
                                                    "N.create", "N.activate", "L.activate:A/N/N1",
                                                    "N1.create", "N1.activate"}},
                                           AddCase{"Inactive", "B", {"L.enter:B/N", "L.enter:B/N/N1"}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ListenersTest, ParentsFlagReachesEveryChildActiveOfItsOwnBeforeTheirComponents) {
  world.boot();
  listen();
  take();
  world.object("A").setActive(false);
  // C is skipped, its own flag being off already.
  EXPECT_EQ(take(), (Lines{"L.deactivate:A", "A.deactivate", "L.deactivate:A/A1", "A1.deactivate",
                           "L.deactivate:A/K", "K.deactivate"}));
  // Its own flag only, while the parent is off.
  world.object("A/C").setActive(true);
  EXPECT_EQ(take(), Lines{});
  world.object("A").setActive(true);
  // C was switched on silently while A was off, so it is activated here for the first time and is
  // the one with a create line.
  EXPECT_EQ(take(), (Lines{"L.activate:A", "A.activate", "L.activate:A/A1", "A1.activate", "L.activate:A/C",
                           "C.create", "C.activate", "L.activate:A/K", "K.activate"}));
}

TEST_F(ListenersTest, PlacementIsToldForEverySetOnAnObjectOfTheSceneAndForNothingElse) {
  world.boot();
  listen();
  take();
  SceneObject& p = world.object("P");
  p.setPosition({7, 8, 9});
  p.setRotation({0, 180, 0});
  p.setPosition({7, 8, 9});
  world.object("B/K2").setPosition({1, 1, 1});  // inactive, still in the scene
  // A placement is told after the value is set, with the whole place: the first line has the new
  // position and the rotation 0,90,0 from the data. The third set repeats the position and is told
  // all the same, so a listener must not take the event for a change.
  EXPECT_EQ(take(), (Lines{"L.place:P@7,8,9/0,90,0", "L.place:P@7,8,9/0,180,0", "L.place:P@7,8,9/0,180,0",
                           "L.place:B/K2@1,1,1/0,0,0"}));

  SceneObject loose(world.engine(), "Loose");
  loose.setPosition({1, 2, 3});
  world.engine().destroy(p);
  take();
  // The object has been destroyed but no frame has run, so it can still be written to. It has left
  // the scene, and so the placement is not told.
  p.setRotation({1, 1, 1});
  EXPECT_EQ(take(), Lines{});
  EXPECT_EQ(placeOf(loose), "1,2,3/0,0,0");

  // A scene's data places its objects silently.
  world.engine().scenes().load("Two");
  world.frames(1);
  const Lines loaded = take();
  // Makes sure that X did come in; without this the loop below would also pass on an empty list.
  EXPECT_NE(std::find(loaded.begin(), loaded.end(), "L.enter:X"), loaded.end());
  for (const std::string& line : loaded) EXPECT_FALSE(line.starts_with("L.place")) << line;
}

struct RemovalCase {
  const char* name;
  bool frameEvents;  // the event is a frame's beginning, not an object's deactivation
  int actor;         // the listener that acts on hearing its first event
  int removed;       // the one it removes (-1: it adds a fourth instead)
  Lines heard;
};
void PrintTo(const RemovalCase& c, std::ostream* os) {
  *os << c.name;
}

class ListenersRemovalTest : public ListenersTest, public ::testing::WithParamInterface<RemovalCase> {};

// Listeners L1, L2, L3 hear A go off and with it A1 (A's other children are inactive or not probed),
// or a frame begin and end; L2 acts on the first event it hears.
TEST_P(ListenersRemovalTest, ListenerRemovedWhileAnEventIsToldHearsNothingMoreAndNoOtherIsSkipped) {
  const RemovalCase& c = GetParam();
  world.boot();
  // K goes off before a recorder listens, which leaves A and A1 as the two events of the object
  // cases.
  world.object("A/K").setActive(false);
  std::vector<std::unique_ptr<Recorder>> rec;
  for (const char* label : {"L1", "L2", "L3", "L4"}) {
    rec.push_back(std::make_unique<Recorder>(world.journal(), label));
    rec.back()->recordFrames = true;
  }
  Engine& engine = world.engine();
  auto add = [&](Recorder& r) {
    engine.addListener(static_cast<ObjectListener&>(r));
    engine.addListener(static_cast<FrameListener&>(r));
  };
  // L4 stays unregistered here; the case that adds a listener brings it in later.
  for (int i = 0; i < 3; ++i) add(*rec[static_cast<std::size_t>(i)]);
  // Runs from inside the event being told, so the set of listeners changes while the engine is
  // still going through it.
  rec[static_cast<std::size_t>(c.actor)]->onFirstEvent = [&] {
    if (c.removed < 0) {
      add(*rec[3]);
      add(*rec[3]);  // a second add is no second registration
    } else {
      Recorder& r = *rec[static_cast<std::size_t>(c.removed)];
      engine.removeListener(static_cast<ObjectListener&>(r));
      engine.removeListener(static_cast<FrameListener&>(r));
      engine.removeListener(static_cast<FrameListener&>(r));  // a second removal does nothing
    }
  };
  world.journal().clear();
  if (c.frameEvents) {
    for (auto& r : rec) r->recordFrames = true;
    world.frames(1);
  } else {
    for (auto& r : rec) r->recordFrames = false;
    world.object("A").setActive(false);
  }
  Lines heard;
  for (const std::string& line : take()) {
    // Drops the probes' lines, such as A.deactivate. The fixture's own recorder, labelled L, is
    // not listening in this test.
    if (line.starts_with("L")) heard.push_back(line);
  }
  // A non-fatal check, so the removals below are reached even when it fails.
  EXPECT_EQ(heard, c.heard);
  for (auto& r : rec) {
    // These recorders die with the test body, before TearDown runs, and must be out of the engine
    // by then. For those already removed, or L4 where it was not added, this does nothing.
    engine.removeListener(static_cast<ObjectListener&>(*r));
    engine.removeListener(static_cast<FrameListener&>(*r));
  }
}

// In the object cases L2 acts while A's deactivation is told, and A1's follows. A removed L3 does
// not hear even the first, as its turn had not come. Removing L1 does not make L3 miss its turn.
// An added L4 begins with the next event and hears it once, although it was added twice. In the
// frame cases the removal falls into the frame's beginning, so the removed listener has no after
// line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListenersRemovalTest,
    ::testing::Values(
        RemovalCase{"ItselfDuringAnObjectEvent",
                    false,
                    1,
                    1,
                    {"L1.deactivate:A", "L2.deactivate:A", "L3.deactivate:A", "L1.deactivate:A/A1",
                     "L3.deactivate:A/A1"}},
        RemovalCase{"ALaterOneDuringAnObjectEvent",
                    false,
                    1,
                    2,
                    {"L1.deactivate:A", "L2.deactivate:A", "L1.deactivate:A/A1", "L2.deactivate:A/A1"}},
        RemovalCase{"AnEarlierOneDuringAnObjectEvent",
                    false,
                    1,
                    0,
                    {"L1.deactivate:A", "L2.deactivate:A", "L3.deactivate:A", "L2.deactivate:A/A1",
                     "L3.deactivate:A/A1"}},
        RemovalCase{"AddsOneDuringAnObjectEvent",
                    false,
                    1,
                    -1,
                    {"L1.deactivate:A", "L2.deactivate:A", "L3.deactivate:A", "L1.deactivate:A/A1",
                     "L2.deactivate:A/A1", "L3.deactivate:A/A1", "L4.deactivate:A/A1"}},
        RemovalCase{"ItselfBeforeAFrame",
                    true,
                    1,
                    1,
                    {"L1.before", "L2.before", "L3.before", "L1.after", "L3.after"}},
        RemovalCase{"ALaterOneBeforeAFrame", true, 1, 2, {"L1.before", "L2.before", "L1.after", "L2.after"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ListenersTest, FrameBeginsAfterQueuedWorkAndEndsAfterEveryComponentCallAndSceneChange) {
  recorder.recordFrames = true;
  listen();
  // Calling start() alone leaves the first frame to the call below, so that the components' starts
  // are among its lines.
  world.engine().start();
  world.journal().clear();
  world.engine().mainThread().post([this] { world.journal().add("Q", "work", 0); });
  world.frames(1);
  // Read from the journal directly, since take() would drop the starts and frames whose order is
  // checked here.
  EXPECT_EQ(world.journal().lines(), (Lines{"Q.work", "L.before", "A.start", "A1.start", "K.start", "A.frame",
                                            "A1.frame", "K.frame", "L.after"}));
  world.journal().clear();

  // The request comes from inside a component's frame call, and the change is still made in that
  // same frame, ahead of the after line.
  world.probe("A").eachFrame = [](Probe& p) { p.engine().scenes().load("Two"); };
  world.frames(1);
  const Lines lines = world.journal().lines();
  // front() and back() are undefined on an empty vector, so this check has to stop the test.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "L.before");
  EXPECT_EQ(lines.back(), "L.after");
  // With a single line, size() - 2 would wrap around to a huge index.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "L.scene:1:Two");
  // The scene change does not begin a second frame for the listeners.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "L.before"), 1);
}

TEST(ListenersEngineGoneTest, DestroyingTheEngineTellsNoListener) {
  Journal heard;
  // Declared before world, so the recorder and its journal outlive the engine, where it stays
  // registered to the end.
  Recorder recorder(heard, "L");
  recorder.recordFrames = true;
  // The probes write into the world's own journal, so heard holds just the recorder's lines.
  auto world = std::make_unique<ProbeWorld>(std::vector<SceneFile>{{"One", sceneOf({probeObject("A")})}});
  world->engine().addListener(static_cast<ObjectListener&>(recorder));
  world->engine().addListener(static_cast<FrameListener&>(recorder));
  world->boot();
  heard.clear();
  // A is still active and in the scene, so deactivate and leave lines would show up here if the
  // engine told its listeners while going down.
  world.reset();
  EXPECT_EQ(heard.lines(), Lines{});
}

}  // namespace
}  // namespace engine::testing
