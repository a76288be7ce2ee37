#include "wsman/ClientBringUp.h"

#include "platform/VerboseSettings.h"
#include "platform/Clock.h"
#include "wsman/CSFCCClient.h"
#include "wsman/ClientConnect.h"
#include "wsman/ConnectionArgs.h"
#include "wsman/PelkError.h"
#include "wsman/soap/WsManDebug.h"
#include "wsman/transport/TransportLog.h"

#include <chrono>
#include <ctime>
#include <iostream>
#include <mutex>

namespace pelk {

namespace {

constexpr int kAttempts = 3;
constexpr std::chrono::seconds kWakeWait{30};

std::string clockText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

bool connectLog() { return vantrel::verboseLevel.load() > 0; }

void connectLine(const std::string& text) {
    if (connectLog()) std::cerr << "[CONNECT] " << text << std::endl;
}

std::string hostAndPort(const std::string& host, const std::string& port) {
    const bool ipv6 = host.find(':') != std::string::npos && host.front() != '[';
    return (ipv6 ? "[" + host + "]" : host) + ":" + port;
}

// Wraps a connected C client; a failed connect becomes its exception.
std::unique_ptr<IClient> createSFCCClient(NativeClientPtr client, const CMPIStatus& status) {
    if (status.rc == CMPI_RC_EXCHANGE_FAILED) throwExchangeFailure(status);
    if (status.rc != CMPI_RC_OK || !client) throw ECIMError(status);
    return std::make_unique<CSFCCClient>(std::move(client));
}

}  // namespace

// Said at every verbosity: without it the user sees up to a minute of silence
// before the error and cannot tell a sleeping system from a hang.
void announceWakeWait(const std::string& host, const std::string& port, std::chrono::seconds remaining) {
    std::cerr << "No answer from " << hostAndPort(host, port) << "; retrying for up to " << remaining.count()
              << " s in case the system is asleep" << std::endl;
}

void syncClientLogSettings() {
    const int level = vantrel::verboseLevel.load();
    setWsManLogLevel(level);
    setTransportLogLevel(level);
    setWsManDebugFilePath(vantrel::getLogFilePath());
}

void releaseClientLogSettings() { setWsManDebugFilePath(""); }

std::unique_ptr<IClient> connectWithWakeRetries(const DiscoveredTarget& target, const ConnectionSettings& settings) {
    ConnectionArgsHolder holder;
    buildConnectArgs(holder, target, settings);
    syncClientLogSettings();
    const std::string host = target.host.str();
    const std::string port = target.port.str();
    connectLine("Attempting connection to " + host + ":" + port + " scheme=" + settings.scheme.c_str() +
                " timeout=" + std::to_string(settings.timeout) + "s");

    NativeClientPtr client;
    CMPIStatus status;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        connectLine("[" + clockText() + "] DASH System wake attempt " + std::to_string(attempt) + " of 3");
        bool retryable = true;
        status = CMPIStatus{};
        client = wsmanClientConnect(&holder.args, &status, &retryable);
        if (status.rc == CMPI_RC_OK) break;
        connectLine("Connection incomplete on attempt " + std::to_string(attempt) +
                    " - CMPI status rc=" + std::to_string(status.rc));
        // The wake-up wait is for a system that did not accept the connection:
        // one that did is awake, a refused login would only be refused again
        // (and retrying a wrong password can lock the account).
        if (!retryable) break;
        if (attempt < kAttempts) {
            if (attempt == 1) announceWakeWait(host, port, (kAttempts - attempt) * kWakeWait);
            connectLine("[" + clockText() + "] Waiting 30s for DASH System wake-up before retry " +
                        std::to_string(attempt + 1) + "...");
            platform::clock().sleepFor(kWakeWait);
        } else {
            connectLine("[" + clockText() + "] All 3 DASH System wake attempts EXHAUSTED for " + host + ":" + port +
                        " - final rc=" + std::to_string(status.rc));
        }
    }
    return createSFCCClient(std::move(client), status);
}

}  // namespace pelk
