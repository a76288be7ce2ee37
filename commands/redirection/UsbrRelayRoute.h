// The cloud relay route of one USB redirection session: a relay client of
// the session's own serving a local SOCKS5 port, through which the tunnel
// reaches the managed system's redirection port and nothing else.
#pragma once

#include "core/CmdOption.h"
#include "core/relay/VeskClient.h"

#include <cstdint>
#include <memory>

namespace vantrel {

// Starts a relay client for `options` (-r, -rp, -rc, -rk, -rca) that lets
// through only the host option at `port`, and waits up to 10 seconds
// (through platform::clock) for its local port. The client and its port, or
// an empty pointer when no port came in time or the relay gave up (it has
// logged why; the client is stopped and its thread joined by then). Blocks
// the calling thread.
std::shared_ptr<VESK::Client> startUsbrRelay(const CCmdOption& options, std::uint16_t port, std::uint16_t& localPort);

}  // namespace vantrel
