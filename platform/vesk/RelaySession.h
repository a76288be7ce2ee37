// One connection accepted on the local listener: its SOCKS5 request (or, on a
// forward listener, the target at the listener's port), the filter, the relay
// connection (TLS, then HTTP CONNECT for the device) and the copying of bytes
// both ways until either side ends.
#pragma once

#include "net/Socks5Wire.h"
#include "net/Streams.h"
#include "net/TlsContext.h"
#include "platform/vesk/RelaySettings.h"

#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <memory>
#include <optional>
#include <string>

namespace platform::vesk {

class RelayClient;

class RelaySession : public std::enable_shared_from_this<RelaySession> {
public:
    RelaySession(RelayClient& owner, boost::asio::ip::tcp::socket client);
    ~RelaySession();
    RelaySession(const RelaySession&) = delete;
    RelaySession& operator=(const RelaySession&) = delete;

    // Serves the connection; keeps itself alive through `self`. I/O thread only.
    static boost::asio::awaitable<void> run(std::shared_ptr<RelaySession> self);
    // Ends both sides at once. I/O thread only.
    void close();

private:
    boost::asio::awaitable<std::optional<Endpoint_t>> readRequest();
    std::optional<Endpoint_t> forwardEndpoint() const;
    boost::asio::awaitable<pelk::net::Socks5ReplyCode> openRelay(const Endpoint_t& device, std::string& early);
    boost::asio::awaitable<void> reply(pelk::net::Socks5ReplyCode code, const Endpoint_t& device);
    void sendAtOnce();
    static boost::asio::awaitable<void> pumpToRelay(std::shared_ptr<RelaySession> self);
    static boost::asio::awaitable<void> pumpToClient(std::shared_ptr<RelaySession> self);

    RelayClient& owner_;
    boost::asio::ip::tcp::socket client_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::asio::steady_timer deadline_;
    std::unique_ptr<pelk::net::TlsContext> tls_;
    std::unique_ptr<pelk::net::TlsStream> relay_;
};

}  // namespace platform::vesk
