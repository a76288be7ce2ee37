#!/usr/bin/env python3
"""Counts the requests of `-t bios[0] show` (text and JSON) and of `enumerate bios` against the DASH simulator.

    python3 bench/bios_show.py STAGE [--runs N] [--delay-ms D]

STAGE is a staged installation (its bin/vantrel and registry.reg), absolute or relative to the current folder.
Prints, per command and run, the HTTP requests (401 challenges included), the WS-Management exchanges, those
that repeat an earlier one of the same command, the exchanges by action, and the wall time; then the median.
"""
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from computersystem_show import DESKTOP, PASSWORD, USER, bench_arguments, measure, plain_command, run_each  # noqa: E402

COMMANDS = {
    "show": ["-t", "bios[0]", "show"],
    "show-json": ["-t", "bios[0]", "show"],
    "enumerate-bios": ["enumerate", "bios"],
}


def command_line(binary, name, port, tmp):
    words = COMMANDS[name]
    if not name.endswith("-json"):
        return plain_command(binary, words)(port, tmp)
    request = {"h": "127.0.0.1", "p": str(port), "S": "http", "u": USER, "P": PASSWORD, "t": words[1],
               "Commands": words[2:]}
    path = os.path.join(tmp, "request.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(request, f)
    return [binary, "-ji", path]


def main():
    args = bench_arguments(__doc__, COMMANDS, runs=3).parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        run_each(args, COMMANDS, lambda binary, env, name, folder: measure(
            binary, env, DESKTOP, lambda port, tmp: command_line(binary, name, port, tmp), args.runs, args.delay_ms,
            folder), tmp)


if __name__ == "__main__":
    main()
