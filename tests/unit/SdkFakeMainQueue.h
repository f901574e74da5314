#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "sdk/SdkHandOff.h"

namespace sdk::testing {

// Stands in for the engine's main-thread queue: remembers which thread posted each report, and runs
// them only when the test drains it, on the test's own thread.
class FakeMainQueue {
 public:
  PostToMain poster() {
    return [this](std::function<void()> work) {
      std::lock_guard lock(mutex_);
      pending_.push_back(std::move(work));
      posters_.push_back(std::this_thread::get_id());
    };
  }

  // Runs what was posted before the call.
  int drain() {
    std::vector<std::function<void()>> work;
    {
      std::lock_guard lock(mutex_);
      work.swap(pending_);
    }
    for (auto& w : work) w();
    return static_cast<int>(work.size());
  }

  std::size_t pending() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
  }

  std::vector<std::thread::id> posters() const {
    std::lock_guard lock(mutex_);
    return posters_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  std::vector<std::thread::id> posters_;
};

}  // namespace sdk::testing
