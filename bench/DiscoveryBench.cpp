// A range of silent addresses against one silent address. Each silent
// address waits twice for a wake-up (30 s each), shortened here by the
// scaled clock (the second argument divides the waits; 1 keeps them whole),
// so the range's time shows how far the waits of its addresses overlap; the
// larger the waits, the smaller the share of the fixed cost (threads,
// sockets, the tries themselves) in the figure. Each row also gives the
// process's CPU time (user and system) over the scan, the most threads seen
// during it and the process's peak resident memory.
#include "events/NetworkDiscovery.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sys/resource.h>
#include <string>
#include <utility>
#include <thread>

namespace {

// Nothing listens on 127.1.x.x: connections are refused and pings answered
// with port-unreachable at once, so only the wake-up waits cost time.
constexpr std::uint32_t kSilentNetwork = 0x7F010000;  // 127.1.0.0

std::string dotted(std::uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

vantrel::DiscoveryProbeSettings silentSettings() {
    vantrel::DiscoveryProbeSettings settings;
    settings.timeout = 1;
    settings.jsonMode = true;
    return settings;
}

// A number from /proc/self/status ("Threads", "VmHWM" in kB).
long statusField(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    }
    return 0;
}

// User and system seconds of the whole process so far.
std::pair<double, double> processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

// Samples the process's thread count every 10 ms while it lives; the most seen.
class ThreadPeak {
public:
    ThreadPeak() : sampler_([this] { sample(); }) {}
    ~ThreadPeak() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        stopped_.notify_one();
        sampler_.join();
    }
    long most() const { return most_.load(); }

private:
    void sample() {
        std::unique_lock lock(mutex_);
        while (!stopped_.wait_for(lock, std::chrono::milliseconds(10), [&] { return stop_; }))
            most_ = std::max(most_.load(), statusField("Threads") - 1);  // not the sampler itself
    }

    std::atomic<long> most_{0};
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::thread sampler_;
};

// Arguments: the number of addresses, the divisor of the waits.
void BM_SilentRange(benchmark::State& state) {
    platform::ScaledClock clock(static_cast<int>(state.range(1)));
    platform::setClockForTesting(&clock);
    const vantrel::DiscoveryProbeSettings settings = silentSettings();
    const vantrel::ProbePlan plan = {{"9", "http"}};
    const std::string first = dotted(kSilentNetwork + 1);
    const std::string last = dotted(kSilentNetwork + static_cast<std::uint32_t>(state.range(0)));
    ThreadPeak threads;
    const auto [userBefore, systemBefore] = processCpuSeconds();
    for (auto _ : state) {
        const auto scan = vantrel::discoverRange(first, last, plan, settings);
        benchmark::DoNotOptimize(scan.targets.size());
    }
    const auto [userAfter, systemAfter] = processCpuSeconds();
    state.counters["user_s"] = userAfter - userBefore;
    state.counters["sys_s"] = systemAfter - systemBefore;
    state.counters["threads"] = static_cast<double>(threads.most());
    state.counters["peak_rss_MiB"] = static_cast<double>(statusField("VmHWM")) / 1024.0;
    platform::setClockForTesting(nullptr);
}
BENCHMARK(BM_SilentRange)
    ->Args({1, 1000})
    ->Args({254, 1000})
    ->Args({1, 10})
    ->Args({254, 10})
    ->Args({65534, 1000})
    ->Args({1, 1})
    ->Args({65534, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The same tries one address after another, as the scan without the walk
// runs them (16 addresses, waits divided by 1000; it grows linearly).
void BM_SilentRangeOneAtATime(benchmark::State& state) {
    platform::ScaledClock clock(1000);
    platform::setClockForTesting(&clock);
    const vantrel::DiscoveryProbeSettings settings = silentSettings();
    const vantrel::ProbePlan plan = {{"9", "http"}};
    for (auto _ : state) {
        for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(state.range(0)); ++i) {
            benchmark::DoNotOptimize(vantrel::discoverHost(dotted(kSilentNetwork + i), plan, settings).size());
        }
    }
    platform::setClockForTesting(nullptr);
}
BENCHMARK(BM_SilentRangeOneAtATime)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
