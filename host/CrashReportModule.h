#pragma once

#include <memory>

#include "engine/EngineListeners.h"
#include "host/HostModule.h"
#include "sdk/crash/CrashReporter.h"

namespace sdk::crash {
class LocalCrashReporter;
}

namespace host {

// The crash-report SDK the game plays against when no real one is there: the local crash reporter,
// which keeps its reports in the data folder. Built before the first scene from config/crash.json (a
// missing file means the built-in defaults) and handed to the game through the engine's services.
// Headless default: the reporter's dependencies are all there.
//
// The reporter's dependency checks end at the end of the frame that asked for them, and that frame
// waits for their continuations on the reporter's worker, so a run logs them at the same frame every time.
class CrashReportModule final : public HostModule, private engine::FrameListener {
 public:
  static constexpr const char* kCrashFile = "config/crash.json";

  CrashReportModule();
  ~CrashReportModule() override;

  void configure(GameHost& host) override;

  // Null until configure has run.
  sdk::crash::LocalCrashReporter* crashReporter() const { return crash_.get(); }
  void setCrashDependencies(sdk::crash::DependencyStatus status);

 private:
  void afterFrame(engine::Engine& engine) override;

  std::unique_ptr<sdk::crash::LocalCrashReporter> crash_;
};

}  // namespace host
