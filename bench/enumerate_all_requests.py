#!/usr/bin/env python3
"""Counts the requests of `enumerate all` (text listing and JSON document) and times it against the DASH simulator.

    python3 bench/enumerate_all_requests.py STAGE [--runs N] [--delay-ms D]

STAGE is a staged installation (its bin/vantrel and registry.reg), absolute or relative to the current folder.
Prints the number of classes the fixture holds instances of (associations included), twice which is the goal
for the requests of one run; then, per command and run, the HTTP requests (401 challenges included), the
WS-Management exchanges, those that repeat an earlier one of the same command, the exchanges by action, and the
wall time; then the median.
"""
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from computersystem_show import (DESKTOP, PASSWORD, USER, bench_arguments, measure, plain_command,  # noqa: E402
                                 run_each)

COMMANDS = {
    "enumerate-all": ["enumerate", "all"],
    "enumerate-all-json": ["enumerate", "all"],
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


def main():
    args = bench_arguments(__doc__, COMMANDS, runs=3).parse_args()
    classes = fixture_classes(DESKTOP)
    print("fixture: %d classes and associations with instances (goal: under %d requests)" % (classes, 2 * classes))
    with tempfile.TemporaryDirectory() as tmp:
        run_each(args, COMMANDS, lambda binary, env, name, folder: measure(
            binary, env, DESKTOP, lambda port, tmp: enumerate_all_line(binary, name, port, tmp), args.runs,
            args.delay_ms, folder), tmp)


if __name__ == "__main__":
    main()
