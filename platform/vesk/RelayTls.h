// The TLS side of a relay connection: the client context that presents the
// relay client certificate and trusts only the relay CA, and the per-stream
// server name check.
#pragma once

#include "platform/vesk/RelaySettings.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>

#include <memory>
#include <string>

namespace platform::vesk {

using RelayStream = boost::asio::ssl::stream<boost::asio::ip::tcp::socket>;

// A context for `settings`, or null with `error` saying which file failed.
std::unique_ptr<boost::asio::ssl::context> makeRelayTlsContext(const RelaySettings& settings,
                                                              std::string& error);
// Sends the relay host as server name (when it is a name) and checks the
// server certificate against it.
void prepareRelayStream(RelayStream& stream, const std::string& relayHost);
// The reason of a failed relay exchange, for the log: the error and, when the
// server certificate was refused, why.
std::string relayTlsReason(RelayStream& stream, const boost::system::error_code& error);

// Lets a TLS 1.3 probe learn that the server accepted the client certificate
// (the server sends session tickets only after it checked it).
struct TicketWatch {
    void (*onTicket)(void* argument) = nullptr;
    void* argument = nullptr;
};
void watchSessionTickets(boost::asio::ssl::context& context);
// `watch` is the caller's and must outlive the stream's handshake and reads.
void setTicketWatch(RelayStream& stream, TicketWatch* watch);
bool negotiatedTls13(RelayStream& stream);

}  // namespace platform::vesk
