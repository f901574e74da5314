/*
 * Checks the crash SDK's dependencies at scene start and configures the SDK only when they are
 * available; any other status is logged and changes nothing.
 */
#include "game/ads/CrashlyticsInit.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "sdk/crash/CrashReporter.h"

namespace game {

void CrashlyticsInit::onStart() {
  sdk::crash::CrashReporter* reporter = engine().services().get<sdk::crash::CrashReporter>();
  if (!reporter) {
    engine().log().error("CrashlyticsInit: no crash-report SDK is available; crash reporting stays off");
    return;
  }
  // Fetched before the check starts, so the continuation captures the log and the reporter rather
  // than this component, which may be gone by then.
  engine::Log& log = engine().log();
  reporter->checkAndFixDependencies().continueWith(
      [reporter, &log](const sdk::crash::DependencyStatus& status) {
        if (status != sdk::crash::DependencyStatus::Available) {
          log.error("Could not resolve all dependencies of the crash-report SDK: " +
                    std::string(sdk::crash::toString(status)));
          return;
        }
        (void)reporter->defaultApp();
        reporter->setReportUncaughtExceptionsAsFatal(true);
      });
}

void CrashlyticsInit::bind(engine::Binder<CrashlyticsInit>&) {}

}  // namespace game
