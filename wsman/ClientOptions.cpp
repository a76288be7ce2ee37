/*
 * Carries the settings of one connection to the connect call in two steps. buildClientOptions
 * turns the gathered parameters into ClientOptions, with both passwords in buffers that wipe
 * themselves. buildConnectArgs then copies those options and the target's host and port into a
 * holder, and points the plain ConnectionArgs at the holder's copies. The OID texts are the
 * exception: they stay in the options, so both holder and options must outlive any use of the
 * arguments.
 */
#include "wsman/ClientOptions.h"

#include "wsman/PelkError.h"
#include "platform/SecureMemory.h"

#include <algorithm>
#include <cstring>

namespace pelk {

namespace {

// The length counts the NUL, so the copied text arrives terminated. There is no bounds check here:
// buildConnectArgs has to reject longer secrets first.
void copySecret(std::array<char, kSecretArraySize>& target, const SecretBuffer& secret) {
    if (secret.data() == nullptr || secret.length() == 0) {
        target[0] = '\0';
        return;
    }
    std::memcpy(target.data(), secret.data(), secret.length());
}

// The pointer borrows from `text` and holds only while that string lives unchanged.
const char* absentWhenEmpty(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

ConnectionParameters::~ConnectionParameters() {
    platform::secureZero(password);
    platform::secureZero(proxyPassword);
}

// The old bytes are zeroed before their storage is released, because the vector frees memory
// without clearing it. `text` must therefore not point into this buffer.
void SecretBuffer::set(const char* text) {
    wipe();
    if (text == nullptr) {
        std::vector<char>().swap(bytes_);
        return;
    }
    // "abc" takes 4 bytes and an empty text takes 1, so length 0 means that no text is held.
    std::vector<char> fresh(std::strlen(text) + 1, '\0');
    std::memcpy(fresh.data(), text, fresh.size());
    bytes_.swap(fresh);
}

// Zeroes the bytes but keeps the size: length() is the same afterwards.
void SecretBuffer::wipe() { platform::secureZero(bytes_.data(), bytes_.size()); }

std::unique_ptr<ClientOptions> buildClientOptions(const ConnectionParameters& parameters) {
    auto options = std::make_unique<ClientOptions>();
    options->user = CCIMString(parameters.user);
    options->authMethod = CCIMString(parameters.authMethod);
    options->scheme = CCIMString(parameters.scheme);
    options->verifyPeer = parameters.verifyPeer;
    options->verifyHost = parameters.verifyHost;
    options->serverCertFile = CCIMString(parameters.serverCertFile);
    options->caCertFile = CCIMString(parameters.caCertFile);
    options->clientCertFile = CCIMString(parameters.clientCertFile);
    options->clientKeyFile = CCIMString(parameters.clientKeyFile);
    options->proxy = CCIMString(parameters.proxy);
    options->proxyUser = CCIMString(parameters.proxyUser);
    options->timeout = parameters.timeout;
    options->cloudDevice = parameters.cloudDevice;
    options->protectedPassword = parameters.protectedPassword;
    options->certStoreAuth = parameters.certStoreAuth;
    options->certSerial = CCIMString(parameters.certSerial);
    options->certOids = parameters.certOids;
    options->setPassword(parameters.password.c_str());
    options->setProxyPassword(parameters.proxyPassword.c_str());
    return options;
}

ConnectionArgsHolder::~ConnectionArgsHolder() {
    platform::secureZero(password_.data(), password_.size());
    platform::secureZero(proxyPassword_.data(), proxyPassword_.size());
}

void buildConnectArgs(ConnectionArgsHolder& holder, const DiscoveredTarget& target, const ClientOptions& options) {
    // The lengths include the NUL: 63 characters give 64 and fit, 64 give 65 and throw.
    if (options.password.length() > kSecretArraySize || options.proxyPassword.length() > kSecretArraySize) {
        throw ENotEnoughMemory();
    }
    copySecret(holder.password_, options.password);
    copySecret(holder.proxyPassword_, options.proxyPassword);
    // Entries are appended, so the holder must be a fresh one.
    for (const std::string& oid : options.certOids) holder.oids_.push_back(oid.c_str());
    // The closing null is not part of oidCount: two OIDs make three entries and a count of 2.
    holder.oids_.push_back(nullptr);

    holder.host_ = target.host.str();
    holder.port_ = target.port.str();
    holder.scheme_ = options.scheme.str();
    holder.user_ = options.user.str();
    holder.authMethod_ = options.authMethod.str();
    holder.serverCertFile_ = options.serverCertFile.str();
    holder.caCertFile_ = options.caCertFile.str();
    holder.clientCertFile_ = options.clientCertFile.str();
    holder.clientKeyFile_ = options.clientKeyFile.str();
    holder.certSerial_ = options.certSerial.str();
    // A proxy given with -x is used for every target, not only relayed ones.
    holder.proxy_ = options.proxy.str();
    holder.proxyUser_ = options.proxyUser.str();

    // Pointers are taken only now that the holder's strings have their final values; assigning one
    // later could leave its pointer dangling.
    ConnectionArgs& args = holder.args;
    args.host = holder.host_.c_str();
    args.scheme = holder.scheme_.c_str();
    args.port = holder.port_.c_str();
    args.user = holder.user_.c_str();
    args.password = holder.password_.data();
    // Null makes wsmanClientConnect leave the client's own authMethod in place.
    args.authMethod = absentWhenEmpty(holder.authMethod_);
    args.verifyPeer = options.verifyPeer;
    args.verifyHost = options.verifyHost;
    args.serverCertFile = absentWhenEmpty(holder.serverCertFile_);
    args.caCertFile = absentWhenEmpty(holder.caCertFile_);
    args.clientCertFile = absentWhenEmpty(holder.clientCertFile_);
    args.clientKeyFile = absentWhenEmpty(holder.clientKeyFile_);
    args.proxy = absentWhenEmpty(holder.proxy_);
    args.proxyUser = absentWhenEmpty(holder.proxyUser_);
    args.proxyPassword = holder.proxyPassword_.data();
    args.timeout = options.timeout;
    args.protectedPassword = options.protectedPassword ? 1 : 0;
    args.certStoreAuth = options.certStoreAuth ? 1 : 0;
    // May be an empty text rather than null; setClientTlsOptions skips both.
    args.certSerial = holder.certSerial_.c_str();
    args.oidCount = options.certOids.size();
    args.oids = holder.oids_.data();
}

}  // namespace pelk
