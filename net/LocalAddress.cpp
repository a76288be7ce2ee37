// The local address towards a host.
#include "net/LocalAddress.h"

#include <memory>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pelk::net {

namespace {

struct AddrInfoDeleter {
    void operator()(addrinfo* info) const { ::freeaddrinfo(info); }
};

// Connecting a datagram socket fixes its route, and with it the source address the system would
// use, which getsockname then reads back. A failing step leaves the result empty, so the caller
// moves on to the next candidate.
std::optional<std::string> localAddressOf(const addrinfo& candidate)
{
    const int fd = ::socket(candidate.ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> result;
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::connect(fd, candidate.ai_addr, candidate.ai_addrlen) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
        char text[INET6_ADDRSTRLEN] = {};
        // The address sits at a different offset in the two structures, so the pointer has to
        // follow the family the kernel reported in `local`.
        const void* address = local.ss_family == AF_INET
                                  ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(&local)->sin_addr)
                                  : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(&local)->sin6_addr);
        if (::inet_ntop(local.ss_family, address, text, sizeof text) != nullptr) {
            result = text;
        }
    }
    ::close(fd);
    return result;
}

}  // namespace

std::optional<std::string> localAddressTowards(const std::string& host, const std::string& port)
{
    std::string name = host;
    // getaddrinfo takes no brackets: "[::1]" becomes "::1". The size test leaves "[]" as it is.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
        name = name.substr(1, name.size() - 2);
    }
    addrinfo hints{};
    // With one socket type set, the list does not repeat an address for stream, datagram and raw
    // sockets.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    // Frees the whole list on every return below; `found` stays a borrowed pointer for the walk.
    std::unique_ptr<addrinfo, AddrInfoDeleter> owner(found);
    // IPv4 first: a firmware's HTTP client is most likely to reach that.
    for (int family : {AF_INET, AF_INET6}) {
        for (const addrinfo* candidate = found; candidate != nullptr; candidate = candidate->ai_next) {
            if (candidate->ai_family == family) {
                if (auto address = localAddressOf(*candidate)) {
                    return address;
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace pelk::net
