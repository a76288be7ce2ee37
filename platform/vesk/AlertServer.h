// The alert server of one settings handle: keeps the handle's target
// registered as an endpoint at the relay server and carries every alert the
// relay hands over on that registration to the local endpoint the filter
// names. Runs on two threads of its own: one for the I/O, one that opens the
// registrations and waits (through the clock) before trying again.
#pragma once

#include "platform/vesk/RelaySettings.h"

#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace platform::vesk {

class AlertTunnel;
struct AlertRegistration;

class AlertServer {
public:
    explicit AlertServer(const SettingsStore& settings);
    // Stops the server.
    ~AlertServer();
    AlertServer(const AlertServer&) = delete;
    AlertServer& operator=(const AlertServer&) = delete;

    // Starts the threads and blocks until the first registration is answered:
    // true when the relay server took it; false, the reason logged and the
    // server stopped, when it could not be made or was refused.
    bool start();
    // Closes the registration and every alert connection and waits for both
    // threads. Any thread but the server's own; may race start().
    void stop();

    enum class Outcome { Failed, Lost, HandedOver };

private:
    void registrationLoop();
    Outcome registerOnce();
    boost::asio::awaitable<Outcome> serveRegistration();
    boost::asio::awaitable<Outcome> awaitHandover(std::shared_ptr<AlertRegistration> registration, std::string head);
    void closeAll();

    const SettingsStore& settings_;
    // I/O thread only.
    std::set<AlertTunnel*> tunnels_;
    std::function<void()> closeRegistration_;
    std::optional<std::promise<bool>> firstAnswer_;

    std::atomic<bool> stopping_{false};
    std::mutex threadsMutex_;
    boost::asio::io_context io_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
    std::thread ioThread_;
    std::thread loopThread_;
};

}  // namespace platform::vesk
