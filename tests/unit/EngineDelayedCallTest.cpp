// DelayedCalls: game time, exact frames, names, order and ownership.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Scheduler.h"
#include "tests/unit/EngineProbe.h"

namespace engine::testing {
namespace {

using Frames = std::vector<std::int64_t>;

// A and B belong to scene One and end with it; K is marked to be kept and lives on when Two, which
// has only C, is loaded.
std::vector<SceneFile> scenes() {
  return {{"One", sceneOf({probeObject("A"), probeObject("B"), probeObject("K", "", R"("keep": true)")})},
          {"Two", sceneOf({probeObject("C")})}};
}

class DelayedCallTest : public ::testing::Test {
 protected:
  void SetUp() override { world.boot(); }
  // Looks the probe up at each call, so it is for use while A still exists.
  Probe& a() { return world.probe("A"); }
  // Reads the journal and not the probe, so it still answers after the probe's object or scene has
  // gone.
  Frames pings(const std::string& who = "A") { return world.journal().framesOf(who, "Ping"); }

  ProbeWorld world{scenes()};
};

// Where a call is made decides the first pass that can run it. The pass comes after a frame's own
// updates, so a zero delay set in a frame fires in that same frame; set from inside the pass, it
// waits for the next.
enum class From { BetweenFrames, InsideAFrame, InsideADelayedCall };

struct FrameCase {
  const char* name;
  double delay;
  float timeScale;
  From from;
  std::int64_t framesLater;  // frames from the one that scheduled (or the last before) to the firing one
};
void PrintTo(const FrameCase& c, std::ostream* os) {
  *os << c.name;
}

class DelayedCallFrameTest : public DelayedCallTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(DelayedCallFrameTest, FiresOnTheFrameItsDelayEnds) {
  const FrameCase& c = GetParam();
  world.engine().clock().setTimeScale(c.timeScale);
  world.frames(7);  // away from time zero, so the sums of frames are no longer round
  std::int64_t scheduledIn = -1;
  switch (c.from) {
    case From::BetweenFrames:
      scheduledIn = world.frameCount();
      a().invoke<&Probe::Ping>(c.delay);
      break;
    case From::InsideAFrame:
      // This hook runs on every frame; the check on scheduledIn lets it make the call only once.
      a().eachFrame = [&](Probe& p) {
        if (scheduledIn >= 0) return;
        scheduledIn = world.frameCount();
        p.invoke<&Probe::Ping>(c.delay);
      };
      world.frames(1);
      break;
    case From::InsideADelayedCall:
      a().on["Beep"] = [&](Probe& p) {
        scheduledIn = world.frameCount();
        p.invoke<&Probe::Ping>(c.delay);
      };
      // Beep is due after 12 frames, so 40 are enough to reach it and have its hook make the call
      // under test.
      a().invoke<&Probe::Beep>(0.2);
      world.frames(40);
      break;
  }
  ASSERT_GE(scheduledIn, 0);
  // Goes three frames past the expected one, less the frames already run since the call was made.
  // For half a second from a delayed call, 28 of the 40 frames have passed since Beep, so 30 + 3 -
  // 28 = 5 remain.
  world.frames(static_cast<int>(c.framesLater + 3 - (world.frameCount() - scheduledIn)));
  // Comparing the whole list also catches a call that fires early or twice.
  EXPECT_EQ(pings(), Frames{scheduledIn + c.framesLater});
}

// The counts are delay times 60 frames a second: 11.5 s is 690. At half speed a frame adds 1/120 s
// of game time, so 0.5 s takes 60. The last argument names each test after its row, so the names
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Delays, DelayedCallFrameTest,
    ::testing::Values(FrameCase{"HalfSecondBetweenFrames", 0.5, 1.0f, From::BetweenFrames, 30},
                      FrameCase{"HalfSecondInAFrame", 0.5, 1.0f, From::InsideAFrame, 30},
                      FrameCase{"HalfSecondInADelayedCall", 0.5, 1.0f, From::InsideADelayedCall, 30},
                      FrameCase{"OneFrame", 1.0 / 60.0, 1.0f, From::InsideAFrame, 1},
                      FrameCase{"TenthOfASecond", 0.1, 1.0f, From::InsideADelayedCall, 6},
                      FrameCase{"FiveSeconds", 5.0, 1.0f, From::BetweenFrames, 300},
                      FrameCase{"ElevenAndAHalfSeconds", 11.5, 1.0f, From::InsideAFrame, 690},
                      FrameCase{"HalfSpeedTakesTwiceTheFrames", 0.5, 0.5f, From::InsideAFrame, 60},
                      FrameCase{"NoDelayInAFrameRunsThatFrame", 0.0, 1.0f, From::InsideAFrame, 0},
                      FrameCase{"NoDelayInADelayedCallRunsNextFrame", 0.0, 1.0f, From::InsideADelayedCall,
                                1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(DelayedCallTest, StandsStillAtTimeScaleZeroAndResumes) {
  const std::int64_t start = world.frameCount();
  a().invoke<&Probe::Ping>(0.5);
  world.frames(10);
  world.engine().clock().setTimeScale(0.0f);
  world.frames(200);
  EXPECT_TRUE(pings().empty());
  EXPECT_TRUE(a().isInvoking<&Probe::Ping>());
  world.engine().clock().setTimeScale(1.0f);
  world.frames(25);
  // 10 frames before the stop, 200 that add no game time, then the 20 still owed: 230.
  EXPECT_EQ(pings(), Frames{start + 230});
}

TEST_F(DelayedCallTest, CancelEndsOnlyThatNameOfThatComponent) {
  Probe& b = world.probe("B");
  a().invoke<&Probe::Ping>(0.5);
  a().invoke<&Probe::Ping>(0.7);
  a().invoke<&Probe::Pong>(0.5);
  b.invoke<&Probe::Ping>(0.5);
  // One cancel takes both pending Pings of A; the two calls left are A's Pong, another name, and
  // B's Ping, another component.
  a().cancelInvoke<&Probe::Ping>();
  EXPECT_FALSE(a().isInvoking<&Probe::Ping>());
  EXPECT_TRUE(a().isInvoking<&Probe::Pong>());
  EXPECT_EQ(world.engine().scheduler().pendingCount(), 2u);
  world.frames(60);
  EXPECT_EQ(world.journal().lines({"Ping", "Pong"}), (std::vector<std::string>{"A.Pong", "B.Ping"}));
}

TEST_F(DelayedCallTest, SecondCallWithTheSameNameWhileOneIsPendingRunsAgain) {
  const std::int64_t start = world.frameCount();
  a().invoke<&Probe::Ping>(0.5);
  world.frames(10);
  ASSERT_TRUE(a().isInvoking<&Probe::Ping>());
  a().invoke<&Probe::Ping>(0.5);
  world.frames(60);
  // The second call, made 10 frames in, neither replaces the first nor moves it: they fire at 30
  // and at 10 + 30.
  EXPECT_EQ(pings(), (Frames{start + 30, start + 40}));
}

TEST_F(DelayedCallTest, CallsRunInTheOrderTheyAreDue) {
  Probe& b = world.probe("B");
  const std::int64_t start = world.frameCount();
  a().invoke<&Probe::Ping>(0.5);
  // Both Pongs are due at the same time, so the order in which they were made decides: B's runs
  // before A's.
  b.invoke<&Probe::Pong>(0.25);
  a().invoke<&Probe::Pong>(0.25);
  // Both due within the next frame, the later-made one first: the pass runs by due time, not by
  // the order the calls were made.
  b.invoke<&Probe::Beep>(0.012);
  a().invoke<&Probe::Beep>(0.010);
  world.frames(40);
  EXPECT_EQ(world.journal().lines({"Ping", "Pong", "Beep"}),
            (std::vector<std::string>{"A.Beep", "B.Beep", "B.Pong", "A.Pong", "A.Ping"}));
  EXPECT_EQ(world.journal().framesOf("A", "Beep"), Frames{start + 1});
  EXPECT_EQ(world.journal().framesOf("B", "Pong"), Frames{start + 15});
}

// A call made by one DelayedCall is pending at once, for the calls that run after it in the same pass
// too: they may ask for it and cancel it. (The 0.1 s calls run in a frame whose game time is a hair
// below 0.1, so the new call is due before the canceller.)
TEST_F(DelayedCallTest, CallMadeInThePassIsPendingForTheRestOfThePass) {
  // The rounding described above comes from adding up frames from exactly zero; from another start
  // the case might not arise.
  ASSERT_EQ(world.engine().clock().gameTime(), 0.0);
  Probe& p = a();
  bool seenPending = false;
  // With no delay Beep is due at the current game time, just under 0.1, and so ahead of Pong at
  // 0.1. It still has to wait for the next frame, which leaves Pong the chance to see it and
  // cancel it.
  p.on["Ping"] = [](Probe& self) { self.invoke<&Probe::Beep>(0.0); };
  p.on["Pong"] = [&seenPending](Probe& self) {
    seenPending = self.isInvoking<&Probe::Beep>();
    self.cancelInvoke<&Probe::Beep>();
  };
  p.invoke<&Probe::Ping>(0.1);
  p.invoke<&Probe::Pong>(0.1);
  world.frames(20);
  // If Pong had not run, the checks below would say nothing about the pass.
  ASSERT_EQ(world.journal().framesOf("A", "Pong").size(), 1u);
  EXPECT_TRUE(seenPending);
  EXPECT_TRUE(world.journal().framesOf("A", "Beep").empty());
  EXPECT_EQ(world.engine().scheduler().pendingCount(), 0u);
}

TEST_F(DelayedCallTest, CancelledFromItsOwnRunDoesNotStopTheRunningCall) {
  a().on["Ping"] = [](Probe& self) {
    // The call that is running is not cut short: the hook goes on to the next line, and the Pong
    // it schedules there fires as usual.
    self.cancelInvoke<&Probe::Ping>();
    self.invoke<&Probe::Pong>(0.1);
  };
  a().invoke<&Probe::Ping>(0.1);
  world.frames(20);
  EXPECT_EQ(world.journal().lines({"Ping", "Pong"}), (std::vector<std::string>{"A.Ping", "A.Pong"}));
}

TEST_F(DelayedCallTest, EndsWithItsComponentsScene) {
  a().invoke<&Probe::Ping>(0.5);
  world.probe("B").invoke<&Probe::Ping>(2.0);
  world.frames(10);
  world.engine().scenes().load("Two");
  // Long enough for both: without the scene change A's call would fire 20 frames on and B's, at 2
  // s, 110 frames on.
  world.frames(200);
  EXPECT_TRUE(pings("A").empty());
  EXPECT_TRUE(pings("B").empty());
  EXPECT_EQ(world.engine().scheduler().pendingCount(), 0u);
}

TEST_F(DelayedCallTest, EndsWhenItsObjectIsDestroyed) {
  a().invoke<&Probe::Ping>(0.5);
  world.frames(10);
  world.engine().destroy(world.object("A"));
  world.frames(60);
  EXPECT_TRUE(pings().empty());
  EXPECT_EQ(world.engine().scheduler().pendingCount(), 0u);
}

TEST_F(DelayedCallTest, KeptComponentsCallsContinueAcrossASceneChange) {
  Probe& kept = world.probe("K");
  const std::int64_t start = world.frameCount();
  kept.invoke<&Probe::Ping>(0.5);
  world.frames(10);
  world.engine().scenes().load("Two");
  world.frames(1);
  ASSERT_EQ(world.engine().scenes().activeSceneName(), "Two");
  // Compares addresses: K must be the same component carried over, not a new one under the same
  // name.
  ASSERT_EQ(&world.probe("K"), &kept);
  world.frames(40);
  // Still 30 frames from when the call was made: the scene change at 10 neither restarts nor
  // lengthens the delay.
  EXPECT_EQ(pings("K"), Frames{start + 30});
}

TEST_F(DelayedCallTest, NameThatCannotBeCalledLaterIsRefusedAloud) {
  // What a scheduler asked by name (a script, a log) meets: an operation with an argument, or none.
  world.engine().scheduler().schedule(a(), "Take", 0.5);
  world.engine().scheduler().schedule(a(), "Nope", 0.5);
  // No frame has run, so both names are refused when they are scheduled and not when they would be
  // due.
  EXPECT_EQ(world.engine().scheduler().pendingCount(), 0u);
  ASSERT_EQ(world.errors().size(), 2u);
  EXPECT_NE(world.errors()[0].find("\"Take\""), std::string::npos);
  EXPECT_NE(world.errors()[1].find("\"Nope\""), std::string::npos);
}

// A class that registers its delayed operation under a name of its own, and one that forgets to.
class Renamed : public Component {
 public:
  // "later-name" differs from the method's name, so a call kept under the C++ name would show.
  // Other is registered but never called later, and must stay out of delayedNames.
  static void bind(Binder<Renamed>& b) { b.op("later-name", &Renamed::later).op("Other", &Renamed::other); }
  void schedule() { invoke<&Renamed::later>(0.5); }
  void cancel() { cancelInvoke<&Renamed::later>(); }
  bool pending() const { return isInvoking<&Renamed::later>(); }
  void later() { ++runs; }
  void other() {}
  int runs = 0;
};

class Forgetful : public Component {
 public:
  static void bind(Binder<Forgetful>& b) { b.op("Bound", &Forgetful::bound); }
  // Never run, as no Forgetful is created: naming an operation in invoke or cancelInvoke is enough
  // for registration to know of it.
  void schedule() {
    invoke<&Forgetful::bound>(1.0);
    invoke<&Forgetful::unbound>(1.0);
    cancelInvoke<&Forgetful::alsoUnbound>();
  }
  void bound() {}
  void unbound() {}
  // Used only in a cancel, and returns a value; it needs registering all the same.
  bool alsoUnbound() { return false; }
};

TEST(DelayedCallRegistrationTest, CallIsKeptUnderTheNameItsOperationIsRegisteredWith) {
  ClassRegistry registry;
  registry.add<Renamed>("Renamed");
  const ClassInfo& info = *registry.find("Renamed");
  ASSERT_EQ(info.delayedNames.size(), 1u);
  EXPECT_EQ(info.delayedNames.begin()->second, "later-name");
}

TEST(DelayedCallRegistrationTest, ClassWhoseDelayedCallIsNotRegisteredIsRefusedAtRegistration) {
  ClassRegistry registry;
  try {
    registry.add<Forgetful>("Forgetful");
    FAIL() << "registered a class that calls an unregistered operation later";
  } catch (const std::logic_error& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("component class Forgetful"), std::string::npos) << message;
    EXPECT_NE(message.find("Forgetful::unbound"), std::string::npos) << message;
    EXPECT_NE(message.find("Forgetful::alsoUnbound"), std::string::npos) << message;
    // bound is registered, so the message must not list it among the faults.
    EXPECT_EQ(message.find("Forgetful::bound,"), std::string::npos) << message;
  }
  // The refused class leaves no entry behind, so it cannot be found and used half registered.
  EXPECT_EQ(registry.find("Forgetful"), nullptr);
}

}  // namespace
}  // namespace engine::testing
