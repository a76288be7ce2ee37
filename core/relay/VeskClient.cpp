/*
 * Wraps one settings handle of the relay library together with the thread that runs on it.
 * Endpoint questions come back through filterTrampoline, which finds the Client by its context
 * pointer and asks the current filter.
 */
#include "core/relay/VeskClient.h"

#include "core/relay/VeskLogBridge.h"

namespace VESK {

Client::Client() : handle_(InitData_new()) {}

Client::~Client() {
    // Stopping comes first, since the join would otherwise wait on a running relay; the handle is
    // freed last because the thread uses it until it ends.
    vesk_client_deinit(handle_);
    if (thread_ && thread_->joinable()) thread_->join();
    InitData_delete(handle_);
}

bool Client::setEndpoint(const std::string& target, const std::string& relayHost, const std::string& relayPort) {
    return InitData_set_endpoint(handle_, target.c_str(), relayHost.c_str(), relayPort.c_str());
}

bool Client::setCertFiles(const std::string& certFile, const std::string& keyFile, const std::string& caFile) {
    return InitData_set_cert_file(handle_, certFile.c_str(), keyFile.c_str(), caFile.c_str());
}

void Client::setFilter(Filter filter) {
    {
        std::lock_guard lock(filterMutex_);
        filter_ = std::move(filter);
    }
    InitData_set_filter(handle_, &Client::filterTrampoline, this);
}

void Client::setThread(std::unique_ptr<std::thread> thread) { thread_ = std::move(thread); }

bool Client::filterTrampoline(void* context, Endpoint_t* endpoint) {
    auto* client = static_cast<Client*>(context);
    std::lock_guard lock(client->filterMutex_);
    // With no filter set, an endpoint is let through.
    return !client->filter_ || client->filter_(endpoint);
}

std::shared_ptr<Client> createVESKClient() {
    vesk_setlogger(vantrel::veskLogBridge);
    return std::make_shared<Client>();
}

}  // namespace VESK
