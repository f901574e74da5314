/*
 * Hands batches of reports to PostToMain from a separate thread while the caller waits. hasBatch_
 * stays true from the moment deliver() fills the slot until run() has posted the last report.
 */
#include "sdk/local/ads/DeliveryWorker.h"

#include <utility>

namespace sdk::ads {

DeliveryWorker::DeliveryWorker(PostToMain post) : post_(std::move(post)), thread_([this] { run(); }) {}

DeliveryWorker::~DeliveryWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void DeliveryWorker::deliver(std::vector<std::function<void()>> reports) {
  if (reports.empty()) return;
  std::unique_lock lock(mutex_);
  // There is a single slot, so calls to deliver() must not overlap.
  batch_ = std::move(reports);
  hasBatch_ = true;
  wake_.notify_one();
  done_.wait(lock, [this] { return !hasBatch_; });
}

void DeliveryWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return hasBatch_ || stop_; });
    if (!hasBatch_) return;
    std::vector<std::function<void()>> batch = std::move(batch_);
    batch_.clear();
    lock.unlock();
    for (auto& report : batch) post_(std::move(report));
    lock.lock();
    // Cleared after the last post, because this is what lets deliver() return.
    hasBatch_ = false;
    done_.notify_one();
  }
}

}  // namespace sdk::ads
