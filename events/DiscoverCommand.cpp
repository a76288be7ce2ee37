/*
 * Runs the discover command in its text and JSON forms over one shared path. targetsForWords
 * collects the targets from the relay's list or by probing, and for "info" behind a relay puts
 * them through an identify pass; the two forms differ in how they report. Text lists the systems
 * found, while JSON walks the hosts asked for and looks each up among the targets. A range scan
 * leaves its addresses in a thread-local list, which requestedHosts reads afterwards, so
 * collecting must come before building the collection.
 */
#include "events/DiscoverCommand.h"

#include "core/CommandContext.h"
#include "core/Logger.h"
#include "core/OutputResult.h"
#include "core/relay/VeskRelay.h"
#include "core/RedfishCollections.h"
#include "events/DiscoverRecords.h"
#include "events/NetworkDiscovery.h"
#include "help/Help.h"
#include "wsman/PelkError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <iomanip>
#include <iostream>

namespace vantrel {

namespace {

constexpr std::int32_t kDiscoverConnectionFailed = 5002;

// Batch workers scan ranges side by side: each thread keeps its own.
thread_local std::vector<std::string> lastScanAddresses;

// The sizes are compared first, as std::equal reads as many expected words as there are given
// ones.
bool wordsAre(const std::vector<std::string>& words, std::initializer_list<const char*> expected) {
    return words.size() == expected.size() && std::equal(words.begin(), words.end(), expected.begin());
}

bool hostRequested(const CCmdOption& options) { return options.hostGiven || options.multipleHosts; }

// The systems to report: with "info" and a relay, identified through it.
std::vector<pelk::DiscoveredTarget> targetsForWords(CCmdOption& options, bool info) {
    std::vector<pelk::DiscoveredTarget> targets = collectDiscoverTargets(options);
    if (info && !options.relayHost.empty() && !targets.empty()) targets = identifyRelayedTargets(targets, options);
    return targets;
}

void printDiscoveredList(const std::vector<pelk::DiscoveredTarget>& targets, bool info) {
    if (targets.empty()) {
        std::cout << "\nNo system was identified as DASH capable." << std::flush;
        return;
    }
    std::cout << "\nDASH system(s) discovered:\n";
    std::size_t number = 0;
    for (const pelk::DiscoveredTarget& target : targets) {
        ++number;
        // A single system gets neither number nor line end; printDiscoverInfo begins with a line
        // break, so its details still start on a new line.
        if (targets.size() == 1) {
            std::cout << "\t" << target.host.str() << ":" << target.port.str();
        } else {
            std::cout << "\t" << std::setw(5) << number << ". " << target.host.str() << ":" << target.port.str()
                      << "\n";
        }
        if (info) printDiscoverInfo(target);
    }
    std::cout << std::flush;
}

std::string connectionFailureText(const pelk::EConnectionFailed& failure) {
    const std::string detail = failure.statusMessage();
    return "Error: " + (detail.empty() ? std::string(failure.what()) : detail);
}

// The port text as the C library's integer conversion reads it; false when
// it holds no leading number or one outside 32 bits.
bool dashPortNumber(const std::string& text, std::int32_t& port) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll reports overflow only through errno and does not reset it on success, so an old
    // ERANGE must be cleared first.
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    // Text after the digits is accepted: "664x" gives 664, while "x664" is refused because nothing
    // was read.
    if (end == begin || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
    port = static_cast<std::int32_t>(value);
    return true;
}

void fillInfo(DiscoverInfo& info, const pelk::DiscoveredTarget& target) {
    info.dashVersion = target.getDASHVersion();
    info.productVendor = target.getProductVendor();
    info.productVersion = target.getProductVersion();
    info.protocolVersion = target.getProtocolVersion();
    info.securityProfiles = target.securityProfiles;
}

std::vector<std::string> requestedHosts(const CCmdOption& options) {
    // A list goes before a single host. With neither, the scanned addresses are used, so an
    // address without a record is still listed, as not discovered.
    if (options.multipleHosts) return options.hosts;
    if (options.hostGiven) return {options.host};
    return lastScanAddresses;
}

// The member of one requested host: described by the first record found for
// that very host, so a host that answered on several pairs cannot lend its
// second record to the next host.
Discover discoverMember(const std::string& host, const std::vector<pelk::DiscoveredTarget>& targets, bool info,
                        bool cloud) {
    Discover member;
    member.hostName = host;
    auto match = std::find_if(targets.begin(), targets.end(),
                              [&](const pelk::DiscoveredTarget& target) { return target.host.str() == host; });
    // No record: the member keeps only its host name and the defaults, with discovered false.
    if (match == targets.end()) return member;
    member.odataId = "/DASH/v1/DiscoveryCollection/Discover";
    member.odataType = "#Discover.v1_0_0.Discover";
    member.name = "Discover";
    if (!dashPortNumber(match->port.str(), member.dashPort)) {
        // The record was found but has no usable port, so the member keeps its identity texts and
        // stays undiscovered; toJson then leaves this -1 out.
        member.dashPort = -1;
        return member;
    }
    member.hostName = match->host.str();
    member.discovered = true;
    member.cloud = cloud;
    if (info) {
        fillInfo(member.info, *match);
        member.infoPresent = true;
    }
    return member;
}

void logDiscoverRequest(const CCmdOption& options, const std::vector<std::string>& words) {
    std::string text = "DASH Target: " + options.host + " discovery request arrived:";
    for (const std::string& word : words) text += " '" + word + "'";
    CLogger::instance().info(text);
}

}  // namespace

// Whichever of the two option lists is missing is derived from the other; with neither, the plan
// is the single pair of 664 and https.
ProbePlan buildProbePlan(const CCmdOption& options) {
    const std::vector<std::string>& ports = options.ports;
    const std::vector<std::string>& schemes = options.schemes;
    ProbePlan plan;
    if (ports.empty() && schemes.empty()) return {{"664", "https"}};
    if (ports.empty()) {
        for (const std::string& scheme : schemes) plan.push_back({scheme == "https" ? "664" : "623", scheme});
        return plan;
    }
    if (schemes.empty()) {
        // Ports 664 and 8080 alone give (664, https) and (8080, http).
        for (const std::string& port : ports) plan.push_back({port, port == "664" ? "https" : "http"});
        return plan;
    }
    // Both given: every scheme with every port, all ports of one scheme first. Schemes http, https
    // with ports 623, 664 give (623, http), (664, http), (623, https), (664, https).
    for (const std::string& scheme : schemes)
        for (const std::string& port : ports) plan.push_back({port, scheme});
    return plan;
}

std::vector<pelk::DiscoveredTarget> filterDeviceList(const std::vector<pelk::DiscoveredTarget>& devices,
                                                     const CCmdOption& options) {
    const std::vector<std::string> wanted = options.multipleHosts ? options.hosts : std::vector{options.host};
    std::vector<pelk::DiscoveredTarget> kept;
    for (const pelk::DiscoveredTarget& device : devices) {
        const std::string host = device.host.str();
        // A device is kept once even when several requested names match it, but two records of the
        // same host both stay.
        if (std::any_of(wanted.begin(), wanted.end(),
                        [&](const std::string& name) { return sameHostIgnoringCase(host, name); })) {
            kept.push_back(device);
        }
    }
    return kept;
}

std::vector<pelk::DiscoveredTarget> collectDiscoverTargets(const CCmdOption& options) {
    if (!options.relayHost.empty()) {
        std::vector<pelk::DiscoveredTarget> devices = getVESKDeviceList();
        return hostRequested(options) ? filterDeviceList(devices, options) : devices;
    }
    const DiscoveryProbeSettings settings(options);
    const ProbePlan plan = buildProbePlan(options);
    if (options.multipleHosts) return discoverHosts(options.hosts, plan, settings);
    if (options.hostGiven) return discoverHost(options.host, plan, settings);
    RangeScan scan = discoverRange(options.startIp, options.endIp, plan, settings);
    // Stored only after the scan has returned, so a scan that throws leaves the thread's earlier
    // list in place.
    lastScanAddresses = std::move(scan.addresses);
    // The targets are a member of a local object, which a plain return would copy.
    return std::move(scan.targets);
}

std::vector<pelk::DiscoveredTarget> identifyRelayedTargets(const std::vector<pelk::DiscoveredTarget>& devices,
                                                           CCmdOption& options) {
    // Declared before the relay is started, so that its destructor closes the relay on every way
    // out, also when starting or probing throws.
    struct RelayCloser {
        ~RelayCloser() { closeVESKObject(); }
    } closer;
    // The proxy is copied from the options only after this call; keep that order.
    startVESKThread(options);
    DiscoveryProbeSettings settings(options);
    settings.proxy = options.proxy;
    std::vector<std::string> hosts;
    for (const pelk::DiscoveredTarget& device : devices) hosts.push_back(device.host.str());
    std::vector<pelk::DiscoveredTarget> identified = discoverHosts(hosts, buildProbePlan(options), settings);
    // The fallback is all or nothing: if one of three devices is identified, the result has that
    // one and not the other two.
    return identified.empty() ? devices : identified;
}

void printDiscoverInfo(const pelk::DiscoveredTarget& target) {
    std::cout << "\n\t\tDASH Version       : " << target.getDASHVersion()
              << "\n\t\tProduct Vendor     : " << target.getProductVendor()
              << "\n\t\tProduct Version    : " << target.getProductVersion()
              << "\n\t\tProtocol Version   : " << target.getProtocolVersion() << "\n\t\tSecurity Profile(s): ";
    if (target.securityProfiles.empty()) {
        std::cout << "N/A\n";
        return;
    }
    bool first = true;
    for (const std::string& profile : target.securityProfiles) {
        // Further profiles are indented by the label's width to stand under the first.
        if (!first) std::cout << "\t\t                     ";
        std::cout << profile << "\n";
        first = false;
    }
}

int discoverText() {
    CCmdOption options = CommandContext::instance().getOptions();
    const std::vector<std::string> words = CommandContext::instance().words;
    const bool info = wordsAre(words, {"discover", "info"});
    if (!info && !wordsAre(words, {"discover"})) {
        doHelp(0);
        return -1;
    }
    try {
        // The targets are collected before the list prints its first line, so a failed discovery
        // leaves no half-written listing.
        printDiscoveredList(targetsForWords(options, info), info);
        return 0;
    } catch (const pelk::EConnectionFailed& failure) {
        reportResult(kDiscoverConnectionFailed, connectionFailureText(failure), failure.what());
    } catch (const std::exception& failure) {
        reportError(-1, std::string("Error: ") + failure.what());
    }
    // A discovery that failed must not look like one that found nothing.
    return -1;
}

int discoverJson() {
    CCmdOption options = CommandContext::instance().getOptions();
    const std::vector<std::string> words = CommandContext::instance().words;
    logDiscoverRequest(options, words);
    const bool info = wordsAre(words, {"discover", "info"});
    std::vector<pelk::DiscoveredTarget> targets;
    try {
        targets = targetsForWords(options, info);
    } catch (const std::exception& failure) {
        // Text mode names the reason; the agent gets it too.
        reportResult(-1, "Error: Discovery Failed", failure.what());
        return -1;
    }
    RedfishCollections collection;
    collection.odataId = "/DASH/v1/DiscoveryCollection";
    collection.odataType = "#DiscoveryCollection.v1_0_0.DiscoveryCollection";
    collection.name = "Discovery Collection";
    // Set up as an array so that it stays one even when no host is listed.
    collection.members = Json::Value(Json::arrayValue);
    // Asked once, so all members carry the same answer.
    const bool cloud = isCloudDevice();
    // Driven by the hosts asked for, not by the targets: three hosts with one found give three
    // members, one of them discovered.
    for (const std::string& host : requestedHosts(options)) {
        Json::Value member;
        discoverMember(host, targets, info, cloud).toJson(member);
        collection.members.append(member);
    }
    writeJson(&collection);
    return 0;
}

}  // namespace vantrel
