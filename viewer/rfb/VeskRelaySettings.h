// The cloud relay settings the viewer application hands to the RFB client:
// with a relay server named, the client leads its SSH tunnel through the relay
// when the relay knows the target.
#pragma once

#include <string>

namespace lumikon {

struct VeskRelaySettings {
    // Empty: no relay, the tunnel connects straight to the host.
    std::string relayServer;
    std::string relayCertFile;
    std::string relayKeyFile;
    std::string relayCAFile;
    std::string relayPort = "443";
};

}  // namespace lumikon
