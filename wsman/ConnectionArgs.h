// The argument record the connect reads, C-shaped: texts are pointers (null
// when absent) and the secrets sit in 64-byte arrays. Made from the
// connection settings right before the connect, and only there.
#pragma once

#include "wsman/ConnectionSettings.h"
#include "wsman/DiscoveredTarget.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

constexpr std::size_t kSecretArraySize = 64;

// What the connect reads. Absent texts are null; the secrets point into
// 64-byte arrays of the holder below.
struct ConnectionArgs {
    const char *host = nullptr, *scheme = nullptr, *port = nullptr;  // where
    const char *user = nullptr, *password = nullptr, *authMethod = nullptr;  // who, and how
    std::int32_t verifyPeer = 1, verifyHost = 1;
    const char *serverCertFile = nullptr, *caCertFile = nullptr, *clientCertFile = nullptr, *clientKeyFile = nullptr;
    const char *proxy = nullptr, *proxyUser = nullptr, *proxyPassword = nullptr;
    std::int32_t timeout = 0;  // seconds
    std::int32_t cloudRelay = 0;  // 1: the proxy is the cloud relay's local port
    std::int32_t protectedPassword = 0, certStoreAuth = 0;  // flags, 0 or 1
    const char* certSerial = nullptr;
    std::uint64_t oidCount = 0;
    const char* const* oids = nullptr;  // oidCount texts, then a null
};

// Owns everything a ConnectionArgs points to, for one connect; the secret
// arrays are wiped when it goes.
class ConnectionArgsHolder {
public:
    ConnectionArgsHolder() = default;
    ConnectionArgsHolder(const ConnectionArgsHolder&) = delete;
    ConnectionArgsHolder& operator=(const ConnectionArgsHolder&) = delete;
    ~ConnectionArgsHolder();

    ConnectionArgs args;

private:
    friend void buildConnectArgs(ConnectionArgsHolder&, const DiscoveredTarget&, const ConnectionSettings&);
    std::array<char, kSecretArraySize> password_{};
    std::array<char, kSecretArraySize> proxyPassword_{};
    std::string host_, scheme_, port_, user_, authMethod_, serverCertFile_, caCertFile_, clientCertFile_,
        clientKeyFile_, proxy_, proxyUser_, certSerial_;
    std::vector<const char*> oids_;
};

// Fills the holder's arguments; a secret of 64 bytes or more (with its NUL
// above 64) throws ENotEnoughMemory before anything is copied. A secret ends
// at its first zero byte, as the connect reads it.
void buildConnectArgs(ConnectionArgsHolder& holder, const DiscoveredTarget& target,
                      const ConnectionSettings& settings);

}  // namespace pelk
