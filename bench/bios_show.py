#!/usr/bin/env python3
"""Counts the requests of `-t bios[0] show` (text and JSON) and of `enumerate bios` against the DASH simulator.

    python3 bench/bios_show.py STAGE [--runs N] [--delay-ms D]

STAGE is a staged installation (its bin/vantrel and registry.reg), absolute or relative to the current folder.
Prints, per command and run, the HTTP requests (401 challenges included), the WS-Management exchanges, those
that repeat an earlier one of the same command, the exchanges by action, and the wall time; then the median.
"""
import argparse
import collections
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from computersystem_show import DESKTOP, PASSWORD, USER, exchanges, start_simulator

COMMANDS = {
    "show": ["-t", "bios[0]", "show"],
    "show-json": ["-t", "bios[0]", "show"],
    "enumerate-bios": ["enumerate", "bios"],
}

ACTION = re.compile(r"<wsa:Action[^>]*>[^<]*/([A-Za-z]+)</wsa:Action>")


def command_line(binary, name, port, tmp):
    words = COMMANDS[name]
    if not name.endswith("-json"):
        return [binary, "-h", "127.0.0.1", "-p", str(port), "-S", "http", "-u", USER, "-P", PASSWORD, *words]
    request = {"h": "127.0.0.1", "p": str(port), "S": "http", "u": USER, "P": PASSWORD, "t": words[1],
               "Commands": words[2:]}
    path = os.path.join(tmp, "request.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(request, f)
    return [binary, "-ji", path]


def measure(binary, env, name, runs, delay_ms, tmp):
    times = []
    for run in range(runs):
        log = os.path.join(tmp, "sim-%s-%d.log" % (name, run))
        process, port = start_simulator(DESKTOP, log, delay_ms)
        try:
            started = time.monotonic()
            result = subprocess.run(command_line(binary, name, port, tmp), capture_output=True, text=True, env=env,
                                    cwd=os.path.dirname(binary))
            elapsed = time.monotonic() - started
        finally:
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=10)
            process.stdout.close()
        if result.returncode != 0:
            sys.exit("%s failed: %s" % (name, result.stderr))
        http, envelopes = exchanges(log)
        repeated = len(envelopes) - len(set(envelopes))
        actions = collections.Counter(m.group(1) for e in envelopes for m in [ACTION.search(e)] if m)
        times.append(elapsed)
        print("  run %d: %d HTTP requests, %d WS-Management exchanges, %d repeated (%s), %.3f s"
              % (run + 1, http, len(envelopes), repeated, ", ".join("%s %d" % kv for kv in sorted(actions.items())),
                 elapsed))
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("stage")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--delay-ms", type=int, default=20)
    parser.add_argument("--command", action="append", choices=sorted(COMMANDS))
    args = parser.parse_args()
    stage = os.path.abspath(args.stage)
    binary = os.path.join(stage, "bin", "vantrel")
    env = dict(os.environ, VANTREL_REGISTRY_FILE=os.path.join(stage, "registry.reg"))
    with tempfile.TemporaryDirectory() as tmp:
        for name in args.command or list(COMMANDS):
            print("%s:" % name)
            median = measure(binary, env, name, args.runs, args.delay_ms, tmp)
            print("  median %.3f s over %d runs (reply delay %d ms)" % (median, args.runs, args.delay_ms))


if __name__ == "__main__":
    main()
