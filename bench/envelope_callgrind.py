#!/usr/bin/env python3
"""Instructions of one Pull reply read (ReadPullReply) beside libxml2's own
parse and free of it (ParseAsXmllint), counted by callgrind for the four
reply cases of bench_envelope. Counts are deterministic, so a loaded machine
gives the same figures as a quiet one.

    python3 bench/envelope_callgrind.py build-rwdi/bench/bench_envelope

Build the benchmark with -DCMAKE_BUILD_TYPE=RelWithDebInfo (Release with
symbols), so that callgrind can name the benchmark's functions. Each
benchmark runs alone, one iteration, in its own process; its figure is the
benchmark function's inclusive count less the making of the reply text.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

CASES = [(0, 1), (0, 8), (1, 1), (1, 8)]
LINE = re.compile(r"^\s*([\d,]+)\s+\(\s*[\d.]+%\)\s+(.*)$")


def inclusive(annotated, function):
    """The largest inclusive count of a function whose name ends the file
    part of a line (callgrind lists a function once per source file its
    inlined code came from; the whole is the largest)."""
    best = 0
    for line in annotated.splitlines():
        match = LINE.match(line)
        if not match:
            continue
        where = re.sub(r" \[[^\]]*\]$", "", match.group(2))
        if where.split(":", 1)[-1] == function:
            best = max(best, int(match.group(1).replace(",", "")))
    return best


def count(binary, benchmark, wide, mib, keep):
    name = f"{benchmark}/wide:{wide}/MiB:{mib}"
    out = os.path.join(keep, f"callgrind.{benchmark}.{wide}.{mib}")
    run = subprocess.run(
        ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", binary,
         f"--benchmark_filter=^{name}$", "--benchmark_min_time=1e-9", "--benchmark_format=json"],
        check=True, capture_output=True, text=True)
    runs = [r for r in json.loads(run.stdout)["benchmarks"] if r["run_type"] == "iteration"]
    if len(runs) != 1 or runs[0]["iterations"] != 1:
        sys.exit(f"{name}: expected one run of one iteration, got {runs}")
    annotated = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", out],
                               check=True, capture_output=True, text=True).stdout
    whole = inclusive(annotated, f"(anonymous namespace)::{benchmark}(benchmark::State&)")
    reply = inclusive(annotated, "(anonymous namespace)::replyFor(benchmark::State const&)")
    if whole == 0 or reply == 0:
        sys.exit(f"{name}: no symbols; build with -DCMAKE_BUILD_TYPE=RelWithDebInfo")
    return whole - reply


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", help="bench_envelope built RelWithDebInfo")
    parser.add_argument("--keep", help="folder for the callgrind files (default: a temporary one)")
    args = parser.parse_args()
    keep = args.keep or tempfile.mkdtemp(prefix="envelope_callgrind_")
    os.makedirs(keep, exist_ok=True)
    print("| instructions per reply | ours (ReadPullReply) | libxml2 (ParseAsXmllint) | ratio |")
    print("|---|---|---|---|")
    for wide, mib in CASES:
        ours = count(args.binary, "ReadPullReply", wide, mib, keep)
        peer = count(args.binary, "ParseAsXmllint", wide, mib, keep)
        shape = "wide" if wide else "many"
        print(f"| {shape}, {mib} MiB | {ours / 1e6:.1f} M | {peer / 1e6:.1f} M | {ours / peer:.3f} |", flush=True)
    print(f"callgrind files in {keep}", file=sys.stderr)


if __name__ == "__main__":
    main()
