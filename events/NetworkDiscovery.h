// The scan of discovery: for each host, each (port, scheme) pair of the probe
// plan is tried with a presence ping and a WS-Management Identify, up to three
// times 30 s apart while the host takes no connection, so that a sleeping
// controller can wake; every pair that answers the Identify gives one record.
// Waits go through platform::clock().
#pragma once

#include "events/DiscoveryProbeSettings.h"
#include "wsman/ClientConnect.h"
#include "wsman/DiscoveredTarget.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

// Tries of a range scan at once: its worker threads, and so its sockets. An
// address waiting for its next try holds none.
inline constexpr std::size_t kDiscoveryParallelProbes = 128;
// Addresses of a range under way at once, counted from the one reported
// next: a /16 fits, so its waits overlap; this bounds the scan's memory.
inline constexpr std::size_t kDiscoveryAddressWindow = 65536;

// ("664", "https") then ("623", "http"), made once for the whole program.
const ProbePlan& defaultDiscoveryPorts();

// The pair's scheme, or for an empty one "https" on port "664" and "http"
// elsewhere. Throws pelk::EPELKError 12 for a scheme other than "http" or
// "https" (exact case).
std::string discoveryScheme(const ProbePair& pair);

// Pings (unless a proxy is set) and identifies `host` on `port` up to three
// times while no connection is accepted; a host that accepted one is answered
// by its first failure. 0 with `info` filled, or -8 with `status` from the
// last Identify.
// Blocks the calling thread for the waits between attempts.
int probeSystem(const std::string& host, const std::string& scheme, std::uint16_t port,
                const DiscoveryProbeSettings& settings, pelk::IdentifyInfo& info, pelk::CMPIStatus& status);

// The record of `host` on the pair's port with what the Identify reported.
pelk::DiscoveredTarget makeDiscoveredTarget(const std::string& host, const ProbePair& pair,
                                            const pelk::IdentifyInfo& info);

// The records of one host, in plan order. Throws pelk::EPELKError 11 for a
// port text that is not all digits and 12 for a bad scheme; pelk::ECIMError
// when nothing answered and the last pair failed with CIM status 1.
std::vector<pelk::DiscoveredTarget> discoverHost(const std::string& host, const ProbePlan& plan,
                                                 const DiscoveryProbeSettings& settings);

// discoverHost for each host in order, the records joined; the first
// exception ends the call.
std::vector<pelk::DiscoveredTarget> discoverHosts(const std::vector<std::string>& hosts, const ProbePlan& plan,
                                                  const DiscoveryProbeSettings& settings);

struct RangeScan {
    std::vector<pelk::DiscoveredTarget> targets;
    // Every address tried, dotted, in ascending order.
    std::vector<std::string> addresses;
};

// Every IPv4 address from `start` to `end` (empty: `start` alone), each pair
// tried as probeSystem does, kDiscoveryParallelProbes tries at a time; an
// address waiting to retry holds no thread, so the waits of all addresses
// overlap. Records and progress ("Checking <address> ...", text mode only)
// come in address order. Throws pelk::EPELKError 8 for
// an address that is not dotted IPv4, 9 when the end lies below the start,
// and the errors of discoverHost's pairs.
RangeScan discoverRange(const std::string& start, const std::string& end, const ProbePlan& plan,
                        const DiscoveryProbeSettings& settings);

}  // namespace vantrel
