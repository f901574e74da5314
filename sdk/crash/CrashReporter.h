#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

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

inline constexpr std::array<std::string_view, 8> kDependencyStatusNames = {"Available",
                                                                           "UnavailableDisabled",
                                                                           "UnavailableInvalid",
                                                                           "UnavailableMissing",
                                                                           "UnavailablePermission",
                                                                           "UnavailableUpdating",
                                                                           "UnavailableUpdateRequired",
                                                                           "UnavailableOther"};

inline std::string_view toString(DependencyStatus status) {
  return kDependencyStatusNames.at(static_cast<std::size_t>(status));
}

inline std::optional<DependencyStatus> dependencyStatusFromString(std::string_view name) {
  for (std::size_t i = 0; i < kDependencyStatusNames.size(); ++i) {
    if (kDependencyStatusNames[i] == name) return static_cast<DependencyStatus>(i);
  }
  return std::nullopt;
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
