/*
 * Runs posted work in order on one thread, with a mutex guarding the queue and the stop flag.
 */
#include "sdk/crash/TaskWorker.h"

#include <utility>

namespace sdk::crash {

TaskWorker::TaskWorker() : thread_([this] { run(); }) {}

TaskWorker::~TaskWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void TaskWorker::post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  wake_.notify_one();
}

void TaskWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    // A stop request alone does not end the loop; the queue must also be empty.
    if (queue_.empty()) return;
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    // Unlocked so that the work can itself call post().
    lock.unlock();
    work();
    lock.lock();
  }
}

}  // namespace sdk::crash
