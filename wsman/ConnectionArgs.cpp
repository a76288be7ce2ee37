/*
 * Turns the connection settings and a discovered target into the flat record of C pointers that
 * the connect reads. buildConnectArgs first checks both secrets, then copies secrets and texts
 * into the holder, and only then points the record at those copies. The record is therefore usable
 * only while its holder lives, and the OID texts also need the settings to stay alive. The
 * holder's destructor wipes the two secret arrays.
 */
#include "wsman/ConnectionArgs.h"

#include "wsman/PelkError.h"
#include "wsman/NativeText.h"
#include "platform/SecureMemory.h"

#include <cstring>

namespace pelk {

namespace {

// The connect reads a secret as a C text: it ends at its first zero byte.
std::string_view asCText(const platform::Secret& secret) {
    const std::string_view bytes = secret.reveal();
    return bytes.substr(0, bytes.find('\0'));
}

// The terminating zero needs a place too: 63 bytes of text make 64 and fit, 64 make 65 and do not.
bool fitsSecretArray(const platform::Secret& secret) { return asCText(secret).size() + 1 <= kSecretArraySize; }

// Needs a secret that fitsSecretArray accepted: a 64-byte text would put the terminator at index
// 64, past the end of the array.
void copySecret(std::array<char, kSecretArraySize>& target, const platform::Secret& secret) {
    const std::string_view text = asCText(secret);
    std::memcpy(target.data(), text.data(), text.size());
    target[text.size()] = '\0';
}

// The connect reads texts up to their first zero byte.
std::string cText(const std::string& text) { return std::string(text.c_str()); }

}  // namespace

ConnectionArgsHolder::~ConnectionArgsHolder() {
    platform::secureZero(password_.data(), password_.size());
    platform::secureZero(proxyPassword_.data(), proxyPassword_.size());
}

void buildConnectArgs(ConnectionArgsHolder& holder, const DiscoveredTarget& target,
                      const ConnectionSettings& settings) {
    if (!fitsSecretArray(settings.password) || !fitsSecretArray(settings.proxyPassword)) throw ENotEnoughMemory();
    copySecret(holder.password_, settings.password);
    copySecret(holder.proxyPassword_, settings.proxyPassword);
    // These pointers go into the strings of settings.certOids, not into copies, so that list must
    // stay unchanged until the connect is done. Entries are appended, so a holder is filled once.
    for (const std::string& oid : settings.certOids) holder.oids_.push_back(oid.c_str());
    holder.oids_.push_back(nullptr);

    holder.host_ = target.host.str();
    holder.port_ = target.port.str();
    holder.scheme_ = cText(settings.scheme);
    holder.user_ = cText(settings.user);
    holder.authMethod_ = cText(settings.authMethod);
    holder.serverCertFile_ = cText(settings.serverCertFile);
    holder.caCertFile_ = cText(settings.caCertFile);
    holder.clientCertFile_ = cText(settings.clientCertFile);
    holder.clientKeyFile_ = cText(settings.clientKeyFile);
    holder.certSerial_ = cText(settings.certSerial);
    // A proxy given with -x is used for every target, not only relayed ones.
    holder.proxy_ = cText(settings.proxy);
    holder.proxyUser_ = cText(settings.proxyUser);

    // The pointers are taken only now because assigning to a string may move its buffer.
    ConnectionArgs& args = holder.args;
    args.host = holder.host_.c_str();
    args.scheme = holder.scheme_.c_str();
    args.port = holder.port_.c_str();
    args.user = holder.user_.c_str();
    args.password = holder.password_.data();
    args.authMethod = absentWhenEmpty(holder.authMethod_);
    args.verifyPeer = settings.verifyPeer;
    args.verifyHost = settings.verifyHost;
    args.serverCertFile = absentWhenEmpty(holder.serverCertFile_);
    args.caCertFile = absentWhenEmpty(holder.caCertFile_);
    args.clientCertFile = absentWhenEmpty(holder.clientCertFile_);
    args.clientKeyFile = absentWhenEmpty(holder.clientKeyFile_);
    args.proxy = absentWhenEmpty(holder.proxy_);
    args.proxyUser = absentWhenEmpty(holder.proxyUser_);
    args.proxyPassword = holder.proxyPassword_.data();
    args.timeout = settings.timeout;
    args.cloudRelay = settings.cloudDevice && !settings.proxy.empty() ? 1 : 0;
    args.protectedPassword = settings.protectedPassword ? 1 : 0;
    args.certStoreAuth = settings.certStoreAuth ? 1 : 0;
    args.certSerial = holder.certSerial_.c_str();
    // The closing null is not counted: two OIDs give a count of 2 and three entries.
    args.oidCount = settings.certOids.size();
    args.oids = holder.oids_.data();
}

}  // namespace pelk
