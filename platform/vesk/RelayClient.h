// The running relay client of one settings handle: checks that the relay
// server accepts us, then serves the local listener (SOCKS5 or a plain
// forward) and its relay connections on one I/O loop until stopped.
#pragma once

#include "platform/vesk/RelaySettings.h"

#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace platform::vesk {

class RelaySession;

// What a connection on the local listener speaks first: a SOCKS5 request
// naming its endpoint, or nothing (it goes to the target at the listener's port).
enum class ListenerKind { Socks5, Forward };

class RelayClient {
public:
    RelayClient(const SettingsStore& settings, ListenerKind listener);
    RelayClient(const RelayClient&) = delete;
    RelayClient& operator=(const RelayClient&) = delete;

    // Runs on the calling thread until stop(): 0 then, -1 when the relay could
    // not come up (the reason is logged). `boundPort` holds the listener's port
    // while it is open.
    int run(const std::string& localPort, std::atomic<std::uint16_t>& boundPort);
    // Closes the listener and every relay connection; any thread.
    void stop();

    // For the sessions, on the I/O thread.
    boost::asio::io_context& context() { return io_; }
    const SettingsStore& settings() const { return settings_; }
    ListenerKind listener() const { return listener_; }
    void add(RelaySession* session) { sessions_.insert(session); }
    void remove(RelaySession* session) { sessions_.erase(session); }

private:
    boost::asio::awaitable<void> start(std::uint16_t port, std::atomic<std::uint16_t>& boundPort);
    boost::asio::awaitable<std::string> probeRelayServer(const RelaySettings& settings);
    boost::asio::awaitable<void> acceptLoop();
    void closeAll();

    const SettingsStore& settings_;
    ListenerKind listener_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::set<RelaySession*> sessions_;
    std::function<void()> cancelProbe_;
    bool stopping_ = false;
    int result_ = 0;
};

}  // namespace platform::vesk
