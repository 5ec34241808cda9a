#pragma once

#include <cstddef>
#include <functional>

namespace orvane {

// Calls `run(first, last)` for `threads` contiguous runs that together cover 0 to `count`, the first
// on the caller's thread and each other on a thread of its own; a run whose thread cannot start is
// run on the caller's after its own. Returns once every run is done. `run` must not throw.
void runInParallel(std::size_t count, unsigned threads, const std::function<void(std::size_t, std::size_t)>& run);

} // namespace orvane
