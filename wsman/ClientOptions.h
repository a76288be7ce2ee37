// The settings of one connection on their way to the connect call: the
// parameters gathered from the options, the client options with wiped secret
// buffers, and the argument record the connect reads.
#pragma once

#include "wsman/CIMString.h"
#include "wsman/DiscoveredTarget.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pelk {

struct ConnectionParameters {
    std::string user;
    std::string password;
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
    std::string proxyPassword;
    std::int32_t timeout = 0;
    bool cloudDevice = false;
    bool protectedPassword = false;
    bool certStoreAuth = false;
    std::string certSerial;
    std::vector<std::string> certOids;

    ~ConnectionParameters();
};

// A secret held in a buffer with its terminating NUL, wiped whenever it is
// replaced or destroyed.
class SecretBuffer {
public:
    SecretBuffer() = default;
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;
    ~SecretBuffer() { wipe(); }

    // Null frees the buffer; a text (even empty) is stored with its NUL.
    void set(const char* text);
    void wipe();
    const char* data() const { return bytes_.empty() ? nullptr : bytes_.data(); }
    std::uint32_t length() const { return static_cast<std::uint32_t>(bytes_.size()); }

private:
    std::vector<char> bytes_;
};

struct ClientOptions {
    CCIMString user;
    SecretBuffer password;
    CCIMString authMethod;
    CCIMString scheme;
    std::int32_t verifyPeer = 1;
    std::int32_t verifyHost = 1;
    CCIMString serverCertFile;
    CCIMString caCertFile;
    CCIMString clientCertFile;
    CCIMString clientKeyFile;
    CCIMString proxy;
    CCIMString proxyUser;
    SecretBuffer proxyPassword;
    std::int32_t timeout = 0;
    bool cloudDevice = false;
    bool protectedPassword = false;
    bool certStoreAuth = false;
    CCIMString certSerial;
    std::vector<std::string> certOids;

    void setPassword(const char* text) { password.set(text); }
    void setProxyPassword(const char* text) { proxyPassword.set(text); }
};

std::unique_ptr<ClientOptions> buildClientOptions(const ConnectionParameters& parameters);

constexpr std::size_t kSecretArraySize = 64;

// What the connect reads. Absent texts are null; the secrets point into
// 64-byte arrays of the holder below.
struct ConnectionArgs {
    const char* host = nullptr;
    const char* scheme = nullptr;
    const char* port = nullptr;
    const char* user = nullptr;
    const char* password = nullptr;
    const char* authMethod = nullptr;
    std::int32_t verifyPeer = 1;
    std::int32_t verifyHost = 1;
    const char* serverCertFile = nullptr;
    const char* caCertFile = nullptr;
    const char* clientCertFile = nullptr;
    const char* clientKeyFile = nullptr;
    const char* proxy = nullptr;
    const char* proxyUser = nullptr;
    const char* proxyPassword = nullptr;
    std::int32_t timeout = 0;
    std::int32_t protectedPassword = 0;
    std::int32_t certStoreAuth = 0;
    const char* certSerial = nullptr;
    std::uint64_t oidCount = 0;
    const char* const* oids = nullptr;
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
    friend void buildConnectArgs(ConnectionArgsHolder&, const DiscoveredTarget&, const ClientOptions&);
    std::array<char, kSecretArraySize> password_{};
    std::array<char, kSecretArraySize> proxyPassword_{};
    std::string host_, scheme_, port_, user_, authMethod_, serverCertFile_, caCertFile_, clientCertFile_,
        clientKeyFile_, proxy_, proxyUser_, certSerial_;
    std::vector<const char*> oids_;
};

// Fills the holder's arguments; a secret of 64 bytes or more (with its NUL
// above 64) throws ENotEnoughMemory before anything is copied.
void buildConnectArgs(ConnectionArgsHolder& holder, const DiscoveredTarget& target, const ClientOptions& options);

}  // namespace pelk
