// Sleeping hosts on a loopback range for discovery tests: a UDP socket on
// every address, all on one port, counts the presence pings that address gets
// and never answers; nothing listens there for TCP, so every Identify is
// refused, as by a controller that has not woken yet.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace vantrel::test {

class SilentHosts {
public:
    // `count` addresses from `first` (host order); port() is 0 when they
    // could not all be bound.
    SilentHosts(std::uint32_t first, std::size_t count) : pings_(count, 0) {
        for (std::size_t i = 0; i < count; ++i) {
            const int fd = bindUdp(first + static_cast<std::uint32_t>(i), port_);
            if (fd < 0) return;
            fds_.push_back({fd, POLLIN, 0});
        }
        reader_ = std::thread([this] { read(); });
    }
    ~SilentHosts() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        for (const pollfd& entry : fds_) ::close(entry.fd);
    }
    SilentHosts(const SilentHosts&) = delete;
    SilentHosts& operator=(const SilentHosts&) = delete;

    std::uint16_t port() const { return fds_.size() == pings_.size() ? port_ : 0; }

    // Waits until `total` pings have come in all, or `patience` has passed
    // (a guard against a scan that hangs); the number that came.
    std::size_t waitForPings(std::size_t total, std::chrono::seconds patience) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, patience, [&] { return sumLocked() >= total; });
        return sumLocked();
    }

    std::vector<std::size_t> pingsPerHost() {
        std::lock_guard lock(mutex_);
        return pings_;
    }

private:
    static int bindUdp(std::uint32_t address, std::uint16_t& port) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_port = htons(port);
        bound.sin_addr.s_addr = htonl(address);
        socklen_t size = sizeof bound;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&bound), size) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
            if (fd >= 0) ::close(fd);
            return -1;
        }
        port = ntohs(bound.sin_port);
        return fd;
    }

    std::size_t sumLocked() const { return std::accumulate(pings_.begin(), pings_.end(), std::size_t{0}); }

    void read() {
        while (!stop_) {
            if (::poll(fds_.data(), fds_.size(), 50) <= 0) continue;
            for (std::size_t i = 0; i < fds_.size(); ++i) {
                if ((fds_[i].revents & POLLIN) == 0) continue;
                char datagram[64];
                while (::recv(fds_[i].fd, datagram, sizeof datagram, 0) >= 0) {
                    std::lock_guard lock(mutex_);
                    ++pings_[i];
                }
            }
            arrived_.notify_all();
        }
    }

    std::vector<pollfd> fds_;
    std::uint16_t port_ = 0;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::size_t> pings_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

}  // namespace vantrel::test
