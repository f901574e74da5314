#pragma once

#include <memory>
#include <vector>

#include "runner/HostModule.h"

namespace runner {

// Every host module of the game, in the order they configure themselves and run after a frame.
std::vector<std::unique_ptr<HostModule>> gameModules();

}  // namespace runner
