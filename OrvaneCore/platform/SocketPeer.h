#pragma once

#include <sys/types.h>

#include <optional>

namespace orvane {

// The process at the other end of the connected local (AF_UNIX) socket `descriptor`, as the kernel
// recorded it when that end connected or listened (SO_PEERCRED): the process itself, not what a
// file or a message claims. Nothing when the kernel cannot name it in this process's view (the peer
// lives in another PID namespace). Throws std::system_error when the descriptor is no such socket.
std::optional<pid_t> socketPeerProcess(int descriptor);

} // namespace orvane
