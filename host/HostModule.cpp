#include "host/HostModule.h"

namespace host {

HostModule::~HostModule() = default;

}  // namespace host
