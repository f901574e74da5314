#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "sdk/SdkHandOff.h"

namespace sdk::ads {

// The thread a real ads SDK reports from. It does nothing but hand each report to PostToMain, so no
// game code ever runs on it.
class DeliveryWorker {
 public:
  explicit DeliveryWorker(PostToMain post);
  ~DeliveryWorker();
  DeliveryWorker(const DeliveryWorker&) = delete;
  DeliveryWorker& operator=(const DeliveryWorker&) = delete;

  // Returns once the worker has posted every report, in order. Waiting keeps runs deterministic: the
  // reports land in the main-thread queue before the frame that produced them ends.
  void deliver(std::vector<std::function<void()>> reports);

 private:
  void run();

  const PostToMain post_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::function<void()>> batch_;
  bool hasBatch_ = false;
  bool stop_ = false;
  // Last, so that it starts after everything it uses exists.
  std::thread thread_;
};

}  // namespace sdk::ads
