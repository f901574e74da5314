#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace sdk::crash {

// The worker thread of the crash reporter's task system: runs posted work in order.
class TaskWorker {
 public:
  TaskWorker();
  // Runs what is still queued, then joins.
  ~TaskWorker();
  TaskWorker(const TaskWorker&) = delete;
  TaskWorker& operator=(const TaskWorker&) = delete;

  void post(std::function<void()> work);
  std::thread::id threadId() const { return thread_.get_id(); }

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stop_ = false;
  // Last, so that it starts after everything it uses exists.
  std::thread thread_;
};

}  // namespace sdk::crash
