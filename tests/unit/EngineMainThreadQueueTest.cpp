// Work handed over from other threads runs on the main thread, at the start of the next frame.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/MainThreadQueue.h"
#include "tests/unit/EngineProbe.h"

namespace engine::testing {
namespace {

// Checks that closures posted to the engine's main thread queue run inside a frame, on the thread
// that steps the frames, and once each. The fixture boots a world of one object, and each test
// posts work and then steps frames by hand. Results come from the world's journal or from
// variables the closures set.
class MainThreadQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { world.boot(); }
  ProbeWorld world{{{"One", sceneOf({probeObject("A")})}}};
};

TEST_F(MainThreadQueueTest, WorkFromAnotherThreadRunsOnTheMainThreadBeforeTheNextFrames) {
  const std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id ranOn;
  std::thread worker([&] {
    world.engine().mainThread().post([&] {
      ranOn = std::this_thread::get_id();
      world.journal().add("work", "run", world.frameCount());
    });
  });
  // Once joined, the post has surely happened, so no "work" line yet shows that posting alone runs
  // nothing.
  worker.join();
  EXPECT_TRUE(world.journal().of("work").empty());
  // linesOf filters by who and not by what, so A's lines from booting would otherwise land in the
  // list compared below.
  world.journal().clear();
  world.frames(1);
  EXPECT_EQ(ranOn, mainThread);
  EXPECT_EQ(world.journal().linesOf({"work", "A"}), (std::vector<std::string>{"work.run", "A.frame"}));
}

TEST_F(MainThreadQueueTest, WorkPostedWhileTheQueueDrainsWaitsForTheFrameAfter) {
  MainThreadQueue& queue = world.engine().mainThread();
  queue.post([&] {
    world.journal().add("first", "run", world.frameCount());
    queue.post([&] { world.journal().add("second", "run", world.frameCount()); });
  });
  // The outer closure is due in this frame and the nested one in the next. A queue that drained
  // until empty would give both the same number.
  const std::int64_t next = world.frameCount() + 1;
  world.frames(2);
  EXPECT_EQ(world.journal().framesOf("first", "run"), (std::vector<std::int64_t>{next}));
  EXPECT_EQ(world.journal().framesOf("second", "run"), (std::vector<std::int64_t>{next + 1}));
  EXPECT_TRUE(queue.empty());
}

TEST_F(MainThreadQueueTest, EveryPostFromManyThreadsRunsOnceWhileFramesGoOn) {
  constexpr int kThreads = 4;
  constexpr int kPostsEach = 500;
  const std::thread::id mainThread = std::this_thread::get_id();
  // Plain ints are enough while the closures run on the main thread, which offThread checks.
  int runs = 0;
  int offThread = 0;
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < kPostsEach; ++i) {
        world.engine().mainThread().post([&] {
          ++runs;
          if (std::this_thread::get_id() != mainThread) ++offThread;
        });
      }
      ++finished;
    });
  }
  // Bounded: the workers finish long before, the loop only keeps frames running meanwhile.
  for (int frame = 0; frame < 100000 && finished.load() < kThreads; ++frame) world.frames(1);
  for (auto& w : workers) w.join();
  // Workers may post after the loop's last frame. This frame drains the rest, giving 4 * 500 =
  // 2000 runs.
  world.frames(1);
  EXPECT_EQ(runs, kThreads * kPostsEach);
  EXPECT_EQ(offThread, 0);
}

}  // namespace
}  // namespace engine::testing
