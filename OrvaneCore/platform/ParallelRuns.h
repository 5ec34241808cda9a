#pragma once

#include <cstddef>
#include <functional>

namespace orvane {

// Calls `run(first, last)` for `threads` contiguous runs that together cover 0 to `count`, the first
// on the caller's thread and each other on a thread of its own; a run whose thread cannot start is
// run on the caller's after its own. Returns once every run is done. `run` must not throw.
void runInParallel(std::size_t count, unsigned threads, const std::function<void(std::size_t, std::size_t)>& run);

// The threads for one pass over `files` files whose time goes to the kernel's calls for each: one per
// processor, at most 8 (beyond that they mostly wait on each other's locks); one for fewer than 256
// files, where starting threads costs more than it saves.
unsigned threadsForFiles(std::size_t files);

} // namespace orvane
