#include "runner/HostModule.h"

namespace runner {

HostModule::~HostModule() = default;

}  // namespace runner
