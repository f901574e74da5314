#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sdk::crash {

// The worker thread of the crash reporter's task system: runs each batch it is given in order, while the
// thread that gave it waits.
class TaskWorker {
 public:
  TaskWorker();
  ~TaskWorker();
  TaskWorker(const TaskWorker&) = delete;
  TaskWorker& operator=(const TaskWorker&) = delete;

  // Returns once the worker has run every piece of `batch` and let go of it.
  void runAndWait(std::vector<std::function<void()>> batch);
  std::thread::id threadId() const { return thread_.get_id(); }

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  bool busy_ = false;
  bool stop_ = false;
  // Last, so that it starts after everything it uses exists.
  std::thread thread_;
};

}  // namespace sdk::crash
