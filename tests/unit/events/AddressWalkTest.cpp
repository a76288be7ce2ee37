// The walk over a range: probes run side by side up to the bound, results
// and errors come in address order.
#include "events/AddressWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// Probes that hold each address until `bound` of them are in flight at once
// (or a generous deadline passes), so the walk shows how many it runs together.
class GatheringProbes {
public:
    explicit GatheringProbes(int bound) : bound_(bound) {}

    std::vector<pelk::DiscoveredTarget> operator()(std::uint32_t address) {
        std::unique_lock lock(mutex_);
        ++inFlight_;
        most_ = std::max(most_, inFlight_);
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return inFlight_ >= bound_ || released_; });
        released_ = true;  // the first full group lets every later probe pass
        changed_.notify_all();
        --inFlight_;
        if (address == failing) throw std::runtime_error("probe of " + std::to_string(address));
        if (address % 2 == 0) return {pelk::DiscoveredTarget("host-" + std::to_string(address))};
        return {};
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

TEST(AddressWalkTest, ProbesSideBySideWithinTheBoundAndReportsInOrder) {
    GatheringProbes probes(4);
    std::vector<std::string> seen;
    const auto found = walkAddressesInOrder(
        10, 19, 4, [&](std::uint32_t address) { return probes(address); },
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
                     10, 200, 3, [&](std::uint32_t address) { return probes(address); },
                     [&](std::uint32_t address) { turns.push_back(address); }, [](std::uint32_t) {}),
                 std::runtime_error);
    EXPECT_EQ(turns, (std::vector<std::uint32_t>{10, 11, 12, 13}));
}

TEST(AddressWalkTest, WalksUpToTheLastAddress) {
    std::vector<std::uint32_t> turns;
    walkAddressesInOrder(
        0xFFFFFFFEu, 0xFFFFFFFFu, 8, [](std::uint32_t) { return std::vector<pelk::DiscoveredTarget>{}; },
        [&](std::uint32_t address) { turns.push_back(address); }, [](std::uint32_t) {});
    EXPECT_EQ(turns, (std::vector<std::uint32_t>{0xFFFFFFFEu, 0xFFFFFFFFu}));
}

}  // namespace
}  // namespace vantrel
