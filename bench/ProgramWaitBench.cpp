// The wait for an outside program that a redirection start runs (the
// viewer, the terminal program): a command that may be interrupted waits
// under an InterruptScope, a plain blocking waitpid is its peer. For each
// program: the wall time from the launch to the wait's return, our CPU
// time, and the times the waiting thread went to sleep (voluntary context
// switches: a wait that looks every so often sleeps once a look).
//     bench_program_wait              (/bin/true and `sleep 1`)
#include "platform/Interruption.h"
#include "redirection/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

rusage threadUsage()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage;
}

void programWait(benchmark::State& state, const std::vector<std::string>& words, bool interruptible)
{
    const std::unique_ptr<platform::InterruptScope> scope =
        interruptible ? std::make_unique<platform::InterruptScope>() : nullptr;
    long sleeps = 0;
    for (auto _ : state) {
        vantrel::ChildProcess child{words};
        if (vantrel::launchProcess(child) <= 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        const rusage before = threadUsage();
        benchmark::DoNotOptimize(vantrel::waitProcess(child));
        sleeps += threadUsage().ru_nvcsw - before.ru_nvcsw;
    }
    state.counters["wait_sleeps"] = static_cast<double>(sleeps) / static_cast<double>(state.iterations());
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::vector<std::pair<std::string, std::vector<std::string>>> programs = {
        {"true", {"/bin/true"}}, {"sleep_1s", {"sleep", "1"}}};
    for (const auto& [name, words] : programs) {
        for (bool interruptible : {false, true}) {
            benchmark::RegisterBenchmark(
                ("programWait/" + name + (interruptible ? "/interruptible" : "/blocking")).c_str(), programWait,
                words, interruptible)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MeasureProcessCPUTime();
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
