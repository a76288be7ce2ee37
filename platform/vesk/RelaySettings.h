// What one relay client is told through its settings handle: the target, the
// relay server, the certificate files and the endpoint filter. The API writes
// them from any thread; the relay thread reads a copy for each connection.
#pragma once

#include "platform/vesk/VeskApi.h"

#include <mutex>
#include <string>

struct Endpoint_t {
    std::string host;
    std::string port;
};

namespace platform::vesk {

struct RelaySettings {
    std::string target;
    std::string relayHost;
    std::string relayPort;
    std::string certFile;
    std::string keyFile;
    std::string caFile;
    vesk_filter_fn filter = nullptr;
    void* filterContext = nullptr;
};

class SettingsStore {
public:
    RelaySettings snapshot() const {
        std::lock_guard lock(mutex_);
        return settings_;
    }
    template <typename Change>
    void update(Change change) {
        std::lock_guard lock(mutex_);
        change(settings_);
    }
    // Asks the filter about `endpoint`; the filter runs without the lock held.
    bool allows(Endpoint_t& endpoint) const {
        vesk_filter_fn filter = nullptr;
        void* context = nullptr;
        {
            std::lock_guard lock(mutex_);
            filter = settings_.filter;
            context = settings_.filterContext;
        }
        return filter == nullptr || filter(context, &endpoint);
    }

private:
    mutable std::mutex mutex_;
    RelaySettings settings_;
};

}  // namespace platform::vesk
