#!/usr/bin/env python3
"""What a start costs before it does its work, for several builds side by side in one run.

    python3 bench/start_costs.py --viewer PATH BUILD [BUILD...] [--repetitions 3]

Each BUILD is a build folder (stage/bin/vantrel, stage/registry.reg, and bench/bench_program_probe where the
build has the trial start). For each build it prints:

- the system calls of `vantrel version`, counted with `strace -f -c` (all of them, and the fstat family among
  them: the note of the descriptors the program was given);
- the trial start of /bin/true and of the viewer (`--viewer`, the real Lumikon): its wall time, our process's CPU
  time and sleeps (voluntary context switches) per trial, and the child's CPU time (its exec and loader), the
  median of `--repetitions` runs of bench_program_probe, the builds taking turns.

Build every BUILD the same way (RelWithDebInfo or Release, no sanitizers) for figures that compare.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

FSTAT = ("newfstatat", "fstat", "statx", "fstatat64")


def version_syscalls(build):
    """(all calls, fstat-family calls) of one `vantrel version` under strace -f -c."""
    stage = os.path.abspath(os.path.join(build, "stage"))
    with tempfile.TemporaryDirectory() as tmp:
        summary = os.path.join(tmp, "summary")
        env = dict(os.environ, VANTREL_REGISTRY_FILE=os.path.join(stage, "registry.reg"))
        env.pop("VANTREL_DEBUG_OUTPUT", None)
        result = subprocess.run(["strace", "-f", "-c", "-o", summary, os.path.join(stage, "bin", "vantrel"),
                                 "version"], capture_output=True, text=True, env=env,
                                cwd=os.path.join(stage, "bin"))
        if result.returncode != 0:
            sys.exit("%s: vantrel version failed: %s" % (build, result.stderr))
        total = fstats = 0
        with open(summary) as f:
            for line in f:
                fields = line.split()
                if len(fields) < 5 or not fields[3].isdigit():
                    continue
                if fields[-1] == "total":
                    total = int(fields[3])
                elif fields[-1] in FSTAT:
                    fstats += int(fields[3])
        return total, fstats


def trial_rows(build, programs):
    """{program: {wall_ms, own_cpu_ms, own_sleeps, child_cpu_ms}} of one bench_program_probe run; None when the
    build has no trial start."""
    binary = os.path.join(build, "bench", "bench_program_probe")
    if not os.path.exists(binary):
        return None
    result = subprocess.run([binary, "--benchmark_min_time=3", "--benchmark_format=json", *programs],
                            capture_output=True, text=True, check=True)
    rows = {}
    for row in json.loads(result.stdout)["benchmarks"]:
        program = row["name"].split("/", 1)[1].rsplit("/process_time", 1)[0]
        rows[program] = {"wall_ms": row["real_time"], "own_cpu_ms": row["own_cpu_ms"],
                         "own_sleeps": row["own_sleeps"], "child_cpu_ms": row["child_cpu_ms"]}
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--repetitions", type=int, default=3)
    args = parser.parse_args()
    programs = ["/bin/true", os.path.abspath(args.viewer)]

    print("| build | system calls of `vantrel version` | of them fstat |")
    print("|---|---:|---:|")
    for build in args.builds:
        print("| %s | %d | %d |" % ((build,) + version_syscalls(build)))

    runs = {build: [] for build in args.builds}
    for _ in range(args.repetitions):
        for build in args.builds:
            rows = trial_rows(build, programs)
            if rows is not None:
                runs[build].append(rows)
    print()
    print("| build | program | wall | our CPU | our sleeps | child's CPU |")
    print("|---|---|---:|---:|---:|---:|")
    for build in args.builds:
        if not runs[build]:
            print("| %s | (no trial start) | | | | |" % build)
            continue
        for program in programs:
            median = {key: statistics.median(run[program][key] for run in runs[build])
                      for key in ("wall_ms", "own_cpu_ms", "own_sleeps", "child_cpu_ms")}
            print("| %s | %s | %.1f ms | %.2f ms | %.1f | %.1f ms |" % (
                build, program, median["wall_ms"], median["own_cpu_ms"], median["own_sleeps"],
                median["child_cpu_ms"]))


if __name__ == "__main__":
    main()
