#!/usr/bin/env python3
"""Counts the requests of `enumerate all` (text listing and JSON document) and times it against the DASH simulator.

    python3 bench/enumerate_all_requests.py STAGE [--runs N] [--delay-ms D]

STAGE is a staged installation (its bin/vantrel and registry.reg), absolute or relative to the current folder.
Prints the number of classes the fixture holds instances of (associations included), twice which is the goal
for the requests of one run; then, per command and run, the HTTP requests (401 challenges included), the
WS-Management exchanges, those that repeat an earlier one of the same command, the exchanges by action, and the
wall time; then the median. `--command targets` runs `enumerate TARGET` for every key of the whole document
(log entries aside: they are shown within their record log), each against a fresh simulator, and prints the sum
of their exchanges, the exchanges that repeat an earlier one of the same run (Pulls aside: each carries its
enumeration's context again) and times: the peer of `enumerate all`.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from computersystem_show import (DESKTOP, PASSWORD, USER, bench_arguments, exchanges, measure,  # noqa: E402
                                 plain_command, run_each, start_simulator, stop_simulator)

COMMANDS = {
    "enumerate-all": ["enumerate", "all"],
    "enumerate-all-json": ["enumerate", "all"],
    "targets": [],
}


def fixture_classes(path):
    """The classes with at least one instance, over every namespace of the fixture."""
    with open(path, encoding="utf-8") as f:
        root = json.load(f)
    return sum(1 for classes in root["namespaces"].values() for rows in classes.values() if rows)


def enumerate_all_line(binary, name, port, tmp):
    """The text command line, or a JSON request file and the -ji line that runs it."""
    if not name.endswith("-json"):
        return plain_command(binary, COMMANDS[name])(port, tmp)
    request = {"h": "127.0.0.1", "p": str(port), "S": "http", "u": USER, "P": PASSWORD, "Commands": COMMANDS[name]}
    path = os.path.join(tmp, "request.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(request, f)
    return [binary, "-ji", path]


def repeats(envelopes):
    """The envelopes that repeat an earlier one; a Pull carrying its enumeration's context again asks for the next
    items, so Pulls are not counted."""
    seen, count = set(), 0
    for envelope in envelopes:
        if "/enumeration/Pull<" in envelope:
            continue
        count += envelope in seen
        seen.add(envelope)
    return count


def timed_document(binary, env, words, delay_ms, folder):
    """Runs WORDS as a JSON request against a fresh simulator: (document, exchanges, repeated, seconds)."""
    log = os.path.join(folder, "sim.log")
    if os.path.exists(log):
        os.remove(log)
    process, port = start_simulator(DESKTOP, log, delay_ms)
    try:
        request = {"h": "127.0.0.1", "p": str(port), "S": "http", "u": USER, "P": PASSWORD, "Commands": words}
        path = os.path.join(folder, "request.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(request, f)
        started = time.monotonic()
        result = subprocess.run([binary, "-ji", path], capture_output=True, text=True, env=env,
                                cwd=os.path.dirname(binary))
        elapsed = time.monotonic() - started
    finally:
        stop_simulator(process)
    envelopes = exchanges(log)[1]
    return json.loads(result.stdout), len(envelopes), repeats(envelopes), elapsed


def measure_targets(binary, env, runs, delay_ms, folder):
    """The sum of every target's own run, RUNS times; returns the median of the summed times."""
    keys = [key for key in timed_document(binary, env, ["enumerate", "all"], 0, folder)[0] if key != "logentry"]
    sums = []
    for run in range(runs):
        total_exchanges, total_repeated, total_time = 0, 0, 0.0
        for key in keys:
            _document, sent, again, elapsed = timed_document(binary, env, ["enumerate", key], delay_ms, folder)
            total_exchanges += sent
            total_repeated += again
            total_time += elapsed
            if again:
                print("    %s: %d exchanges, %d repeated" % (key, sent, again))
        sums.append(total_time)
        print("  run %d: %d targets, %d WS-Management exchanges together, %d repeated, %.3f s together"
              % (run + 1, len(keys), total_exchanges, total_repeated, total_time))
    return sorted(sums)[len(sums) // 2]


def main():
    args = bench_arguments(__doc__, COMMANDS, runs=3).parse_args()
    classes = fixture_classes(DESKTOP)
    print("fixture: %d classes and associations with instances (goal: under %d requests)" % (classes, 2 * classes))

    def measure_one(binary, env, name, folder):
        if name == "targets":
            return measure_targets(binary, env, args.runs, args.delay_ms, folder)
        return measure(binary, env, DESKTOP, lambda port, tmp: enumerate_all_line(binary, name, port, tmp),
                       args.runs, args.delay_ms, folder)

    with tempfile.TemporaryDirectory() as tmp:
        run_each(args, COMMANDS, measure_one, tmp)


if __name__ == "__main__":
    main()
