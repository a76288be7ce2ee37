// How discovery reaches each system it probes: the connection settings of the
// discover command's options (time-out, certificates, credentials, proxy),
// and the probe plan of (port, scheme) pairs it tries on every host.
#pragma once

#include "core/CmdOption.h"
#include "platform/Secret.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

struct ProbePair {
    std::string port;
    std::string scheme;

    bool operator==(const ProbePair&) const = default;
};

// The pairs in probing order; empty stands for defaultDiscoveryPorts().
using ProbePlan = std::vector<ProbePair>;

struct DiscoveryProbeSettings {
    DiscoveryProbeSettings() = default;
    // Takes every member from the options; the proxy stays empty (only the
    // identification of relayed systems sets it).
    explicit DiscoveryProbeSettings(const CCmdOption& options);

    std::int32_t timeout = 10;
    std::int32_t verify = 1;
    std::string proxy;
    std::string certificateFile;
    std::string caCertFile;
    std::string clientCertFile;
    std::string clientKeyFile;
    std::string user;
    // Sent with the Identify to every address probed; never logged.
    platform::Secret password;
    std::string authMethod;
    std::int32_t protectedPassword = 0;
    std::int32_t certStoreAuth = 0;
    std::string certSerial;
    std::vector<std::string> certOids;
    bool jsonMode = false;
};

}  // namespace vantrel
