// A plain TCP connect to an IPv4 address with a time limit: no resolver, no
// event loop, so that a scan learns cheaply whether a host takes connections.
#pragma once

#include "platform/net/OwnedSocket.h"

#include <chrono>
#include <cstdint>

namespace platform::net {

// The socket (blocking, close-on-exec) connected to `address` (host order)
// and `port`, or an empty one when the connection was refused, failed or was
// not made within `limit`.
OwnedSocket connectIPv4Within(std::uint32_t address, std::uint16_t port, std::chrono::milliseconds limit);

}  // namespace platform::net
