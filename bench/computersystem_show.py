#!/usr/bin/env python3
"""Counts the requests `-t computersystem[0] show` sends and times the command
against the DASH simulator with a reply delay.

    python3 bench/computersystem_show.py STAGE [--runs N] [--delay-ms D]

STAGE is a staged installation (its bin/vantrel and registry.reg). Prints,
per run, the HTTP requests (the 401 challenge included), the WS-Management
exchanges that repeat an earlier one of the same command (same action,
resource, selectors and body), and the wall time; then the median time.
"""
import argparse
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

VOLATILE = re.compile(r"<wsa:MessageID[^>]*>[^<]*</wsa:MessageID>|<wsa:To[^>]*>[^<]*</wsa:To>")


def start_simulator(log, delay_ms):
    process = subprocess.Popen(
        ["python3", DASHSIM, "--fixture", DESKTOP, "--port", "0", "--user", USER, "--password", PASSWORD,
         "--log", log, "--delay-ms", str(delay_ms)], stdout=subprocess.PIPE, text=True)
    for line in process.stdout:
        if line.startswith("listening on "):
            return process, int(line.split()[2])
    raise RuntimeError("the simulator did not start")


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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("stage")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--delay-ms", type=int, default=20)
    args = parser.parse_args()
    binary = os.path.join(args.stage, "bin", "vantrel")
    env = dict(os.environ, VANTREL_REGISTRY_FILE=os.path.join(args.stage, "registry.reg"))
    times = []
    with tempfile.TemporaryDirectory() as tmp:
        for run in range(args.runs):
            log = os.path.join(tmp, "sim%d.log" % run)
            process, port = start_simulator(log, args.delay_ms)
            try:
                started = time.monotonic()
                result = subprocess.run([binary, "-h", "127.0.0.1", "-p", str(port), "-S", "http", "-u", USER,
                                         "-P", PASSWORD, "-t", "computersystem[0]", "show"],
                                        capture_output=True, text=True, env=env, cwd=os.path.dirname(binary))
                elapsed = time.monotonic() - started
            finally:
                process.send_signal(signal.SIGTERM)
                process.wait(timeout=10)
                process.stdout.close()
            if result.returncode != 0:
                sys.exit("show failed: %s" % result.stderr)
            http, envelopes = exchanges(log)
            repeated = len(envelopes) - len(set(envelopes))
            times.append(elapsed)
            print("run %d: %d HTTP requests, %d WS-Management exchanges, %d repeated, %.3f s"
                  % (run + 1, http, len(envelopes), repeated, elapsed))
    print("median %.3f s over %d runs (reply delay %d ms)" % (statistics.median(times), args.runs, args.delay_ms))


if __name__ == "__main__":
    main()
