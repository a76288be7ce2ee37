// Walks a range of IPv4 addresses with many probes at once while the caller
// sees the results strictly in address order: a silent address costs minutes
// of wake-up waits, and a range of them must not cost minutes each.
#pragma once

#include "wsman/DiscoveredTarget.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vantrel {

// Probes one address (host order); runs on a worker thread and may throw.
using AddressProbe = std::function<std::vector<pelk::DiscoveredTarget>(std::uint32_t address)>;
// Called on the caller's thread, in address order.
using AddressTurn = std::function<void(std::uint32_t address)>;

// Probes `first` to `last` (both included, first <= last) on up to `parallel`
// threads, never more than `parallel` addresses ahead of the one the caller
// waits for. For each address in order: `turn` before its result is awaited,
// then its records are appended and `done` is called. An exception of a probe
// is thrown on that address's turn, after `turn`; the walk then stops and the
// probes still running are waited for. Throws std::system_error when no
// worker thread can be started.
std::vector<pelk::DiscoveredTarget> walkAddressesInOrder(std::uint32_t first, std::uint32_t last, std::size_t parallel,
                                                         const AddressProbe& probe, const AddressTurn& turn,
                                                         const AddressTurn& done);

}  // namespace vantrel
