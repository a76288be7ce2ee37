// The USB redirection session registry.
#include "redirection/USBRedirectionRegistry.h"

#include <unordered_map>

namespace vantrel {

namespace {

struct UsbrSessionRegistry {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<UsbrSessionHandle>> sessions;
};

UsbrSessionRegistry& usbrSessionRegistry()
{
    // A function-local static is built on first use, and the language makes that initialisation
    // safe when several threads arrive together.
    static UsbrSessionRegistry registry;
    return registry;
}

}  // namespace

std::string sessionKeyFor(const std::string& host, std::int32_t instance)
{
    return host + "|" + std::to_string(instance);
}

void registerSession(const std::string& key, const std::shared_ptr<UsbrSessionHandle>& handle)
{
    UsbrSessionRegistry& registry = usbrSessionRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    registry.sessions[key] = handle;
}

bool unregisterSession(const std::string& key, const std::shared_ptr<UsbrSessionHandle>& handle)
{
    UsbrSessionRegistry& registry = usbrSessionRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    auto found = registry.sessions.find(key);
    // A session whose entry was replaced under the same key must not remove its successor, so the
    // handle is compared as well as the key.
    if (found == registry.sessions.end() || found->second != handle) {
        return false;
    }
    registry.sessions.erase(found);
    return true;
}

bool stopRegisteredSession(const std::string& key)
{
    std::shared_ptr<UsbrSessionHandle> handle;
    {
        UsbrSessionRegistry& registry = usbrSessionRegistry();
        std::lock_guard<std::mutex> guard(registry.mutex);
        auto found = registry.sessions.find(key);
        if (found == registry.sessions.end()) {
            return false;
        }
        // The copied pointer keeps the handle alive once the registry's lock is released, even if
        // the session unregisters meanwhile.
        handle = found->second;
    }
    std::function<void()> stop;
    {
        std::lock_guard<std::mutex> guard(handle->lock);
        // The first caller takes the function and sets the flag under one lock. A later caller
        // finds `stop` empty, runs nothing and still returns true, because the entry exists. The
        // call waits until both locks are gone, so a stop that unregisters its own session cannot
        // deadlock on them.
        if (!handle->stopRequested) {
            stop = handle->stop;
            handle->stopRequested = true;
        }
    }
    if (stop) {
        stop();
    }
    return true;
}

}  // namespace vantrel
