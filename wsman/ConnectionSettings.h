// The settings of one connection to a managed system: who logs in, how, over
// which TLS and proxy settings, and for how long. Filled once from the
// program's options and handed by reference down to the connect; the
// C-shaped connect arguments are made from it only where the connect reads them.
#pragma once

#include "platform/Secret.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

struct ConnectionSettings {
    std::string user;
    platform::Secret password;  // protected text when protectedPassword is set (-encrypt)
    std::string authMethod = "digest";
    std::string scheme = "https";
    std::int32_t verifyPeer = 1;
    std::int32_t verifyHost = 1;
    std::string serverCertFile;
    std::string caCertFile;
    std::string clientCertFile;
    std::string clientKeyFile;
    std::string proxy;
    std::string proxyUser;
    platform::Secret proxyPassword;
    std::int32_t timeout = 0;
    bool cloudDevice = false;
    bool protectedPassword = false;
    bool certStoreAuth = false;
    std::string certSerial;
    std::vector<std::string> certOids;
};

}  // namespace pelk
