// The stream types of the byte-stream stack: a TCP stream with its own
// deadline, TLS on top of it, and the address list a connect tries in order.
#pragma once

#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

namespace pelk::net {

using TcpStream = boost::beast::tcp_stream;
using TlsStream = boost::beast::ssl_stream<TcpStream>;
using Endpoints = std::vector<boost::asio::ip::tcp::endpoint>;

// The TCP stream under a stream of either kind.
inline TcpStream& tcpOf(TcpStream& stream) { return stream; }
inline TcpStream& tcpOf(TlsStream& stream) { return stream.next_layer(); }

}  // namespace pelk::net
