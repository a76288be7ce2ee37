// The process-wide registry of running USB redirection sessions, through
// which a later command (the target's disable) stops the session that serves
// the same host and access point.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace vantrel {

struct UsbrSessionHandle {
    std::mutex lock;
    std::function<void()> stop;
    bool stopRequested = false;
};

// "host|instance".
std::string sessionKeyFor(const std::string& host, std::int32_t instance);
// Replaces an earlier entry under the key.
void registerSession(const std::string& key, const std::shared_ptr<UsbrSessionHandle>& handle);
// Removes the entry only when it is this handle.
bool unregisterSession(const std::string& key, const std::shared_ptr<UsbrSessionHandle>& handle);
// Runs the session's stop once (outside every lock); false without an entry.
bool stopRegisteredSession(const std::string& key);

}  // namespace vantrel
