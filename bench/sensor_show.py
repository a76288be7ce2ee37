#!/usr/bin/env python3
"""Counts the requests of the sensor commands against the DASH simulator and times them.

    python3 bench/sensor_show.py STAGE [--runs N] [--delay-ms D] [--command NAME]...

STAGE is a staged installation (its bin/vantrel and registry.reg). Commands (all by default): `show-all`
(-t sensor[*] show), `show` (-t sensor[1] show), `reading` (-t sensor[1] reading), `enumerate-sensor`. Prints, per
command and run, the HTTP requests (401 challenges included), the WS-Management exchanges, those that repeat an
earlier one of the same command (same action, resource, selectors and body), and the wall time; then the median.
"""
import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from computersystem_show import DESKTOP, measure  # noqa: E402

COMMANDS = {
    "show-all": ["-t", "sensor[*]", "show"],
    "show": ["-t", "sensor[1]", "show"],
    "reading": ["-t", "sensor[1]", "reading"],
    "enumerate-sensor": ["enumerate", "sensor"],
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("stage")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--delay-ms", type=int, default=20)
    parser.add_argument("--command", action="append", choices=sorted(COMMANDS))
    args = parser.parse_args()
    stage = os.path.abspath(args.stage)
    binary = os.path.join(stage, "bin", "vantrel")
    env = dict(os.environ, VANTREL_REGISTRY_FILE=os.path.join(stage, "registry.reg"))
    with tempfile.TemporaryDirectory() as tmp:
        for name in args.command or list(COMMANDS):
            print("%s:" % name)
            # The simulator appends to its log, named after the last word: one folder per command.
            folder = os.path.join(tmp, name)
            os.mkdir(folder)
            median = measure(binary, env, DESKTOP, COMMANDS[name], args.runs, args.delay_ms, folder)
            print("  median %.3f s over %d runs (reply delay %d ms)" % (median, args.runs, args.delay_ms))
    return 0


if __name__ == "__main__":
    sys.exit(main())
