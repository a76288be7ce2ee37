// A small network for discovery tests: DASH simulators on several addresses
// of the loopback range, all on one port number for WS-Management (TCP) and
// the presence ping (UDP); stopped with the object.
#pragma once

#include "tests/unit/wsman/SimulatorProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace vantrel::test {

class SimulatorNetwork {
public:
    // `extra` goes to every simulator (for example "--rmcp-no-dash").
    explicit SimulatorNetwork(std::vector<std::string> hosts, std::vector<std::string> extra = {}) {
        for (int attempt = 0; attempt < 20 && port_ == 0; ++attempt) {
            const int port = freePortOn(hosts);
            if (port == 0) continue;
            std::vector<std::unique_ptr<pelk::test::SimulatorProcess>> started;
            bool all = true;
            for (const std::string& host : hosts) {
                std::vector<std::string> args = {"--host", host, "--port", std::to_string(port),
                                                 "--rmcp-port", std::to_string(port)};
                args.insert(args.end(), extra.begin(), extra.end());
                started.push_back(std::make_unique<pelk::test::SimulatorProcess>(args));
                if (started.back()->port() != port) all = false;
            }
            if (!all) continue;
            simulators_ = std::move(started);
            port_ = port;
        }
    }

    // 0 when the simulators did not come up.
    int port() const { return port_; }
    std::string portText() const { return std::to_string(port_); }

private:
    // A port number free for TCP and UDP on every host a moment ago.
    static int freePortOn(const std::vector<std::string>& hosts) {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, hosts.front().c_str(), &address.sin_addr);
        socklen_t size = sizeof address;
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), size);
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
        ::close(probe);
        const int port = ntohs(address.sin_port);
        for (const std::string& host : hosts)
            for (int type : {SOCK_STREAM, SOCK_DGRAM})
                if (!bindable(host, port, type)) return 0;
        return port;
    }

    static bool bindable(const std::string& host, int port, int type) {
        const int fd = ::socket(AF_INET, type, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, host.c_str(), &address.sin_addr);
        const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }

    std::vector<std::unique_ptr<pelk::test::SimulatorProcess>> simulators_;
    int port_ = 0;
};

// The three systems of the range 127.0.0.1 to 127.0.0.20 that the tests of
// this program share: started on first use, stopped at exit.
inline const SimulatorNetwork& sharedDiscoveryNetwork() {
    static const SimulatorNetwork network({"127.0.0.1", "127.0.0.7", "127.0.0.13"});
    return network;
}

}  // namespace vantrel::test
