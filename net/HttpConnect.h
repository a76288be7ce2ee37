// HTTP CONNECT (RFC 9110, section 9.3.6): asking an HTTP proxy (the relay
// server) for a tunnel to a host, on a stream that is already open. The request
// text and the reading of the answer's head stand apart so they can be tested.
#pragma once

#include <string>
#include <string_view>
#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>

#include "net/Streams.h"

namespace pelk::net {

// "host:port" as a CONNECT target; an IPv6 literal gets its square brackets.
std::string connectAuthority(const std::string& host, const std::string& port);
std::string buildConnectRequest(const std::string& host, const std::string& port);
// The status code of an answer's head (status line and headers, up to the
// blank line); -1 when the status line is not "HTTP/1.x NNN ...".
int connectResponseStatus(std::string_view head);

struct ConnectAnswer {
    boost::system::error_code error;  // the exchange broke off; nothing else is set
    int status = -1;                  // as connectResponseStatus reads it
    std::string statusLine;           // the answer's first line, for the log
    std::string early;                // tunnel bytes that came in behind the head
};

// The answer whose head (status line and headers) fills the first `headSize`
// bytes of `received`; what follows it is early tunnel data.
ConnectAnswer readConnectAnswer(std::string_view received, std::size_t headSize);

// Sends the CONNECT request for `host`:`port` and reads the answer's head. The
// tunnel is open when the status is 2xx; `early` then belongs to it.
template <class Stream>
boost::asio::awaitable<ConnectAnswer> httpConnect(Stream& stream, std::string host, std::string port);

extern template boost::asio::awaitable<ConnectAnswer> httpConnect(TcpStream&, std::string, std::string);
extern template boost::asio::awaitable<ConnectAnswer> httpConnect(TlsStream&, std::string, std::string);

}  // namespace pelk::net
