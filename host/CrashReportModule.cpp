/*
 * Connects a local crash reporter to the engine. configure reads the optional settings, builds the
 * reporter, publishes it as a service and joins the frame listeners; from then on afterFrame
 * closes each frame on it, and setCrashDependencies changes its status while the program runs.
 */
#include "host/CrashReportModule.h"

#include <nlohmann/json.hpp>

#include "base/BoundedJson.h"
#include "engine/Engine.h"
#include "engine/SceneDataError.h"
#include "host/GameHost.h"
#include "host/SettingsFile.h"
#include "sdk/local/crash/LocalCrashReporter.h"

namespace host {

namespace {

sdk::crash::DependencyStatus readStatus(const nlohmann::json& value, const char* file) {
  const auto status =
      value.is_string() ? sdk::crash::kDependencyStatusNames.parse(value.get<std::string>()) : std::nullopt;
  if (!status) {
    throw engine::SceneDataError(file, "/dependencyStatus",
                                 "expected one of " + sdk::crash::kDependencyStatusNames.wordList(", ") +
                                     ", found " + base::excerptOf(value));
  }
  return *status;
}

}  // namespace

// Defined here because the header only declares LocalCrashReporter, and unique_ptr needs the whole
// type to delete it.
CrashReportModule::CrashReportModule() = default;
CrashReportModule::~CrashReportModule() = default;

void CrashReportModule::configure(GameHost& host) {
  auto status = sdk::crash::DependencyStatus::Available;
  if (auto data = readSettingsFile(host.settings().assets, kCrashFile)) {
    refuseUnknownKeys(*data, kCrashFile, {"dependencyStatus"});
    if (data->contains("dependencyStatus")) status = readStatus(data->at("dependencyStatus"), kCrashFile);
  }
  // This has to come before the two registrations below: the service is a plain pointer into
  // crash_, and afterFrame dereferences it unchecked.
  crash_ = std::make_unique<sdk::crash::LocalCrashReporter>(host.settings().dataDir / "crashes", status);
  host.engine().services().provide<sdk::crash::CrashReporter>(crash_.get());
  host.engine().addListener(static_cast<FrameListener&>(*this));
}

void CrashReportModule::afterFrame(engine::Engine&) {
  crash_->endFrame();
}

// Needs configure to have run, since crash_ is null until then.
void CrashReportModule::setCrashDependencies(sdk::crash::DependencyStatus status) {
  crash_->setDependencyStatus(status);
}

}  // namespace host
