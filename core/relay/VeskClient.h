// The console's handle on one relay client of the relay library: its settings
// handle, its endpoint filter and the thread that runs it.
#pragma once

#include "platform/vesk/VeskApi.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace VESK {

using Filter = std::function<bool(Endpoint_t*)>;

class Client {
public:
    Client();
    // Stops the relay client, waits for its thread and frees the handle.
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool setEndpoint(const std::string& target, const std::string& relayHost, const std::string& relayPort);
    bool setCertFiles(const std::string& certFile, const std::string& keyFile, const std::string& caFile);
    // Replaces the filter; the library may be asking the old one on its own
    // thread at this moment, so both go through the filter lock.
    void setFilter(Filter filter);
    void setThread(std::unique_ptr<std::thread> thread);

    InitData* handle() const { return handle_; }
    // Set by the relay thread when vesk_client_init has returned.
    std::atomic<bool> relayEnded{false};

private:
    static bool filterTrampoline(void* context, Endpoint_t* endpoint);

    std::mutex filterMutex_;
    Filter filter_;
    std::unique_ptr<std::thread> thread_;
    InitData* handle_;
};

// A new client with the console's log bridge registered.
std::shared_ptr<Client> createVESKClient();

}  // namespace VESK
