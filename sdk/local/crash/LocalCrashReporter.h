#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "sdk/crash/CrashReporter.h"

namespace sdk::crash {

class TaskWorker;

// A crash reporter that writes its reports into a local folder (the game passes "<data dir>/crashes")
// instead of sending them anywhere. The dependency check ends with a configured status, so tests and
// scripts can make it fail.
//
// Its tasks end at a fixed moment: the worker runs nothing until endFrame(), which ends every task asked
// for since the last call, runs their continuations (and whatever those queue) on the worker, and
// returns once all of it has run. The host calls it after every frame, so a check asked for in a frame
// ends, and its continuation logs, at the end of that same frame, run after run.
class LocalCrashReporter final : public CrashReporter {
 public:
  explicit LocalCrashReporter(std::filesystem::path crashFolder,
                              DependencyStatus status = DependencyStatus::Available);
  // Puts back the process's own crash handling if this reporter switched it on.
  ~LocalCrashReporter() override;
  LocalCrashReporter(const LocalCrashReporter&) = delete;
  LocalCrashReporter& operator=(const LocalCrashReporter&) = delete;

  Task<DependencyStatus> checkAndFixDependencies() override;
  const AppInstance& defaultApp() override;
  void setReportUncaughtExceptionsAsFatal(bool on) override;

  // Call on the thread that asks for the checks, never from a continuation (it would wait for itself).
  void endFrame();

  void setDependencyStatus(DependencyStatus status) { status_ = status; }
  DependencyStatus dependencyStatus() const { return status_; }
  bool hasDefaultApp() const;
  bool reportsUncaughtExceptionsAsFatal() const;
  const std::filesystem::path& crashFolder() const { return crashFolder_; }

 private:
  const std::filesystem::path crashFolder_;
  std::atomic<DependencyStatus> status_;
  // The start-up continuation calls in from the task worker while the game may ask on the main thread.
  mutable std::mutex mutex_;
  std::optional<AppInstance> app_;
  bool fatalReporting_ = false;
  std::unique_ptr<TaskWorker> worker_;

  // Tasks reach the worker through this, so a task that outlives the reporter never posts to a
  // worker that is gone. Work waits in `due` until endFrame() hands it over.
  struct Gate {
    std::mutex mutex;
    TaskWorker* worker = nullptr;
    std::vector<std::function<void()>> due;
  };
  std::shared_ptr<Gate> gate_;
};

}  // namespace sdk::crash
