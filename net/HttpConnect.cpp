/*
 * Asks an HTTP proxy for a tunnel: one CONNECT request goes out, the answer is read up to its
 * blank line, and what arrived is split into status, first line and early tunnel bytes. Only the
 * coroutine touches the stream; the other functions work on text alone. A proxy's refusal leaves
 * the error clear, so callers must check the status too.
 */
#include "net/HttpConnect.h"

#include <boost/asio/read_until.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

namespace pelk::net {
namespace {

namespace asio = boost::asio;

// An answer's head larger than this is not an HTTP proxy's.
constexpr std::size_t kMaxResponseHead = 16384;

}  // namespace

std::string connectAuthority(const std::string& host, const std::string& port)
{
    // The port comes separately, so a colon marks an IPv6 literal: "::1" with "443" gives
    // "[::1]:443", while "[::1]" keeps its own brackets.
    bool bareIpv6 = host.find(':') != std::string::npos && host.front() != '[';
    return (bareIpv6 ? "[" + host + "]" : host) + ":" + port;
}

std::string buildConnectRequest(const std::string& host, const std::string& port)
{
    std::string authority = connectAuthority(host, port);
    return "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n";
}

int connectResponseStatus(std::string_view head)
{
    constexpr std::string_view prefix = "HTTP/1.";
    // The length check keeps the fixed indexes below in range: "HTTP/1.1 200" is exactly 12
    // characters.
    if (head.substr(0, prefix.size()) != prefix || head.size() < 12)
        return -1;
    if (head[8] != ' ')
        return -1;
    int status = 0;
    for (std::size_t i = 9; i < 12; ++i) {
        if (head[i] < '0' || head[i] > '9')
            return -1;
        status = status * 10 + (head[i] - '0');
    }
    // A fourth digit, as in "HTTP/1.1 2000", is refused here.
    bool ends = head.size() == 12 || head[12] == ' ' || head[12] == '\r';
    return ends ? status : -1;
}

ConnectAnswer readConnectAnswer(std::string_view received, std::size_t headSize)
{
    ConnectAnswer answer;
    answer.status = connectResponseStatus(received.substr(0, headSize));
    answer.statusLine = std::string(received.substr(0, received.find('\r')));
    answer.early = std::string(received.substr(headSize));
    return answer;
}

template <class Stream>
asio::awaitable<ConnectAnswer> httpConnect(Stream& stream, std::string host, std::string port)
{
    ConnectAnswer answer;
    const std::string request = buildConnectRequest(host, port);
    co_await asio::async_write(stream, asio::buffer(request), asio::redirect_error(asio::use_awaitable, answer.error));
    if (answer.error)
        co_return answer;
    std::string head;
    // The read may run past the blank line; headSize ends just behind it, so the surplus in head
    // can be kept as early data. A head that outgrows the buffer's limit ends as an error.
    const std::size_t headSize =
        co_await asio::async_read_until(stream, asio::dynamic_buffer(head, kMaxResponseHead), "\r\n\r\n",
                                        asio::redirect_error(asio::use_awaitable, answer.error));
    if (answer.error)
        co_return answer;
    co_return readConnectAnswer(head, headSize);
}

template asio::awaitable<ConnectAnswer> httpConnect(TcpStream&, std::string, std::string);
template asio::awaitable<ConnectAnswer> httpConnect(TlsStream&, std::string, std::string);

}  // namespace pelk::net
