#include "platform/SocketPeer.h"

#include <sys/socket.h>

#include <cerrno>
#include <system_error>

namespace orvane {

std::optional<pid_t> socketPeerProcess(int descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        throw std::system_error(errno, std::generic_category(), "read the peer of a local socket");
    // 0 is the kernel's word for a peer outside this PID namespace.
    if (size != sizeof credentials || credentials.pid <= 0)
        return std::nullopt;
    return credentials.pid;
}

} // namespace orvane
