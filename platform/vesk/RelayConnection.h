// The connection to the relay server that the start-up check and every relayed
// connection open: TLS with the relay client certificate, trusting only the
// relay CA, the relay host named (SNI) and checked against its certificate.
#pragma once

#include "net/Streams.h"
#include "net/TlsContext.h"
#include "platform/vesk/RelaySettings.h"

#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <string>

namespace platform::vesk {

// A context for `settings`, or null with `error` saying which file failed.
std::unique_ptr<pelk::net::TlsContext> makeRelayTlsContext(const RelaySettings& settings, std::string& error);

// A stream to the relay host of `settings`, not yet connected.
std::unique_ptr<pelk::net::TlsStream> makeRelayStream(boost::asio::io_context& io, pelk::net::TlsContext& context,
                                                      const std::string& relayHost);

enum class RelayStep { Connect, Handshake };

// Resolves the relay server, connects and shakes hands. Throws
// boost::system::system_error; `reached` then tells the step that failed.
// Bounded by the caller, who closes the stream at any step (cancelling
// `resolver` too): the attempt then ends with operation_aborted.
boost::asio::awaitable<void> openRelayConnection(pelk::net::TlsStream& stream,
                                                 boost::asio::ip::tcp::resolver& resolver,
                                                 const RelaySettings& settings, RelayStep& reached);

}  // namespace platform::vesk
