// The event viewer's relay alert receiver: with -r, the relay library's alert
// server registers this computer's host name followed by "-alerts" as an
// endpoint at the relay server, and every alert the relay forwards to that
// endpoint is carried to the same port on this computer, where the viewer's
// receivers take it like any other.
#pragma once

#include "core/CmdOption.h"
#include "core/relay/VeskClient.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::events {

// The endpoint filter of receivers on `ports`: the host loses its first
// "-alerts" (a host without one is set back unchanged); allowed only on one of
// `ports`, so the relay reaches nothing of this computer but the receivers.
bool alertEndpointFilter(Endpoint_t* endpoint, const std::vector<int>& ports);

class RelayAlertReceiver {
public:
    // Registers the log bridge and makes the relay settings handle, with or without -r.
    RelayAlertReceiver();
    // Waits for the alert thread, stops the alert server and frees the handle.
    ~RelayAlertReceiver();
    RelayAlertReceiver(const RelayAlertReceiver&) = delete;
    RelayAlertReceiver& operator=(const RelayAlertReceiver&) = delete;

    // With a relay host in `options`: points the handle at the relay, lets
    // through only alerts for the receivers' `ports`, and starts
    // the alert server on the alert thread, which warns on standard error when
    // it does not come up. Throws std::system_error when the host name cannot
    // be read or the thread cannot be made.
    void start(const CCmdOption& options, const std::vector<int>& ports);

private:
    std::shared_ptr<VESK::Client> client_;
    std::thread thread_;
};

}  // namespace vantrel::events
