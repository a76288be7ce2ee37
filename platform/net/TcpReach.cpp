/*
 * Makes a TCP connection with a time limit by starting a non-blocking connect, polling until the
 * deadline and then switching the socket back to blocking mode. One deadline, taken before the
 * socket is made, covers the whole attempt. An early return lets the OwnedSocket go out of scope,
 * and the caller gets an empty one.
 */
#include "platform/net/TcpReach.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace platform::net {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the connect in progress to end; true once it has succeeded.
bool connectFinished(int fd, Clock::time_point deadline) {
    for (;;) {
        // Worked out anew on each pass, so that interrupted polls do not stretch the limit.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd entry{fd, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        // A failed connect makes the socket writable too, so only a zero SO_ERROR proves success.
        int error = 0;
        socklen_t size = sizeof error;
        return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
}

bool makeBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

OwnedSocket connectIPv4Within(std::uint32_t address, std::uint16_t port, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    OwnedSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!socket) return {};
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = htonl(address);
    // On loopback a refusal comes back within the call itself.
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS || !connectFinished(socket.get(), deadline)) return {};
    }
    if (!makeBlocking(socket.get())) return {};
    return socket;
}

}  // namespace platform::net
