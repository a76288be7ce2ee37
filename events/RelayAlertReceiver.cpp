/*
 * Runs the relay library's alert server on a thread of its own, so start() returns without waiting
 * for the server to come up. start() fills the client's handle with the endpoint, the certificate
 * files and the filter before that thread gets it. Without a relay host it returns at once and no
 * thread exists.
 */
#include "events/RelayAlertReceiver.h"

#include "events/LocalNetwork.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

namespace vantrel::events {
namespace {

constexpr std::string_view kAlertsSuffix = "-alerts";

std::string localHostName() {
    std::array<char, 1024> name{};
    // One byte less than the zeroed array is offered, so the name stays terminated even if it is
    // cut.
    if (gethostname(name.data(), name.size() - 1) != 0) throw std::system_error(errno, std::system_category());
    return name.data();
}

}  // namespace

bool alertEndpointFilter(Endpoint_t* endpoint, const std::vector<int>& ports) {
    const char* host = Endpoint_get_host(endpoint);
    std::string name = host != nullptr ? host : "";
    // "pc7-alerts" becomes "pc7", and "a-alerts-alerts" becomes "a-alerts".
    if (const std::size_t at = name.find(kAlertsSuffix); at != std::string::npos) name.erase(at, kAlertsSuffix.size());
    Endpoint_set_host(endpoint, name.c_str());
    const int port = parsePortNumber(Endpoint_get_port(endpoint));
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}

RelayAlertReceiver::RelayAlertReceiver() : client_(VESK::createVESKClient()) {}

RelayAlertReceiver::~RelayAlertReceiver() {
    // The thread works on the handle, so it must end before the server is shut down.
    if (thread_.joinable()) thread_.join();
    vesk_server_deinit(client_->handle());
}

void RelayAlertReceiver::start(const CCmdOption& options, const std::vector<int>& ports) {
    if (options.relayHost.empty()) return;
    client_->setEndpoint(localHostName() + std::string(kAlertsSuffix), options.relayHost, options.relayPort);
    client_->setCertFiles(options.relayCertFile, options.relayKeyFile, options.relayCaFile);
    // The filter keeps its own copy of the ports, as it can run after start() has returned.
    client_->setFilter([ports](Endpoint_t* endpoint) { return alertEndpointFilter(endpoint, ports); });
    const std::string relay = options.relayHost + ":" + options.relayPort;
    InitData* handle = client_->handle();
    // std::thread reports a thread it cannot make as std::system_error
    // (resource unavailable, try again).
    thread_ = std::thread([handle, relay] {
        if (vesk_server_init(handle) != 0)
            std::cerr << "Warning: the alert server of the relay " << relay
                      << " did not start; relayed alerts are not received (-v shows why).\n";
    });
}

}  // namespace vantrel::events
