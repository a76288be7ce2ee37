// The trial start of a program (platform/ProgramStartProbe.h), as a start
// asks it before it changes the managed system: its wall time, the CPU time
// our process spends on it (user and system of every thread of ours, the
// child's own excluded), the times our process went to sleep for it
// (voluntary context switches: a polling wait sleeps once a tick) and the
// CPU time of the child (the kernel's exec and the program's loader, up to
// its entry point). One row per program named on the command line:
//     bench_program_probe /bin/true build-rwdi/viewer/app/Lumikon
#include "platform/ProgramStartProbe.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

rusage usageOf(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return usage;
}

double cpuSeconds(const rusage& usage)
{
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void trialStart(benchmark::State& state, const std::string& program)
{
    const rusage ownBefore = usageOf(RUSAGE_SELF);
    const rusage childBefore = usageOf(RUSAGE_CHILDREN);
    for (auto _ : state) {
        const platform::ProgramStartVerdict verdict = platform::probeProgramStart(program);
        if (verdict.kind != platform::ProgramStartVerdict::Kind::Starts) {
            state.SkipWithError(("no Starts verdict: " + verdict.reason).c_str());
            return;
        }
    }
    const rusage ownAfter = usageOf(RUSAGE_SELF);
    const rusage childAfter = usageOf(RUSAGE_CHILDREN);
    const auto perTrial = [&state](double total) { return total / static_cast<double>(state.iterations()); };
    state.counters["own_cpu_ms"] = perTrial((cpuSeconds(ownAfter) - cpuSeconds(ownBefore)) * 1e3);
    state.counters["own_sleeps"] = perTrial(static_cast<double>(ownAfter.ru_nvcsw - ownBefore.ru_nvcsw));
    state.counters["child_cpu_ms"] = perTrial((cpuSeconds(childAfter) - cpuSeconds(childBefore)) * 1e3);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::cerr << "usage: bench_program_probe [benchmark options] PROGRAM...\n";
        return 2;
    }
    for (int index = 1; index < argc; ++index) {
        const std::string program = argv[index];
        benchmark::RegisterBenchmark(("trialStart/" + program).c_str(), trialStart, program)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
