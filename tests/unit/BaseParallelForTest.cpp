// Work shared out over threads: every job done once, whatever the count and the threads, and a job's
// failure brought back to the caller after the threads have stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "base/ParallelFor.h"

namespace {

TEST(BaseParallelForThreaded, EveryJobRunsExactlyOnce) {
  const struct {
    std::size_t count, workers;
  } cases[] = {{0, 4}, {1, 4}, {3, 8}, {500, 1}, {5000, 8}, {5000, 0}};
  for (const auto& c : cases) {
    std::vector<int> runs(c.count, 0);  // each job writes its own entry only
    base::parallelFor(
        c.count, [&](std::size_t i) { ++runs[i]; }, c.workers);
    for (std::size_t i = 0; i < c.count; ++i) {
      ASSERT_EQ(runs[i], 1) << "job " << i << " of " << c.count << " on " << c.workers << " threads";
    }
  }
}

TEST(BaseParallelForThreaded, AFailingJobIsRethrownOnceAllThreadsStop) {
  // On one thread the jobs after the failure are left undone; on several, the others stop soon.
  for (const std::size_t workers : {std::size_t{1}, std::size_t{8}}) {
    std::atomic<int> running{0}, done{0};
    try {
      base::parallelFor(
          2000,
          [&](std::size_t i) {
            ++running;
            if (i == 37) {
              --running;
              throw std::runtime_error("job 37 failed");
            }
            ++done;
            --running;
          },
          workers);
      FAIL() << "the failure was lost on " << workers << " threads";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "job 37 failed");
    }
    // Nothing runs on after the call is back.
    EXPECT_EQ(running.load(), 0) << workers << " threads";
    if (workers == 1) {
      EXPECT_EQ(done.load(), 37);
    }
  }
}

}  // namespace
