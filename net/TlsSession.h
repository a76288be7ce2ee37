// One TLS client connection over an open TCP stream: which server it expects,
// the bounded handshake, and the texts of a TLS failure for logs and errors.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>

#include "net/Streams.h"

namespace pelk::net {

// The server certificate must name `host` (a DNS name or an IP address;
// brackets around an IPv6 literal are dropped), as RFC 6125 says, without
// partial wildcards. Set before the handshake; checked only when the context
// verifies the peer.
void checkPeerName(TlsStream& stream, std::string_view host);
// Names `host` to the server (SNI) when it is a name rather than an address.
void sendServerName(TlsStream& stream, const std::string& host);

// The client handshake. With a `limit` it ends with boost::beast::error::timeout
// when that passes; without one the caller bounds it.
boost::asio::awaitable<boost::system::error_code> handshakeTls(TlsStream& stream,
                                                              std::optional<std::chrono::seconds> limit);

// Why our side refused the server's certificate in the handshake just ended.
enum class PeerRefusal { none, untrusted, wrongName };
struct PeerCertificateRefusal {
    PeerRefusal kind = PeerRefusal::none;
    std::string reason;  // OpenSSL's words for it, "self-signed certificate" say
};
PeerCertificateRefusal peerCertificateRefusal(TlsStream& stream);

// For a log: the error and, when the server certificate was refused, why.
std::string tlsFailureReason(TlsStream& stream, const boost::system::error_code& error);
// "SSL connection error: <reason>" when TLS itself reported the failure (an alert
// from the peer or a broken record); nothing when the connection merely ended.
std::optional<std::string> tlsRefusalText(const boost::system::error_code& error);

}  // namespace pelk::net
