#pragma once

#include <memory>
#include <vector>

#include "host/HostModule.h"

namespace host {

// Every host module of the game, in the order they configure themselves and run after a frame.
std::vector<std::unique_ptr<HostModule>> gameModules();

}  // namespace host
