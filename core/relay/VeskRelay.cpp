#include "core/relay/VeskRelay.h"

#include "core/MessageCatalog.h"
#include "core/relay/VeskClient.h"
#include "core/relay/VeskLogBridge.h"
#include "wsman/PelkError.h"

#include <chrono>
#include <iostream>
#include <locale>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace vantrel {
namespace {

// How long the relay's start-up may take: the fixed first wait,
// then as long as the relay thread is still coming up.
constexpr auto kFirstWait = std::chrono::seconds(1);
constexpr auto kLongestStart = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(100);

std::mutex relayMutex;
std::shared_ptr<VESK::Client> relayClient;
// Every (host, port) that a command of this process started or re-targeted the
// running relay for; batch workers share the relay and each needs its own target.
std::set<std::pair<std::string, std::string>> relayTargets;  // under relayMutex

// The client owns this thread and joins it before it goes, so the thread may
// use it without holding a reference (which would keep the relay alive).
void runRelay(VESK::Client* client, std::string localPort) {
    try {
        vesk_client_init(client->handle(), 1, "", localPort.c_str());
    } catch (const std::exception& error) {
        std::cerr << "vesk: VESK thread exception: " << error.what() << std::endl;
    } catch (...) {
        std::cerr << "vesk: VESK thread unknown exception" << std::endl;
    }
    client->relayEnded = true;
}

using TargetSet = std::set<std::pair<std::string, std::string>>;

// A filter holding its own copy of the targets, so the relay thread never
// reads what a command thread is changing.
VESK::Filter filterFor(TargetSet targets) {
    return [targets = std::move(targets)](Endpoint_t* endpoint) {
        const char* host = Endpoint_get_host(endpoint);
        const char* port = Endpoint_get_port(endpoint);
        if (host == nullptr || port == nullptr) return false;
        for (const auto& [targetHost, targetPort] : targets)
            if (targetPort == port && sameHostIgnoringCase(targetHost, host)) return true;
        return false;
    };
}

// The local port once the relay listens; 0 when it gave up or took too long.
std::uint16_t awaitLocalPort(VESK::Client& client, bool isNew) {
    if (!isNew) return vesk_client_localport(client.handle());
    std::this_thread::sleep_for(kFirstWait);
    auto end = std::chrono::steady_clock::now() + kLongestStart - kFirstWait;
    for (;;) {
        std::uint16_t port = vesk_client_localport(client.handle());
        if (port != 0 || client.relayEnded || std::chrono::steady_clock::now() >= end) return port;
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace

bool sameHostIgnoringCase(const std::string& left, const std::string& right) {
    if (left.size() != right.size()) return false;
    std::locale locale;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (std::toupper(left[i], locale) != std::toupper(right[i], locale)) return false;
    return true;
}

void startVESKThread(CCmdOption& options) {
    if (options.host.empty()) return;
    std::lock_guard lock(relayMutex);
    setVeskLogForJson(options.jsonMode || options.agentMode);
    bool isNew = !relayClient;
    if (isNew) {
        relayClient = VESK::createVESKClient();
        relayTargets.clear();
    }
    relayClient->setEndpoint(options.host, options.relayHost, options.relayPort);
    InitData_set_cert_file(relayClient->handle(), options.relayCertFile.c_str(), options.relayKeyFile.c_str(),
                           options.relayCaFile.c_str());
    relayTargets.emplace(options.host, options.port);
    relayClient->setFilter(filterFor(relayTargets));
    if (isNew) {
        relayClient->setThread(std::make_unique<std::thread>(runRelay, relayClient.get(), options.relayLocalPort));
    }
    std::uint16_t port = awaitLocalPort(*relayClient, isNew);
    if (port == 0) {
        // A relay that did not come up is dropped, so the next command starts
        // afresh; it fails the connection, so the command says why.
        relayClient.reset();
        pelk::CMPIStatus status{pelk::CMPI_RC_EXCHANGE_FAILED,
                                CMessageCatalog::format(CatalogCode::CannotConnectToCloudRelay, options.relayHost, options.relayPort)};
        throw pelk::EConnectionFailed(status);
    }
    options.relayLocalPort = std::to_string(port);
    options.proxy = "socks5h://127.0.0.1:" + options.relayLocalPort;
}

void closeVESKObject() {
    std::lock_guard lock(relayMutex);
    relayClient.reset();
}

}  // namespace vantrel
