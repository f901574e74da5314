#include "sdk/local/crash/LocalCrashReporter.h"

#include <thread>
#include <utility>

#include "sdk/local/crash/FatalCrashHandler.h"
#include "sdk/local/crash/TaskWorker.h"

namespace sdk::crash {

LocalCrashReporter::LocalCrashReporter(std::filesystem::path crashFolder, DependencyStatus status)
    : crashFolder_(std::move(crashFolder)), status_(status), gate_(std::make_shared<Gate>()) {}

LocalCrashReporter::~LocalCrashReporter() {
  // What is due still ends and runs on the worker (a continuation may still switch reporting on).
  endFrame();
  {
    std::lock_guard lock(gate_->mutex);
    gate_->worker = nullptr;
  }
  // Joins. Not under mutex_, which a continuation still on its way out may need.
  std::unique_ptr<TaskWorker> worker;
  {
    std::lock_guard lock(mutex_);
    worker = std::move(worker_);
  }
  worker.reset();
  std::lock_guard lock(mutex_);
  if (fatalReporting_) FatalCrashHandler::uninstall();
}

Task<DependencyStatus> LocalCrashReporter::checkAndFixDependencies() {
  {
    std::lock_guard lock(mutex_);
    if (!worker_) {
      worker_ = std::make_unique<TaskWorker>();
      std::lock_guard gateLock(gate_->mutex);
      gate_->worker = worker_.get();
    }
  }
  Task<DependencyStatus>::Source source([gate = gate_](std::function<void()> work) {
    std::unique_lock lock(gate->mutex);
    if (gate->worker != nullptr) {
      gate->due.push_back(std::move(work));
      return;
    }
    lock.unlock();
    // The reporter is gone: the work still runs on a worker thread, one of its own.
    std::thread(std::move(work)).join();
  });
  {
    std::lock_guard lock(gate_->mutex);
    gate_->due.push_back([source, status = dependencyStatus()] { source.complete(status); });
  }
  return source.task();
}

void LocalCrashReporter::endFrame() {
  // A task that ends queues its continuations as new due work, so this goes round until nothing is due.
  for (;;) {
    std::vector<std::function<void()>> due;
    TaskWorker* worker = nullptr;
    {
      std::lock_guard lock(gate_->mutex);
      due.swap(gate_->due);
      worker = gate_->worker;
    }
    if (due.empty() || worker == nullptr) return;
    worker->runAndWait(std::move(due));
  }
}

const AppInstance& LocalCrashReporter::defaultApp() {
  std::lock_guard lock(mutex_);
  if (!app_) app_ = AppInstance{"default"};
  return *app_;
}

bool LocalCrashReporter::hasDefaultApp() const {
  std::lock_guard lock(mutex_);
  return app_.has_value();
}

void LocalCrashReporter::setReportUncaughtExceptionsAsFatal(bool on) {
  std::lock_guard lock(mutex_);
  if (on == fatalReporting_) return;
  if (on) {
    fatalReporting_ = FatalCrashHandler::install(crashFolder_);
  } else {
    FatalCrashHandler::uninstall();
    fatalReporting_ = false;
  }
}

bool LocalCrashReporter::reportsUncaughtExceptionsAsFatal() const {
  std::lock_guard lock(mutex_);
  return fatalReporting_;
}

}  // namespace sdk::crash
