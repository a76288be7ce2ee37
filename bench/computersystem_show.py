#!/usr/bin/env python3
"""Counts the requests of the system, account and role commands and times them against the DASH simulator with a
reply delay.

    python3 bench/computersystem_show.py STAGE [--runs N] [--delay-ms D] [--extra-accounts N] [--command NAME]...

STAGE is a staged installation (its bin/vantrel and registry.reg), absolute or relative to the current folder.
Commands (all by default): `show` (-t computersystem[0] show), `power-status` (-t computersystem[0] power
status), `power-status-mc` (the same for computersystem[1], which no power association names), `enumerate-user`,
`enumerate-role`, `enumerate-computersystem`. `--extra-accounts N` serves the desktop
fixture with N more accounts (each with its own identity, a member of a role) and N more roles (each with one
privilege), so that a listing whose cost grows with the instances shows it. Prints, per command and run, the HTTP
requests (401 challenges included), the WS-Management exchanges, those that repeat an earlier one of the same
command (same action, resource, selectors and body), and the wall time; then the median time of the command.
"""
import argparse
import collections
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DASHSIM = os.path.join(SOURCE, "tools", "dashsim", "dashsim.py")
DESKTOP = os.path.join(SOURCE, "tools", "dashsim", "fixtures", "desktop.json")
USER, PASSWORD = "admin", "Bench-pw1"

COMMANDS = {
    "show": ["-t", "computersystem[0]", "show"],
    "power-status": ["-t", "computersystem[0]", "power", "status"],
    # The management controller: no power association names it.
    "power-status-mc": ["-t", "computersystem[1]", "power", "status"],
    "enumerate-user": ["enumerate", "user"],
    "enumerate-role": ["enumerate", "role"],
    "enumerate-computersystem": ["enumerate", "computersystem"],
}

VOLATILE = re.compile(r"<wsa:MessageID[^>]*>[^<]*</wsa:MessageID>|<wsa:To[^>]*>[^<]*</wsa:To>")


def start_simulator(fixture, log, delay_ms, options=()):
    process = subprocess.Popen(
        ["python3", DASHSIM, "--fixture", fixture, "--port", "0", "--user", USER, "--password", PASSWORD,
         "--log", log, "--delay-ms", str(delay_ms), *options], stdout=subprocess.PIPE, text=True)
    for line in process.stdout:
        if line.startswith("listening on "):
            return process, int(line.split()[2])
    raise RuntimeError("the simulator did not start")


def stop_simulator(process):
    process.send_signal(signal.SIGTERM)
    process.wait(timeout=10)
    process.stdout.close()


def exchanges(log):
    """The request envelopes of the log, in order (challenged sends counted once)."""
    with open(log, encoding="utf-8", errors="replace") as f:
        blocks = f.read().split("=== request ")[1:]
    http = len(blocks)
    envelopes = []
    for block in blocks:
        request, _, reply = block.partition("=== reply ")
        if " 401 " in reply.splitlines()[1]:
            continue
        start = request.find("<s:Envelope")
        envelopes.append(VOLATILE.sub("", request[start:]))
    return http, envelopes


ACTION = re.compile(r"<wsa:Action[^>]*>[^<]*/([A-Za-z]+)</wsa:Action>")


def plain_command(binary, words):
    """The command line of vantrel WORDS against the simulator at PORT."""
    return lambda port, tmp: [binary, "-h", "127.0.0.1", "-p", str(port), "-S", "http", "-u", USER, "-P", PASSWORD,
                              *words]


def measure(binary, env, fixture, command, runs, delay_ms, tmp, options=()):
    """Runs COMMAND(port, tmp) against a fresh simulator (with OPTIONS) RUNS times; prints each run's counts,
    returns the median."""
    times = []
    for run in range(runs):
        log = os.path.join(tmp, "sim-%d.log" % run)
        process, port = start_simulator(fixture, log, delay_ms, options)
        try:
            started = time.monotonic()
            result = subprocess.run(command(port, tmp), capture_output=True, text=True, env=env,
                                    cwd=os.path.dirname(binary))
            elapsed = time.monotonic() - started
        finally:
            stop_simulator(process)
        if result.returncode != 0:
            sys.exit("failed: %s" % result.stderr)
        http, envelopes = exchanges(log)
        repeated = len(envelopes) - len(set(envelopes))
        actions = collections.Counter(m.group(1) for e in envelopes for m in [ACTION.search(e)] if m)
        times.append(elapsed)
        print("  run %d: %d HTTP requests, %d WS-Management exchanges, %d repeated (%s), %.3f s"
              % (run + 1, http, len(envelopes), repeated, ", ".join("%s %d" % kv for kv in sorted(actions.items())),
                 elapsed))
    return statistics.median(times)


def bench_arguments(doc, commands, runs):
    """The benchmarks' shared options: STAGE, --runs, --delay-ms, --command NAME..."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("stage")
    parser.add_argument("--runs", type=int, default=runs)
    parser.add_argument("--delay-ms", type=int, default=20)
    parser.add_argument("--command", action="append", choices=sorted(commands))
    return parser


def run_each(args, commands, measure_one, tmp):
    """Measures each chosen command with MEASURE_ONE(binary, env, name, folder) and prints its median."""
    # The command runs from its own folder, so a relative stage is made absolute first.
    stage = os.path.abspath(args.stage)
    binary = os.path.join(stage, "bin", "vantrel")
    env = dict(os.environ, VANTREL_REGISTRY_FILE=os.path.join(stage, "registry.reg"))
    for name in args.command or list(commands):
        print("%s:" % name)
        # The simulator appends to its log: one folder per command.
        folder = os.path.join(tmp, name)
        os.mkdir(folder)
        median = measure_one(binary, env, name, folder)
        print("  median %.3f s over %d runs (reply delay %d ms)" % (median, args.runs, args.delay_ms))


def main():
    parser = bench_arguments(__doc__, COMMANDS, runs=5)
    parser.add_argument("--extra-accounts", type=int, default=0)
    args = parser.parse_args()
    options = ["--extra-accounts", str(args.extra_accounts)]
    with tempfile.TemporaryDirectory() as tmp:
        run_each(args, COMMANDS, lambda binary, env, name, folder: measure(
            binary, env, DESKTOP, plain_command(binary, COMMANDS[name]), args.runs, args.delay_ms, folder,
            options), tmp)


if __name__ == "__main__":
    main()
