#pragma once

#include <filesystem>
#include <vector>

#include "host/GameHost.h"

namespace bench {

// The game as a player gets it, on the shipped scenes and settings of this checkout, with its save
// in `data` and its log kept off the benchmark's output.
host::GameHostSettings gameSettings(const std::filesystem::path& data);

// The middle of `samples` (the mean of the two middle ones for an even count); 0 for none.
double median(std::vector<double> samples);

}  // namespace bench
