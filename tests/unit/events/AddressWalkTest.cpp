// The walk over a range: tries run side by side up to the bound, an address
// waiting for its next try holds no worker, results and errors come in
// address order.
#include "events/AddressWalk.h"

#include "GatedClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using namespace std::chrono_literals;

AddressWalkShape shapeOf(std::size_t workers, std::size_t window) {
    return {.pairs = 1, .attempts = 1, .wait = 30s, .tick = 1s, .workers = workers, .window = window};
}

std::vector<pelk::DiscoveredTarget> hostRecord(std::uint32_t address) {
    return {pelk::DiscoveredTarget("host-" + std::to_string(address))};
}

// Tries that hold each address until `bound` of them are in flight at once
// (or a generous deadline passes), so the walk shows how many it runs together.
class GatheringProbes {
public:
    explicit GatheringProbes(int bound) : bound_(bound) {}

    PairTry operator()(std::uint32_t address, std::size_t, std::vector<pelk::DiscoveredTarget>& found) {
        std::unique_lock lock(mutex_);
        ++inFlight_;
        most_ = std::max(most_, inFlight_);
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return inFlight_ >= bound_ || released_; });
        released_ = true;  // the first full group lets every later try pass
        changed_.notify_all();
        --inFlight_;
        if (address == failing) throw std::runtime_error("probe of " + std::to_string(address));
        if (address % 2 == 0) found = hostRecord(address);
        return PairTry::settled;
    }

    int most() const { return most_; }
    std::uint32_t failing = 0;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int bound_;
    int inFlight_ = 0;
    int most_ = 0;
    bool released_ = false;
};

TEST(AddressWalkTest, TriesSideBySideWithinTheBoundAndReportsInOrder) {
    GatheringProbes probes(4);
    std::vector<std::string> seen;
    const auto found = walkAddressesInOrder(
        10, 19, shapeOf(4, 4), std::ref(probes),
        [&](std::uint32_t address) { seen.push_back("turn " + std::to_string(address)); },
        [&](std::uint32_t address) { seen.push_back("done " + std::to_string(address)); });
    EXPECT_EQ(probes.most(), 4);
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found.front().host.str(), "host-10");
    EXPECT_EQ(found.back().host.str(), "host-18");
    ASSERT_EQ(seen.size(), 20u);
    for (std::uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(seen[2 * i], "turn " + std::to_string(10 + i));
        EXPECT_EQ(seen[2 * i + 1], "done " + std::to_string(10 + i));
    }
}

TEST(AddressWalkTest, AnErrorStopsTheWalkOnItsTurn) {
    GatheringProbes probes(3);
    probes.failing = 13;
    std::vector<std::uint32_t> turns;
    EXPECT_THROW(walkAddressesInOrder(
                     10, 200, shapeOf(3, 3), std::ref(probes),
                     [&](std::uint32_t address) { turns.push_back(address); }, [](std::uint32_t) {}),
                 std::runtime_error);
    EXPECT_EQ(turns, (std::vector<std::uint32_t>{10, 11, 12, 13}));
}

TEST(AddressWalkTest, WalksUpToTheLastAddress) {
    std::vector<std::uint32_t> turns;
    walkAddressesInOrder(
        0xFFFFFFFEu, 0xFFFFFFFFu, shapeOf(8, 8),
        [](std::uint32_t, std::size_t, std::vector<pelk::DiscoveredTarget>&) { return PairTry::settled; },
        [&](std::uint32_t address) { turns.push_back(address); }, [](std::uint32_t) {});
    EXPECT_EQ(turns, (std::vector<std::uint32_t>{0xFFFFFFFEu, 0xFFFFFFFFu}));
}

// Memory stays bounded on a long range: an address starts only once the one
// `window` places before it has come to its turn.
TEST(AddressWalkTest, NeverStartsFurtherAheadThanTheWindow) {
    constexpr std::size_t kWindow = 3;
    std::atomic<std::uint32_t> turns{0};
    std::atomic<std::uint32_t> tooEarly{0};
    walkAddressesInOrder(
        0, 49, shapeOf(8, kWindow),
        [&](std::uint32_t address, std::size_t, std::vector<pelk::DiscoveredTarget>&) {
            if (address >= kWindow && turns.load() < address - kWindow + 1) ++tooEarly;
            return PairTry::settled;
        },
        [&](std::uint32_t) { ++turns; }, [](std::uint32_t) {});
    EXPECT_EQ(tooEarly.load(), 0u);
}

// Sleeping hosts on every address: the first pair never takes a connection,
// except on the address that wakes for its second try; the second pair
// settles at once. Records every try with the clock's time.
class SleepingHosts {
public:
    static constexpr std::uint32_t kWaking = 5;

    PairTry operator()(std::uint32_t address, std::size_t pair, std::vector<pelk::DiscoveredTarget>& found) {
        const auto at = platform::clock().now();
        int tries = 0;
        {
            std::unique_lock lock(mutex_);
            if (!busy_.insert(address).second) ++overlaps_;
            most_ = std::max(most_, busy_.size());
            tries_[address].push_back({pair, at});
            tries = static_cast<int>(tries_[address].size());
            ++total_;
        }
        changed_.notify_all();
        PairTry outcome = pair == 0 ? PairTry::again : PairTry::settled;
        if (pair == 0 && address == kWaking && tries == 2) {
            found = hostRecord(address);
            outcome = PairTry::settled;
        }
        std::lock_guard lock(mutex_);
        busy_.erase(address);
        return outcome;
    }

    // Waits until `total` tries were made, or a guard against a hang passes.
    std::size_t waitForTries(std::size_t total) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 30s, [&] { return total_ >= total; });
        return total_;
    }

    struct Try {
        std::size_t pair;
        platform::Clock::TimePoint at;
    };
    std::map<std::uint32_t, std::vector<Try>> tries_;
    std::size_t most_ = 0;
    int overlaps_ = 0;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::uint32_t> busy_;
    std::size_t total_ = 0;
};

TEST(AddressWalkTest, AWaitHoldsNoWorker) {
    constexpr std::size_t kWorkers = 2;
    constexpr std::uint32_t kAddresses = 4 * kWorkers;
    test::GatedClock clock;
    test::GatedClockScope installed(clock);
    SleepingHosts hosts;
    const AddressWalkShape shape{.pairs = 2, .attempts = 3, .wait = 30s, .tick = 1s, .workers = kWorkers, .window = 64};

    auto walk = std::async(std::launch::async, [&] {
        return walkAddressesInOrder(1, kAddresses, shape, std::ref(hosts), [](std::uint32_t) {}, [](std::uint32_t) {});
    });
    // The clock stands still: no wait can have ended, yet every address had its try.
    const std::size_t firstTries = hosts.waitForTries(kAddresses);
    clock.open();
    const auto found = walk.get();

    EXPECT_EQ(firstTries, kAddresses);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().host.str(), "host-5");
    EXPECT_LE(hosts.most_, kWorkers);
    EXPECT_EQ(hosts.overlaps_, 0);
    for (std::uint32_t address = 1; address <= kAddresses; ++address) {
        SCOPED_TRACE(address);
        const auto& tries = hosts.tries_[address];
        std::vector<std::size_t> pairs;
        for (const auto& one : tries) pairs.push_back(one.pair);
        const std::vector<std::size_t> expected =
            address == SleepingHosts::kWaking ? std::vector<std::size_t>{0, 0, 1} : std::vector<std::size_t>{0, 0, 0, 1};
        EXPECT_EQ(pairs, expected);
        EXPECT_EQ(tries.front().at, platform::Clock::TimePoint{});
        for (std::size_t i = 1; i + 1 < tries.size(); ++i) EXPECT_GE(tries[i].at - tries[i - 1].at, 30s);
    }
}

}  // namespace
}  // namespace vantrel
