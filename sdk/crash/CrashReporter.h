#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/NameTable.h"
#include "sdk/crash/Task.h"

namespace sdk::crash {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdateRequired,
  UnavailableOther,
};

inline constexpr base::NameTable<DependencyStatus, 8> kDependencyStatusNames{{{
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdateRequired"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
}}};

inline std::string_view toString(DependencyStatus status) {
  return kDependencyStatusNames.word(status);
}

inline std::optional<DependencyStatus> dependencyStatusFromString(std::string_view name) {
  return kDependencyStatusNames.parse(name);
}

struct AppInstance {
  std::string name;
};

// The crash-report SDK as the game's start-up sees it.
class CrashReporter {
 public:
  virtual ~CrashReporter() = default;

  // Ends with Available or the reason the SDK cannot run; continuations run on a worker thread.
  virtual Task<DependencyStatus> checkAndFixDependencies() = 0;
  // Obtaining the default app creates it.
  virtual const AppInstance& defaultApp() = 0;
  // From `true` on, an uncaught exception or a fatal signal writes a crash report and ends the process.
  virtual void setReportUncaughtExceptionsAsFatal(bool on) = 0;
};

}  // namespace sdk::crash
