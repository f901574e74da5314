/*
 * Builds a new set of modules on each call and gives the caller ownership; GameHost configures
 * them front to back, so a module's configure has returned before that of the next one in the list
 * begins.
 */
#include "host/GameModules.h"

#include "host/AdNetworkModule.h"
#include "host/ConsentHostModule.h"
#include "host/CrashReportModule.h"
#include "host/PhysicsModule.h"
#include "host/WindowModule.h"

namespace host {

std::vector<std::unique_ptr<HostModule>> gameModules() {
  std::vector<std::unique_ptr<HostModule>> modules;
  // One line per module: modules.push_back(std::make_unique<SomeModule>());
  modules.push_back(std::make_unique<AdNetworkModule>());
  modules.push_back(std::make_unique<ConsentHostModule>());
  modules.push_back(std::make_unique<CrashReportModule>());
  modules.push_back(std::make_unique<PhysicsModule>());
  modules.push_back(std::make_unique<WindowModule>());
  return modules;
}

}  // namespace host
