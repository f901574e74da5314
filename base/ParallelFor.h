#pragma once

#include <cstddef>
#include <functional>

namespace base {

// How many threads `parallelFor` spreads work over, the caller's among them: one per core on the
// desktop; in the browser only the caller's, since its few workers are the SDK's.
std::size_t parallelWorkers();

// Calls `job(i)` once for every i in [0, count), on up to `workers` threads (the calling thread works
// too) and returns when all are done. The jobs must touch nothing one another write. An exception a
// job throws is rethrown here once every thread has stopped (the one of the lowest-numbered thread
// when several threw); the jobs not yet begun by then are left undone.
void parallelFor(std::size_t count, const std::function<void(std::size_t)>& job,
                 std::size_t workers = parallelWorkers());

}  // namespace base
