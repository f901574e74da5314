#include "sdk/local/crash/TaskWorker.h"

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

void TaskWorker::runAndWait(std::vector<std::function<void()>> batch) {
  std::unique_lock lock(mutex_);
  for (auto& work : batch) queue_.push_back(std::move(work));
  wake_.notify_one();
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void TaskWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    work();
    // The work's captures go before the worker counts as idle: a waiter may free what they refer to.
    work = nullptr;
    lock.lock();
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace sdk::crash
