// Making the C client of a managed system (connect with namespace discovery)
// and the WS-Management Identify of a system.
#pragma once

#include "platform/net/OwnedSocket.h"
#include "wsman/ConnectionArgs.h"
#include "wsman/ConnectionSettings.h"
#include "wsman/client/ClientOperations.h"

#include <array>
#include <optional>
#include <string>

namespace pelk {

// Connects: a client for the arguments with its transport, TLS and proxy
// settings, and the namespaces found on the system. Status 0 and the client;
// 4 without arguments, 302 for a bad port text, 300 (with the transport's
// text) when the system cannot be reached or refuses the login. `retryable`,
// when given, tells whether another attempt may succeed: only when no
// connection could be made (a sleeping system); never once the system has
// accepted one (a refused login or certificate, a time-out or an unreadable
// reply after the connection was made).
NativeClientPtr wsmanClientConnect(const ConnectionArgs* args, CMPIStatus* status, bool* retryable = nullptr);

// Finds the implementation and interop namespaces; -1 when the system cannot
// be reached (status 300), 0 otherwise (also when nothing was found).
int discoverInteropNamespace(NativeClient& client, CMPIStatus* status);

void setClientTlsOptions(WsManClient& client, const ConnectionArgs& args);

// The system to identify and the settings to reach it with; verifyPeer
// stands for both peer and host verification.
struct IdentifyArgs {
    std::string host;
    std::int32_t port = 0;
    ConnectionSettings settings;
};

struct IdentifyInfo {
    std::optional<std::string> protocolVersion;
    std::optional<std::string> productVendor;
    std::optional<std::string> productVersion;
    std::optional<std::string> dashVersion;
    std::array<std::optional<std::string>, 10> securityProfiles;
};

// Sends an Identify (anonymous on "/wsman-anon/identify" without credentials);
// 0 and `info` filled, or -1 with the status set. `retryable`, when given,
// tells as for wsmanClientConnect whether another attempt may succeed: only
// when the system did not accept the connection.
int wsmanIdentify(const IdentifyArgs* args, IdentifyInfo* info, CMPIStatus* status, bool* retryable = nullptr);
// The same on `connected`, a TCP connection to the system already made (an
// empty one connects as wsmanIdentify does); ignored with a proxy.
int wsmanIdentifyConnected(platform::net::OwnedSocket connected, const IdentifyArgs* args, IdentifyInfo* info,
                           CMPIStatus* status, bool* retryable = nullptr);

}  // namespace pelk
