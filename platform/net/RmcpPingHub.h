// Presence pings of many hosts at once on one UDP socket. One thread sends
// what the callers ask for in batches, reads the replies in batches and gives
// each caller what a socket connected to its host and port alone would have
// given: the first datagram from exactly that address and port, or the
// end of the wait when the kernel reports the port or host unreachable, or
// nothing once the wait has passed. Datagrams from any other sender are
// dropped, as a connected socket drops them.
#pragma once

#include "platform/net/OwnedSocket.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform::net {

class RmcpPingHub {
public:
    // Opens the socket and starts the thread; throws std::system_error when
    // either cannot be made.
    RmcpPingHub();
    ~RmcpPingHub();
    RmcpPingHub(const RmcpPingHub&) = delete;
    RmcpPingHub& operator=(const RmcpPingHub&) = delete;

    // One Presence Ping to `address` (IPv4, host order) and `port`; blocks up
    // to `wait` for the pong. The result is that of sendRMCPPresencePing
    // (0, -10 or -1); `received` tells whether a datagram came. One ping to
    // one address and port at a time; any number of callers at once.
    int ping(std::uint32_t address, std::uint16_t port, std::chrono::milliseconds wait, bool& received);

private:
    using Clock = std::chrono::steady_clock;
    struct Request;
    struct Pending {
        Request* request;
        std::multimap<Clock::time_point, std::uint64_t>::iterator due;
    };

    void run();
    void admit(std::vector<Request*>& fresh);
    void sendAll(const std::vector<Request*>& fresh);
    void readReplies();
    void readErrors();
    void expire(Clock::time_point now);
    void finish(std::uint64_t key, int result, bool received);
    // Sleeps until the socket or a caller has something, or the next wait ends.
    void waitForWork();

    OwnedSocket udp_;
    OwnedSocket wake_;
    // Guards what the callers hand in and the thread's sleep.
    std::mutex mutex_;
    std::vector<Request*> submitted_;
    bool sleeping_ = false;
    bool stop_ = false;
    // Owned by the thread.
    std::unordered_map<std::uint64_t, Pending> pending_;
    std::multimap<Clock::time_point, std::uint64_t> deadlines_;
    std::thread thread_;
};

}  // namespace platform::net
