#include "runner/GameModules.h"

#include "runner/AdsModule.h"

namespace runner {

std::vector<std::unique_ptr<HostModule>> gameModules() {
  std::vector<std::unique_ptr<HostModule>> modules;
  // One line per module: modules.push_back(std::make_unique<SomeModule>());
  modules.push_back(std::make_unique<AdsModule>());
  return modules;
}

}  // namespace runner
