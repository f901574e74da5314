// StepRoutines: when each step runs, which clock a wait follows, and how a routine ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Scheduler.h"
#include "engine/StepRoutine.h"
#include "tests/unit/EngineProbe.h"

namespace engine::testing {
namespace {

using Frames = std::vector<std::int64_t>;

// Notes "step" before each wait and "end" after the last.
template <class Wait>
StepRoutine steps(Probe& p, Wait wait, int waits) {
  // With waits = 2 this notes step, step, end, and with 0 only end. The wait is a by-value
  // parameter, so it lives in the coroutine's frame and can be awaited again in each round; the
  // probe is only referenced and must outlive every step that runs.
  for (int i = 0; i < waits; ++i) {
    p.note("step");
    co_await wait;
  }
  p.note("end");
}

// Starts each test in a world that has already played some frames, with A and the kept K active.
// Tests start routines on these probes, run frames and compare the frame numbers in the journal,
// measured from the frame of the start.
class StepRoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.boot();
    world.frames(5);
  }
  Probe& a() { return world.probe("A"); }
  // One frame number for each time the note was made, in order, so both the count and the timing
  // can be checked.
  Frames noted(const std::string& what, const std::string& who = "A") {
    return world.journal().framesOf(who, what);
  }

  ProbeWorld world{{{"One", sceneOf({probeObject("A"), probeObject("K", "", R"("keep": true)")})},
                    {"Two", sceneOf({probeObject("C")})}}};
};

TEST_F(StepRoutineTest, FirstStepRunsAtOnce) {
  // No frame is run after this call, so the step can only have come from within startRoutine
  // itself.
  a().startRoutine(steps(a(), NextFrame{}, 1));
  EXPECT_EQ(noted("step"), Frames{world.frameCount()});
}

// One kind of wait with the time scale it runs under. The routine is started either between frames
// or from inside A's own frame, as the first wait must be counted alike in both.
struct WaitCase {
  const char* name;
  std::function<StepRoutine(Probe&)> make;
  float timeScale;
  bool insideAFrame;
  Frames stepsAfterStart;  // frames after the starting one in which "step" (then "end") was noted
};
void PrintTo(const WaitCase& c, std::ostream* os) {
  *os << c.name;
}

class StepRoutineWaitTest : public StepRoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(StepRoutineWaitTest, NextStepComesWhenItsWaitIsOver) {
  const WaitCase& c = GetParam();
  world.engine().clock().setTimeScale(c.timeScale);
  std::int64_t startedIn = -1;
  if (c.insideAFrame) {
    a().eachFrame = [&](Probe& p) {
      // The callback runs in every frame, but only its first call may start a routine; startedIn
      // doubles as the mark that this has happened.
      if (startedIn >= 0) return;
      startedIn = world.frameCount();
      p.startRoutine(c.make(p));
    };
  } else {
    startedIn = world.frameCount();
    a().startRoutine(c.make(a()));
  }
  // The longest wait in the table ends after 120 frames, so 400 leave room for late or surplus
  // steps to show up, and for a stopped clock to prove that it stays stopped.
  world.frames(400);
  // Fails if the callback never ran, which would make the offsets below meaningless.
  ASSERT_GE(startedIn, 0);
  // Joins both lists, with end last as the routine notes it last, and makes them relative. Started
  // in frame f with two one-frame waits, the notes fall in f, f + 1 and f + 2, giving {0, 1, 2}.
  Frames seen = noted("step");
  for (std::int64_t f : noted("end")) seen.push_back(f);
  for (std::int64_t& f : seen) f -= startedIn;
  EXPECT_EQ(seen, c.stepsAfterStart);
}

// The world plays 60 frames per second, so 0.5 game seconds take 30 frames at normal speed and 60
// at half speed, and 2 real seconds take 120 at any time scale. At scale zero a game wait never
// ends, which leaves only the first step at 0, while frame and real waits go on.
INSTANTIATE_TEST_SUITE_P(
    Waits, StepRoutineWaitTest,
    ::testing::Values(
        WaitCase{"OneFrame", [](Probe& p) { return steps(p, NextFrame{}, 2); }, 1.0f, false, {0, 1, 2}},
        WaitCase{"OneFrameFromInsideAFrame",
                 [](Probe& p) { return steps(p, NextFrame{}, 2); },
                 1.0f,
                 true,
                 {0, 1, 2}},
        WaitCase{
            "OneFrameAtTimeScaleZero", [](Probe& p) { return steps(p, NextFrame{}, 1); }, 0.0f, true, {0, 1}},
        WaitCase{"GameSeconds",
                 [](Probe& p) { return steps(p, WaitGameSeconds{0.5}, 2); },
                 1.0f,
                 true,
                 {0, 30, 60}},
        WaitCase{"GameSecondsAtHalfSpeed",
                 [](Probe& p) { return steps(p, WaitGameSeconds{0.5}, 1); },
                 0.5f,
                 false,
                 {0, 60}},
        WaitCase{"GameSecondsStandStillAtTimeScaleZero",
                 [](Probe& p) { return steps(p, WaitGameSeconds{0.5}, 1); },
                 0.0f,
                 true,
                 {0}},
        WaitCase{
            "RealSeconds", [](Probe& p) { return steps(p, WaitRealSeconds{2.0}, 1); }, 1.0f, false, {0, 120}},
        WaitCase{"RealSecondsRunOnAtTimeScaleZero",
                 [](Probe& p) { return steps(p, WaitRealSeconds{2.0}, 1); },
                 0.0f,
                 true,
                 {0, 120}},
        // A wait that is over at once still means "not in this frame": one step per frame at most.
        WaitCase{"NoGameSecondsWaitsForTheNextFrame",
                 [](Probe& p) { return steps(p, WaitGameSeconds{0.0}, 2); },
                 1.0f,
                 true,
                 {0, 1, 2}},
        WaitCase{"NoRealSecondsWaitsForTheNextFrame",
                 [](Probe& p) { return steps(p, WaitRealSeconds{0.0}, 1); },
                 1.0f,
                 true,
                 {0, 1}}),
    [](const auto& param) { return std::string(param.param.name); });

// A wait keeps the time it has already served while the clock stands still. Of its 30 frames, 10
// pass before the stop, then 100 frames don't count, and the last 20 follow: 10 + 100 + 20 = 130.
TEST_F(StepRoutineTest, GameSecondsResumeWhenTheClockRunsAgain) {
  const std::int64_t start = world.frameCount();
  a().startRoutine(steps(a(), WaitGameSeconds{0.5}, 1));
  world.frames(10);
  world.engine().clock().setTimeScale(0.0f);
  world.frames(100);
  EXPECT_TRUE(noted("end").empty());
  world.engine().clock().setTimeScale(1.0f);
  world.frames(30);
  EXPECT_EQ(noted("end"), Frames{start + 130});
}

// Three steps: one at the start and one in each of the two frames before the deactivation.
// Activating the object again must not revive the routine, and the 20 frames after that would be
// enough for all ten waits.
TEST_F(StepRoutineTest, EndsWhenItsObjectIsDeactivatedAndDoesNotComeBack) {
  a().startRoutine(steps(a(), NextFrame{}, 10));
  world.frames(2);
  world.object("A").setActive(false);
  world.frames(2);
  world.object("A").setActive(true);
  world.frames(20);
  EXPECT_EQ(noted("step").size(), 3u);
  EXPECT_TRUE(noted("end").empty());
  EXPECT_EQ(world.engine().scheduler().routineCount(), 0u);
}

TEST_F(StepRoutineTest, EndsWhenItsObjectIsDestroyed) {
  a().startRoutine(steps(a(), NextFrame{}, 10));
  world.frames(2);
  // The routine still has waits left here, so without the destruction more steps would follow and
  // the count of three would be exceeded.
  world.engine().destroy(world.object("A"));
  world.frames(20);
  EXPECT_EQ(world.journal().framesOf("A", "step").size(), 3u);
  EXPECT_EQ(world.engine().scheduler().routineCount(), 0u);
}

// Both routines start in the same frame with the same wait, so the only difference is that K is
// kept and A leaves with its scene.
TEST_F(StepRoutineTest, EndsWithItsScenePastTheKeptOnes) {
  a().startRoutine(steps(a(), WaitGameSeconds{0.5}, 1));
  Probe& kept = world.probe("K");
  const std::int64_t start = world.frameCount();
  kept.startRoutine(steps(kept, WaitGameSeconds{0.5}, 1));
  // The change comes while both are waiting. K's wait isn't restarted by it: the end still falls
  // 30 frames after the start, well within the 60 that are run.
  world.engine().scenes().load("Two");
  world.frames(60);
  EXPECT_TRUE(world.journal().framesOf("A", "end").empty());
  EXPECT_EQ(world.journal().framesOf("K", "end"), Frames{start + 30});
  EXPECT_EQ(world.engine().scheduler().routineCount(), 0u);
}

// A routine that ends itself from inside its own step: the step goes on to its wait, and nothing of the
// routine runs after that.
StepRoutine stopsItself(Probe& p, std::function<void(Probe&)> stop) {
  // The stop function is a by-value parameter and lives in the coroutine's frame, which therefore
  // has to stay alive until the step reaches its next wait, even when the call ends the routine.
  // The probe is used after the call as well, also in the case that destroys its object.
  p.note("step");
  co_await NextFrame{};
  p.note("step");
  stop(p);
  p.note("rest of the step");
  co_await NextFrame{};
  p.note("after");
}

// One way for a routine to end itself, called with its own probe in the middle of its second step.
struct SelfStopCase {
  const char* name;
  std::function<void(Probe&)> stop;
};
void PrintTo(const SelfStopCase& c, std::ostream* os) {
  *os << c.name;
}

class StepRoutineSelfStopTest : public StepRoutineTest, public ::testing::WithParamInterface<SelfStopCase> {};

TEST_P(StepRoutineSelfStopTest, StoppingFromInsideItsOwnStepIsSafe) {
  // Another routine of the same owner, started later, ends with it.
  a().startRoutine(stopsItself(a(), GetParam().stop));
  // Five waits would be over within the ten frames below, so an end note would appear if this
  // routine outlived the stop.
  a().startRoutine(steps(a(), NextFrame{}, 5));
  world.frames(10);
  // The second routine took its first step only: it is stopped before its turn in the next frame.
  EXPECT_EQ(world.journal().lines({"step", "rest of the step", "after", "end"}),
            (std::vector<std::string>{"A.step", "A.step", "A.step", "A.rest of the step"}));
  // Neither routine may stay behind in the scheduler, not even the one that was running when it
  // was stopped.
  EXPECT_EQ(world.engine().scheduler().routineCount(), 0u);
}

// All three must give the same journal: stopping the routines directly, or ending them through the
// state of the object that owns them.
INSTANTIATE_TEST_SUITE_P(
    Ways, StepRoutineSelfStopTest,
    ::testing::Values(SelfStopCase{"StopAllRoutines", [](Probe& p) { p.stopAllRoutines(); }},
                      SelfStopCase{"DeactivateItsObject", [](Probe& p) { p.object().setActive(false); }},
                      SelfStopCase{"DestroyItsObject", [](Probe& p) { p.engine().destroy(p.object()); }}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace engine::testing
