// A range of silent addresses against one silent address. Each silent
// address waits twice for a wake-up (30 s each), shortened here by the
// scaled clock (the second argument divides the waits), so the range's time
// shows how many addresses wait side by side; the larger the waits, the
// smaller the share of the fixed cost (threads, sockets) in the figure.
#include "events/AddressWalk.h"
#include "events/NetworkDiscovery.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Nothing listens on 127.0.2.x: connections are refused and pings answered
// with port-unreachable at once, so only the wake-up waits cost time.
constexpr const char* kSilentNetwork = "127.0.2.";

vantrel::DiscoveryProbeSettings silentSettings() {
    vantrel::DiscoveryProbeSettings settings;
    settings.timeout = 1;
    settings.jsonMode = true;
    return settings;
}

// Arguments: the number of addresses, the divisor of the waits.
void BM_SilentRange(benchmark::State& state) {
    platform::ScaledClock clock(static_cast<int>(state.range(1)));
    platform::setClockForTesting(&clock);
    const vantrel::DiscoveryProbeSettings settings = silentSettings();
    const vantrel::ProbePlan plan = {{"9", "http"}};
    const std::string last = kSilentNetwork + std::to_string(state.range(0));
    for (auto _ : state) {
        const auto scan = vantrel::discoverRange(std::string(kSilentNetwork) + "1", last, plan, settings);
        benchmark::DoNotOptimize(scan.targets.size());
    }
    platform::setClockForTesting(nullptr);
}
BENCHMARK(BM_SilentRange)
    ->Args({1, 1000})
    ->Args({254, 1000})
    ->Args({1, 10})
    ->Args({254, 10})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The same probes one address at a time, as a scan without the parallel
// walk runs them (16 addresses, waits divided by 1000; it grows linearly).
void BM_SilentRangeOneAtATime(benchmark::State& state) {
    platform::ScaledClock clock(1000);
    platform::setClockForTesting(&clock);
    const vantrel::DiscoveryProbeSettings settings = silentSettings();
    const vantrel::ProbePlan plan = {{"9", "http"}};
    const auto probe = [&](std::uint32_t address) {
        const std::string host = kSilentNetwork + std::to_string(address & 0xFF);
        return vantrel::discoverHost(host, plan, settings);
    };
    const auto nothing = [](std::uint32_t) {};
    for (auto _ : state) {
        const auto found = vantrel::walkAddressesInOrder(1, static_cast<std::uint32_t>(state.range(0)), 1, probe,
                                                         nothing, nothing);
        benchmark::DoNotOptimize(found.size());
    }
    platform::setClockForTesting(nullptr);
}
BENCHMARK(BM_SilentRangeOneAtATime)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
