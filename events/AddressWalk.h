// Walks a range of IPv4 addresses with many tries at once while the caller
// sees the results strictly in address order. Each address steps through the
// pairs of the probe plan, one try at a time; an address whose host took no
// connection waits for its next try in a WakeQueue, not in a worker, so a
// range of silent addresses costs about the waits of one.
#pragma once

#include "platform/Clock.h"
#include "wsman/DiscoveredTarget.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vantrel {

// How one try of one pair on one address ended.
enum class PairTry {
    settled,  // answered, or failed so that another try would fail the same: on to the next pair
    again,    // the host took no connection: tried again after the wait while attempts remain
};

// One try of pair `pair` (0-based) on `address` (host order); appends what it
// found to `found`. Runs on a worker thread, never for one address on two
// threads at once, and may throw.
using PairProbe =
    std::function<PairTry(std::uint32_t address, std::size_t pair, std::vector<pelk::DiscoveredTarget>& found)>;
// Called on the caller's thread, in address order.
using AddressTurn = std::function<void(std::uint32_t address)>;

struct AddressWalkShape {
    std::size_t pairs = 1;         // tried on every address, in order
    int attempts = 1;              // tries of a pair at most
    platform::Clock::Duration wait{};  // between two tries of one pair
    platform::Clock::Duration tick{};  // of the WakeQueue: the most a wait may overrun
    std::size_t workers = 1;       // threads running tries, so tries (and sockets) at once
    std::size_t window = 1;        // addresses under way, counted from the one reported next
};

// Tries every pair of `first` to `last` (both included, first <= last) on up
// to `shape.workers` threads. For each address in order: `turn` before its
// result is awaited, then its records are appended and `done` is called. An
// exception of a try ends that address and is thrown on its turn, after
// `turn`; the walk then stops, the tries still running are waited for and
// the waiting addresses dropped. Throws std::system_error when no thread can
// be started.
std::vector<pelk::DiscoveredTarget> walkAddressesInOrder(std::uint32_t first, std::uint32_t last,
                                                         const AddressWalkShape& shape, const PairProbe& probe,
                                                         const AddressTurn& turn, const AddressTurn& done);

}  // namespace vantrel
