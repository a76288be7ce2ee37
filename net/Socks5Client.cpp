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

asio::awaitable<bool> writeAll(TcpStream& tcp, asio::const_buffer bytes, std::optional<std::chrono::seconds> limit)
{
    boost::system::error_code ec;
    boundNextStep(tcp, limit);
    co_await asio::async_write(tcp, bytes, asio::redirect_error(asio::use_awaitable, ec));
    endBound(tcp, limit);
    co_return !ec;
}

// Reads until `into` holds `total` bytes.
asio::awaitable<bool> readUpTo(TcpStream& tcp, Bytes& into, std::size_t total,
                               std::optional<std::chrono::seconds> limit)
{
    const std::size_t have = into.size();
    into.resize(total);
    boost::system::error_code ec;
    boundNextStep(tcp, limit);
    co_await asio::async_read(tcp, asio::buffer(into.data() + have, total - have),
                              asio::redirect_error(asio::use_awaitable, ec));
    endBound(tcp, limit);
    co_return !ec;
}

}  // namespace

asio::awaitable<Socks5Result> socks5Connect(TcpStream& tcp, std::string host, std::uint16_t port,
                                            std::optional<std::chrono::seconds> limit)
{
    const auto request = buildSocks5ConnectRequest(host, port);
    if (!request)
        co_return Socks5Result{Socks5Outcome::HostNotSendable};
    Bytes reply;
    bool ok = co_await writeAll(tcp, asio::buffer(kSocks5Greeting), limit);
    if (ok)
        ok = co_await readUpTo(tcp, reply, 2, limit);
    if (!ok || !socks5MethodAccepted(reply))
        co_return Socks5Result{Socks5Outcome::Failed};
    reply.clear();
    ok = co_await writeAll(tcp, asio::buffer(*request), limit);
    if (!ok)
        co_return Socks5Result{Socks5Outcome::Failed};
    while (true) {
        const Socks5Reply parsed = parseSocks5Reply(reply);
        switch (parsed.state) {
        case Socks5ReplyState::Succeeded:
            co_return Socks5Result{Socks5Outcome::Connected};
        case Socks5ReplyState::NeedMore:
            ok = co_await readUpTo(tcp, reply, parsed.size, limit);
            if (!ok)
                co_return Socks5Result{Socks5Outcome::Failed};
            break;
        case Socks5ReplyState::Refused:
            co_return Socks5Result{Socks5Outcome::Refused, parsed.code};
        case Socks5ReplyState::Malformed:
            co_return Socks5Result{Socks5Outcome::Failed};
        }
    }
}

}  // namespace pelk::net
