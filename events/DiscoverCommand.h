// The discover command: decides what is probed (the relay's device list, one
// host, a list of hosts or an IPv4 range), builds the probe plan and settings
// from the options, and reports the systems found as text or as a JSON
// collection of Discover records.
#pragma once

#include "core/CmdOption.h"
#include "events/DiscoveryProbeSettings.h"
#include "wsman/DiscoveredTarget.h"

#include <string>
#include <vector>

namespace vantrel {

// Text mode: 0 after reporting what was found (also nothing), -1 for other
// command words (after their help) and for a discovery that failed.
int discoverText();
// JSON mode: 0 after writing the collection, -1 when discovery failed.
int discoverJson();

// The systems found for the options: the relay's devices with -r, else the
// scan of the requested hosts or of the range (which becomes the calling
// thread's last range scan). Throws what the scan throws.
std::vector<pelk::DiscoveredTarget> collectDiscoverTargets(const CCmdOption& options);
// The devices whose host equals a requested host, ignoring case, in list order.
std::vector<pelk::DiscoveredTarget> filterDeviceList(const std::vector<pelk::DiscoveredTarget>& devices,
                                                     const CCmdOption& options);
// The devices identified through the relay's local proxy, or the devices
// unchanged when none answers. The relay is closed again before it returns.
std::vector<pelk::DiscoveredTarget> identifyRelayedTargets(const std::vector<pelk::DiscoveredTarget>& devices,
                                                           CCmdOption& options);
// The (port, scheme) pairs of -p and -S.
ProbePlan buildProbePlan(const CCmdOption& options);
// The identify details of a target, as the text listing shows them.
void printDiscoverInfo(const pelk::DiscoveredTarget& target);

}  // namespace vantrel
