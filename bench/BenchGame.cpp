/*
 * Gives the benchmarks their common game settings and a median for their samples.
 */
#include "bench/BenchGame.h"

#include <algorithm>
#include <cstddef>

namespace bench {

host::GameHostSettings gameSettings(const std::filesystem::path& data) {
  host::GameHostSettings settings = host::GameHostSettings::forGame();
  settings.assets = BUSGAME_SOURCE_DIR;
  settings.dataDir = data;
  settings.logToStderr = false;
  return settings;
}

// Sorts its own copy, so the caller's order stays. For 4, 1, 3, 2 the result is 2.5.
double median(std::vector<double> samples) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  const std::size_t mid = samples.size() / 2;
  return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
}

}  // namespace bench
