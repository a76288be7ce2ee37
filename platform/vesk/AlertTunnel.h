// One alert handed over by the relay server: the endpoint it names is checked
// against the registered one and offered to the filter, the local endpoint the
// filter leaves is connected, and bytes are copied both ways until either
// side ends.
#pragma once

#include "net/Streams.h"
#include "net/TlsContext.h"
#include "platform/vesk/RelaySettings.h"

#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <functional>
#include <memory>
#include <string>

namespace platform::vesk {

class AlertTunnel : public std::enable_shared_from_this<AlertTunnel> {
public:
    // Takes the relay connection on which the handover of `endpoint` came, and
    // the bytes of the sender that came in behind its head. `onEnd` is called
    // from the destructor. I/O thread only.
    AlertTunnel(std::unique_ptr<pelk::net::TlsContext> tls, std::unique_ptr<pelk::net::TlsStream> relay,
                Endpoint_t endpoint, std::string early, std::function<void(AlertTunnel*)> onEnd);
    ~AlertTunnel();
    AlertTunnel(const AlertTunnel&) = delete;
    AlertTunnel& operator=(const AlertTunnel&) = delete;

    // Answers the handover and serves the tunnel; keeps itself alive through `self`.
    static boost::asio::awaitable<void> run(std::shared_ptr<AlertTunnel> self, const SettingsStore& settings);
    // Ends both sides at once.
    void close();

private:
    boost::asio::awaitable<int> openLocal(const SettingsStore& settings);
    static boost::asio::awaitable<void> copyThenClose(std::shared_ptr<AlertTunnel> self, bool toLocal);

    std::unique_ptr<pelk::net::TlsContext> tls_;
    std::unique_ptr<pelk::net::TlsStream> relay_;
    pelk::net::TcpStream local_;
    boost::asio::ip::tcp::resolver resolver_;
    Endpoint_t endpoint_;
    std::string early_;
    std::function<void(AlertTunnel*)> onEnd_;
};

}  // namespace platform::vesk
