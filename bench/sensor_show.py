#!/usr/bin/env python3
"""Counts the requests of the sensor commands against the DASH simulator and times them.

    python3 bench/sensor_show.py STAGE [--runs N] [--delay-ms D] [--command NAME]...

STAGE is a staged installation (its bin/vantrel and registry.reg). Commands (all by default): `show-all`
(-t sensor[*] show), `show` (-t sensor[1] show), `reading` (-t sensor[1] reading), `enumerate-sensor`. Prints, per
command and run, the HTTP requests (401 challenges included), the WS-Management exchanges, those that repeat an
earlier one of the same command (same action, resource, selectors and body), and the wall time; then the median.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from computersystem_show import DESKTOP, bench_arguments, measure, plain_command, run_each  # noqa: E402

COMMANDS = {
    "show-all": ["-t", "sensor[*]", "show"],
    "show": ["-t", "sensor[1]", "show"],
    "reading": ["-t", "sensor[1]", "reading"],
    "enumerate-sensor": ["enumerate", "sensor"],
}


def main():
    args = bench_arguments(__doc__, COMMANDS, runs=5).parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        run_each(args, COMMANDS, lambda binary, env, name, folder: measure(
            binary, env, DESKTOP, plain_command(binary, COMMANDS[name]), args.runs, args.delay_ms, folder), tmp)


if __name__ == "__main__":
    sys.exit(main())
