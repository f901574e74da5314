/*
 * Spreads a counted loop over threads made for the call, which draw indices from one shared atomic
 * counter, so a thread with short jobs simply takes more.
 */
#include "base/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace base {

std::size_t parallelWorkers() {
#ifdef __EMSCRIPTEN__
  return 1;
#else
  return std::max(1u, std::thread::hardware_concurrency());
#endif
}

void parallelFor(std::size_t count, const std::function<void(std::size_t)>& job, std::size_t workers) {
  // The caller takes one share: count 3 with workers 8 gives 2 helpers, and count 0 gives 0
  // instead of wrapping.
  const std::size_t helpers = std::min(count, std::max<std::size_t>(workers, 1)) - (count > 0 ? 1 : 0);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::exception_ptr> failures(helpers + 1);
  auto work = [&](std::size_t worker) {
    try {
      for (std::size_t i = next++; i < count && !failed; i = next++) job(i);
    } catch (...) {
      // Each thread writes only its own slot, so no lock is needed.
      failures[worker] = std::current_exception();
      failed = true;
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(work, t + 1);
  work(0);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace base
