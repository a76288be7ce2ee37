/*
 * Drives a SOCKS5 handshake over an open stream as a fixed sequence: greeting, 2-byte method
 * choice, request, 4-byte reply header, then the bound address and port. Each read asks for
 * exactly the bytes of its part, so none of the target's data is consumed. The first failure ends
 * the exchange and is recorded with its step, which the predicates at the end use to tell a
 * proxy's fault from a refusal.
 */
#include "net/Socks5Client.h"

#include <vector>

#include <boost/asio/read.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include "net/IoDeadline.h"
#include "net/Socks5Wire.h"

namespace pelk::net {
namespace {

namespace asio = boost::asio;

using Bytes = std::vector<std::uint8_t>;

// The limit covers the whole buffer, not each partial write, and is lifted afterwards so that it
// cannot expire during a later, unbounded operation. Errors come back as a value, not an
// exception.
asio::awaitable<boost::system::error_code> writeAll(TcpStream& tcp, asio::const_buffer bytes,
                                                    std::optional<std::chrono::seconds> limit)
{
    boost::system::error_code ec;
    boundNextStep(tcp, limit);
    co_await asio::async_write(tcp, bytes, asio::redirect_error(asio::use_awaitable, ec));
    endBound(tcp, limit);
    co_return ec;
}

// Reads exactly `total` bytes into `into`; an end of stream before is an error.
asio::awaitable<boost::system::error_code> readExactly(TcpStream& tcp, Bytes& into, std::size_t total,
                                                       std::optional<std::chrono::seconds> limit)
{
    // The buffer's size sets how much async_read waits for, so the vector must have its full
    // length first.
    into.assign(total, 0);
    boost::system::error_code ec;
    boundNextStep(tcp, limit);
    co_await asio::async_read(tcp, asio::buffer(into), asio::redirect_error(asio::use_awaitable, ec));
    endBound(tcp, limit);
    co_return ec;
}

Socks5Result failedAt(Socks5Step step, boost::system::error_code error = {}, std::uint8_t code = 0)
{
    const Socks5Outcome outcome = step == Socks5Step::HostTooLong ? Socks5Outcome::HostNotSendable
                                  : step == Socks5Step::ReplyCode ? Socks5Outcome::Refused
                                                                  : Socks5Outcome::Failed;
    return Socks5Result{outcome, code, step, error};
}

// The bound address and port behind a successful reply header: read and dropped.
asio::awaitable<Socks5Result> skipBoundAddress(TcpStream& tcp, std::uint8_t type,
                                               std::optional<std::chrono::seconds> limit)
{
    Bytes bytes;
    std::size_t size = 0;
    switch (type) {
    case kSocksIpv4:
        size = 4;
        break;
    case kSocksIpv6:
        size = 16;
        break;
    case kSocksDomain:
        // A domain name carries its own length in one byte, which has to be read before the size
        // of the address is known.
        if (const auto ec = co_await readExactly(tcp, bytes, 1, limit))
            co_return failedAt(Socks5Step::ReadDomainLength, ec);
        size = bytes[0];
        break;
    default:
        co_return failedAt(Socks5Step::AddressType, {}, type);
    }
    if (const auto ec = co_await readExactly(tcp, bytes, size, limit))
        co_return failedAt(Socks5Step::ReadAddress, ec);
    // The port must leave the stream as well, or its two bytes would be taken for the target's
    // first ones.
    if (const auto ec = co_await readExactly(tcp, bytes, 2, limit))
        co_return failedAt(Socks5Step::ReadPort, ec);
    co_return Socks5Result{Socks5Outcome::Connected};
}

}  // namespace

asio::awaitable<Socks5Result> socks5Connect(TcpStream& tcp, std::string host, std::uint16_t port,
                                            std::optional<std::chrono::seconds> limit)
{
    // Built before anything is written, so an unsendable host leaves the stream untouched.
    const auto request = buildSocks5ConnectRequest(host, port);
    if (!request)
        co_return failedAt(Socks5Step::HostTooLong);
    if (const auto ec = co_await writeAll(tcp, asio::buffer(kSocks5Greeting), limit))
        co_return failedAt(Socks5Step::SendGreeting, ec);
    Bytes reply;
    if (const auto ec = co_await readExactly(tcp, reply, 2, limit))
        co_return failedAt(Socks5Step::ReadGreeting, ec);
    // A reply of 0x05, 0x02 gives code 2, the method chosen; with any other first byte the second
    // is not a SOCKS5 method, so the code is 0.
    if (!socks5MethodAccepted(reply))
        co_return failedAt(Socks5Step::GreetingRefused, {}, reply[0] == 0x05 ? reply[1] : 0);
    if (const auto ec = co_await writeAll(tcp, asio::buffer(*request), limit))
        co_return failedAt(Socks5Step::SendRequest, ec);
    if (const auto ec = co_await readExactly(tcp, reply, 4, limit))
        co_return failedAt(Socks5Step::ReadReplyHeader, ec);
    if (reply[0] != 0x05)
        co_return failedAt(Socks5Step::ReplyVersion);
    if (reply[1] != kSocksSucceeded)
        co_return failedAt(Socks5Step::ReplyCode, {}, reply[1]);
    co_return co_await skipBoundAddress(tcp, reply[3], limit);
}

bool refusedByRule(const Socks5Result& result)
{
    return result.outcome == Socks5Outcome::Refused && result.code == kSocksNotAllowed;
}

// Judged by the step alone. Once the request is being sent, a break no longer counts against the
// proxy; only a reply of the wrong version still does.
bool proxyFailedItself(const Socks5Result& result)
{
    switch (result.step) {
    case Socks5Step::SendGreeting:
    case Socks5Step::ReadGreeting:
    case Socks5Step::GreetingRefused:
    case Socks5Step::ReplyVersion:
        return true;
    default:
        return false;
    }
}

// Code 0 can only stand for another version here: version 5 with method 0 is accepted and never
// ends at this step.
bool proxyWantsAuthentication(const Socks5Result& result)
{
    return result.step == Socks5Step::GreetingRefused && result.code != 0;
}

std::string relayRefusalText(const std::string& host, std::uint16_t port)
{
    return "the cloud relay refused the connection to " + host + ":" + std::to_string(port);
}

bool relayFailedItself(const Socks5Result& result)
{
    return result.outcome == Socks5Outcome::Refused && result.code == kSocksGeneralFailure;
}

std::string relayFailureText() { return "the cloud relay got no answer from its relay server"; }

}  // namespace pelk::net
