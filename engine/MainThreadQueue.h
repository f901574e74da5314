#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work that other threads hand to the game. The frame loop drains it at the start of a frame, so
// game code never runs anywhere but on the main thread.
class MainThreadQueue {
 public:
  void post(std::function<void()> work);
  // Runs what was posted before the call; work posted while draining waits for the next frame.
  void drain();
  bool empty() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace engine
