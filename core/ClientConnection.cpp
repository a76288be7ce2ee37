/*
 * Opens the client connection for one run from its option record. The relay step comes first,
 * since it can raise the time-out; the settings are then built from the record, and the target
 * from its host and port. Both go to the connect call, whose client the caller owns.
 */
#include "core/CommandContext.h"

#include "core/relay/VeskRelay.h"
#include "core/Logger.h"
#include "wsman/ClientBringUp.h"

#include <cstdio>

namespace vantrel {

namespace {

constexpr std::size_t kLogBuffer = 1024;

// The pattern must hold exactly two %s; text past 1023 characters is cut off, not overrun.
void logInfo(const char* pattern, const std::string& first, const std::string& second) {
    char text[kLogBuffer];
    std::snprintf(text, sizeof text, pattern, first.c_str(), second.c_str());
    CLogger::instance().info(text);
}

pelk::ConnectionSettings connectionSettings(const CCmdOption& options, bool cloudDevice) {
    pelk::ConnectionSettings p;
    p.user = options.user;
    // The record keeps its own password, so it can serve another connection.
    p.password = options.password.copy();
    p.authMethod = options.authType;
    p.scheme = options.scheme;
    // Host and peer checks switch together: skipCertificateCheck gives 0 for both, otherwise 1.
    p.verifyPeer = options.skipCertificateCheck ? 0 : 1;
    p.verifyHost = p.verifyPeer;
    p.serverCertFile = options.certificateFile;
    p.caCertFile = options.caCertFile;
    p.clientCertFile = options.clientCertFile;
    p.clientKeyFile = options.clientKeyFile;
    // A proxy given with -x serves every target; the relay's own port only the
    // relay's devices.
    if (options.relayHost.empty() || cloudDevice) p.proxy = options.proxy;
    p.timeout = options.timeout;
    p.cloudDevice = cloudDevice;
    p.protectedPassword = options.passwordEncrypted;
    p.certStoreAuth = options.certStoreAuth;
    p.certSerial = options.certSerial;
    p.certOids = options.certOids;
    return p;
}

}  // namespace

std::unique_ptr<pelk::IClient> getClientConnection(CCmdOption& options) {
    logInfo("getClientConnection: host=%s port=%s", options.host, options.port);
    logInfo("getClientConnection: scheme=%s certAuth=%s", options.scheme, options.certStoreAuth ? "yes" : "no");
    if (!options.relayHost.empty()) {
        startVESKThread(options);
        // Must precede connectionSettings, which copies the time-out: the default 10 becomes 60,
        // while a value flagged by timeoutGiven stays. The change remains in the caller's record.
        if (!options.timeoutGiven) options.timeout = 60;
    }
    const bool cloudDevice = isCloudDevice();
    const pelk::ConnectionSettings settings = connectionSettings(options, cloudDevice);
    pelk::DiscoveredTarget target(options.host, options.port);
    std::unique_ptr<pelk::IClient> client = pelk::connectWithWakeRetries(target, settings);
    logInfo("Connection established to %s:%s", options.host, options.port);
    return client;
}

}  // namespace vantrel
