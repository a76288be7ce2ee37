#include "commands/redirection/UsbrRelayRoute.h"

#include "platform/Clock.h"

#include <chrono>
#include <exception>
#include <string>
#include <thread>

namespace vantrel {

namespace {

constexpr auto kLongestWait = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(100);

// Only the session's own host (exactly as given) at the redirection port: the
// relay must not become a way into other devices.
VESK::Filter sessionFilter(std::string host, std::string port)
{
    return [host = std::move(host), port = std::move(port)](Endpoint_t* endpoint) {
        const char* asked = Endpoint_get_host(endpoint);
        const char* askedPort = Endpoint_get_port(endpoint);
        return asked != nullptr && askedPort != nullptr && host == asked && port == askedPort;
    };
}

std::uint16_t awaitLocalPort(VESK::Client& client)
{
    platform::Clock& clock = platform::clock();
    const auto end = clock.now() + kLongestWait;
    for (;;) {
        const std::uint16_t port = vesk_client_localport(client.handle());
        if (port != 0 || client.relayEnded || clock.now() >= end) {
            return port;
        }
        clock.sleepFor(kPollInterval);
    }
}

}  // namespace

std::shared_ptr<VESK::Client> startUsbrRelay(const CCmdOption& options, std::uint16_t port, std::uint16_t& localPort)
{
    std::shared_ptr<VESK::Client> client = VESK::createVESKClient();
    client->setEndpoint(options.host, options.relayHost, options.relayPort);
    client->setCertFiles(options.relayCertFile, options.relayKeyFile, options.relayCaFile);
    client->setFilter(sessionFilter(options.host, std::to_string(port)));
    // The client joins this thread before it goes (after stopping the relay),
    // so the thread may use it without holding a reference.
    VESK::Client* raw = client.get();
    client->setThread(std::make_unique<std::thread>([raw] {
        try {
            vesk_client_init(raw->handle(), kVeskModeSocks5, "", "");
        } catch (const std::exception&) {
            // Ended all the same: the session sees no port and says so.
        }
        raw->relayEnded = true;
    }));
    localPort = awaitLocalPort(*client);
    if (localPort == 0) {
        client.reset();
    }
    return client;
}

}  // namespace vantrel
