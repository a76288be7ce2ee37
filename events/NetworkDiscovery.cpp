#include "events/NetworkDiscovery.h"

#include "events/AddressWalk.h"
#include "events/LocalNetwork.h"
#include "events/ReachFirstTry.h"
#include "platform/Clock.h"
#include "platform/net/RmcpPing.h"
#include "wsman/ClientBringUp.h"
#include "wsman/PelkError.h"
#include "wsman/soap/WsManDebug.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>

namespace vantrel {

namespace {

constexpr int kDiscoveryAttempts = 3;
constexpr std::chrono::seconds kDiscoveryWakeWait{30};
// A wait of a range scan ends within this after its 30 s.
constexpr std::chrono::seconds kDiscoveryWakeTick{1};
constexpr int kInvalidIPAddress = 8;
constexpr int kEndBelowStart = 9;
constexpr int kInvalidPortNumber = 11;
constexpr int kInvalidScheme = 12;
constexpr int kProbeFailed = -8;

const ProbePlan& planOrDefault(const ProbePlan& plan) { return plan.empty() ? defaultDiscoveryPorts() : plan; }

// The pair's port as a number. A text that is not a port number (digits,
// 1 to 65535) cannot be probed: the discovery fails, never reports that
// nothing answered there.
std::uint16_t probePort(const std::string& port) {
    const std::uint16_t number = parsePortNumber(port.c_str());
    if (number == 0) throw pelk::EPELKError(kInvalidPortNumber);
    return number;
}

pelk::IdentifyArgs identifyArgs(const std::string& host, const std::string& scheme, std::uint16_t port,
                                const DiscoveryProbeSettings& settings) {
    pelk::IdentifyArgs args;
    args.host = host;
    args.port = port;
    pelk::ConnectionSettings& c = args.settings;
    c.scheme = scheme;
    if (!settings.user.empty()) c.user = settings.user;
    if (!settings.password.reveal().empty()) c.password = settings.password.copy();
    if (!settings.authMethod.empty()) c.authMethod = settings.authMethod;
    c.verifyPeer = c.verifyHost = settings.verify;
    c.serverCertFile = settings.certificateFile;
    c.caCertFile = settings.caCertFile;
    c.clientCertFile = settings.clientCertFile;
    c.clientKeyFile = settings.clientKeyFile;
    c.proxy = settings.proxy;
    // A probe's proxy is only ever the cloud relay's local port: a relay that
    // fails itself is then told as such, and no wait for the system follows.
    c.cloudDevice = !settings.proxy.empty();
    c.timeout = settings.timeout;
    c.protectedPassword = settings.protectedPassword != 0;
    c.certStoreAuth = settings.certStoreAuth != 0;
    if (!settings.certSerial.empty()) c.certSerial = settings.certSerial;
    c.certOids = settings.certOids;
    return args;
}

// One attempt on a host: the presence ping (unless a proxy is set), then the
// Identify. `retryable` tells whether the host may be asleep: only one that
// did not take the connection is; one that answered would answer the same
// again (and a refused login retried can lock the account).
int identifyOnce(const pelk::IdentifyArgs& args, const DiscoveryProbeSettings& settings, pelk::IdentifyInfo& info,
                 pelk::CMPIStatus& status, bool& retryable) {
    // Through the relay's proxy there is no path for a datagram.
    if (settings.proxy.empty()) {
        const int logLevel = pelk::wsmanLogLevel();
        const int ping = platform::net::sendRMCPPresencePing(args.host.c_str(), static_cast<std::uint16_t>(args.port),
                                                                 settings.timeout, logLevel);
        if (ping != platform::net::kRmcpDash && logLevel >= 2)
            std::cout << "No RMCP response, trying wsman identify" << std::endl;
    }
    info = pelk::IdentifyInfo{};
    status = pelk::CMPIStatus{};
    retryable = false;
    return pelk::wsmanIdentify(&args, &info, &status, &retryable);
}

struct PairOutcome {
    bool found = false;
    pelk::CMPIStatus status;
};

PairOutcome probePair(const std::string& host, const ProbePair& pair, const DiscoveryProbeSettings& settings,
                      std::vector<pelk::DiscoveredTarget>& found) {
    const std::uint16_t port = probePort(pair.port);
    const std::string scheme = discoveryScheme(pair);
    PairOutcome outcome;
    pelk::IdentifyInfo info;
    if (probeSystem(host, scheme, port, settings, info, outcome.status) == 0) {
        found.push_back(makeDiscoveredTarget(host, pair, info));
        outcome.found = true;
    }
    return outcome;
}

// One try of one pair on `host` for the range walk: the pair's checks, then
// one attempt, through `pings` when the scan has them.
PairTry tryPairOnce(const std::string& host, const ProbePair& pair, const DiscoveryProbeSettings& settings,
                    platform::net::RmcpPingHub* pings, std::vector<pelk::DiscoveredTarget>& found) {
    const std::uint16_t port = probePort(pair.port);
    const std::string scheme = discoveryScheme(pair);
    pelk::IdentifyInfo info;
    pelk::CMPIStatus status;
    bool retryable = false;
    const pelk::IdentifyArgs args = identifyArgs(host, scheme, port, settings);
    const int identified = pings != nullptr ? reachThenIdentify(*pings, args, info, status, retryable)
                                            : identifyOnce(args, settings, info, status, retryable);
    if (identified == 0) {
        found.push_back(makeDiscoveredTarget(host, pair, info));
        return PairTry::settled;
    }
    return retryable ? PairTry::again : PairTry::settled;
}

// Every pair of the plan on one host, in order; the outcome of the last pair.
PairOutcome probeAllPairs(const std::string& host, const ProbePlan& plan, const DiscoveryProbeSettings& settings,
                          std::vector<pelk::DiscoveredTarget>& found) {
    PairOutcome last;
    for (const ProbePair& pair : plan) last = probePair(host, pair, settings, found);
    return last;
}

std::uint32_t parseIPv4(const std::string& text) {
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) throw pelk::EPELKError(kInvalidIPAddress);
    return ntohl(address.s_addr);
}

std::string dottedIPv4(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
    return text;
}

}  // namespace

const ProbePlan& defaultDiscoveryPorts() {
    static const ProbePlan plan = {{"664", "https"}, {"623", "http"}};
    return plan;
}

std::string discoveryScheme(const ProbePair& pair) {
    if (pair.scheme.empty()) return pair.port == "664" ? "https" : "http";
    if (pair.scheme != "http" && pair.scheme != "https") throw pelk::EPELKError(kInvalidScheme, pair.scheme);
    return pair.scheme;
}

int probeSystem(const std::string& host, const std::string& scheme, std::uint16_t port,
                const DiscoveryProbeSettings& settings, pelk::IdentifyInfo& info, pelk::CMPIStatus& status) {
    const pelk::IdentifyArgs args = identifyArgs(host, scheme, port, settings);
    for (int attempt = 1; attempt <= kDiscoveryAttempts; ++attempt) {
        bool retryable = false;
        if (identifyOnce(args, settings, info, status, retryable) == 0) return 0;
        if (!retryable) break;
        if (attempt < kDiscoveryAttempts) {
            if (attempt == 1) {
                pelk::announceWakeWait(host, std::to_string(port), (kDiscoveryAttempts - 1) * kDiscoveryWakeWait);
            }
            platform::clock().sleepFor(kDiscoveryWakeWait);
        }
    }
    return kProbeFailed;
}

pelk::DiscoveredTarget makeDiscoveredTarget(const std::string& host, const ProbePair& pair,
                                            const pelk::IdentifyInfo& info) {
    pelk::DiscoveredTarget target(host, pair.port);
    if (info.protocolVersion) target.protocolVersion = pelk::CCIMString(*info.protocolVersion);
    if (info.productVersion) target.productVersion = pelk::CCIMString(*info.productVersion);
    if (info.productVendor) target.productVendor = pelk::CCIMString(*info.productVendor);
    if (info.dashVersion) target.dashVersion = pelk::CCIMString(*info.dashVersion);
    for (const std::optional<std::string>& profile : info.securityProfiles) {
        if (!profile) break;
        target.securityProfiles.push_back(*profile);
    }
    return target;
}

std::vector<pelk::DiscoveredTarget> discoverHost(const std::string& host, const ProbePlan& plan,
                                                 const DiscoveryProbeSettings& settings) {
    pelk::syncClientLogSettings();
    std::vector<pelk::DiscoveredTarget> found;
    const PairOutcome last = probeAllPairs(host, planOrDefault(plan), settings, found);
    // A failure of the last pair must not throw away what the earlier pairs
    // found; it is the answer only when there is nothing else to report.
    if (found.empty() && !last.found && last.status.rc == pelk::CMPI_RC_ERR_FAILED) throw pelk::ECIMError(last.status);
    return found;
}

std::vector<pelk::DiscoveredTarget> discoverHosts(const std::vector<std::string>& hosts, const ProbePlan& plan,
                                                  const DiscoveryProbeSettings& settings) {
    std::vector<pelk::DiscoveredTarget> found;
    for (const std::string& host : hosts) {
        for (pelk::DiscoveredTarget& target : discoverHost(host, plan, settings)) found.push_back(std::move(target));
    }
    return found;
}

RangeScan discoverRange(const std::string& start, const std::string& end, const ProbePlan& plan,
                        const DiscoveryProbeSettings& settings) {
    const std::uint32_t first = parseIPv4(start);
    const std::uint32_t last = end.empty() ? first : parseIPv4(end);
    if (last < first) throw pelk::EPELKError(kEndBelowStart);
    pelk::syncClientLogSettings();
    const ProbePlan& pairs = planOrDefault(plan);

    RangeScan scan;
    const bool progress = !settings.jsonMode;
    // One socket for the pings of the whole range, unless they are traced.
    std::optional<platform::net::RmcpPingHub> pings;
    if (mayReachFirst(settings.proxy)) pings.emplace();
    // A range holds many silent addresses: the wait is explained once, at the
    // first address that did not take the connection.
    std::once_flag announced;
    const auto probe = [&](std::uint32_t address, std::size_t pair, std::vector<pelk::DiscoveredTarget>& found) {
        const PairTry outcome =
            tryPairOnce(dottedIPv4(address), pairs[pair], settings, pings ? &*pings : nullptr, found);
        if (outcome == PairTry::again) {
            std::call_once(announced, [&] {
                pelk::announceWakeWait(dottedIPv4(address), pairs[pair].port,
                                       (kDiscoveryAttempts - 1) * kDiscoveryWakeWait);
            });
        }
        return outcome;
    };
    const auto turn = [&](std::uint32_t address) {
        scan.addresses.push_back(dottedIPv4(address));
        if (progress) std::cout << "Checking " << scan.addresses.back() << " ..." << std::flush;
    };
    const auto done = [&](std::uint32_t) {
        if (progress) std::cout << std::endl;
    };
    const AddressWalkShape shape{.pairs = pairs.size(),
                                 .attempts = kDiscoveryAttempts,
                                 .wait = kDiscoveryWakeWait,
                                 .tick = kDiscoveryWakeTick,
                                 .workers = kDiscoveryParallelProbes,
                                 .window = kDiscoveryAddressWindow};
    scan.targets = walkAddressesInOrder(first, last, shape, probe, turn, done);
    return scan;
}

}  // namespace vantrel
