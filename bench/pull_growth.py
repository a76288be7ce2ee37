#!/usr/bin/env python3
"""Exchanges of `enumerate user` and `enumerate role` when replies are held to the envelope, beside the fewest the
items need, for two builds side by side in one run.

    python3 bench/pull_growth.py STAGE [--before STAGE] [--accounts 1000,5000]

Each STAGE is a staged installation (bin/vantrel, registry.reg). For every count N the simulator serves the
desktop fixture with `--extra-accounts N`, every reply held to the MaxEnvelopeSize the client asks for (512,000
bytes; a reply that would not fit is answered with wsman:EncodingLimit). For each build, count and command it
prints the WS-Management exchanges, those refused as too large, and the fullest: the exchanges the same items
would take if every reply of an enumeration held as many of them as fit the envelope, up to the 250 the client
asks for (the items of each enumeration packed in order, read from the replies in the simulator's log; every
other exchange counted as it was); then the ratio of the two.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from computersystem_show import DESKTOP, PASSWORD, USER, start_simulator, stop_simulator  # noqa: E402

ACTION = re.compile(r"<wsa:Action[^>]*>[^<]*/([A-Za-z]+)</wsa:Action>")
ITEM = re.compile(r"<(\w+:)?Item\b.*?</\1?Item>", re.S)
ENVELOPE = 512000
ASKED = 250


def logged(log):
    """(action, reply body) of each exchange of the log, 401 challenges aside."""
    with open(log, encoding="utf-8", errors="replace") as f:
        blocks = f.read().split("=== request ")[1:]
    found = []
    for block in blocks:
        request, _, reply = block.partition("=== reply ")
        if " 401 " in reply.splitlines()[1]:
            continue
        found.append((ACTION.search(request).group(1), reply[reply.find("<"):].rstrip("\n")))
    return found


def packed(sizes, overhead):
    """Replies that the items of one enumeration fill, each as full as the envelope and the asked count allow."""
    replies, room, held = 0, 0, ASKED
    for size in sizes:
        if size > room or held == ASKED:
            replies, room, held = replies + 1, ENVELOPE - overhead, 0
        room -= size
        held += 1
    return max(replies, 1)


def fullest(exchanges):
    count, sizes, overhead = 0, None, 0
    for action, body in exchanges:
        if action == "Enumerate" and sizes is not None:
            count += packed(sizes, overhead)
            sizes, overhead = None, 0
        if action not in ("Enumerate", "Pull"):
            count += 1
            continue
        if "EncodingLimit" in body:
            continue
        items = [len(m.group(0).encode("utf-8")) for m in ITEM.finditer(body)]
        sizes = (sizes or []) + items
        overhead = max(overhead, len(body.encode("utf-8")) - sum(items))
    return count + (packed(sizes, overhead) if sizes is not None else 0)


def run_once(stage, command, accounts, tmp):
    """(exchanges, refused, fullest, records listed) of one command against a fresh simulator."""
    log = os.path.join(tmp, "sim-%d.log" % time.monotonic_ns())
    process, port = start_simulator(DESKTOP, log, 0, ("--extra-accounts", str(accounts)))
    binary = os.path.join(stage, "bin", "vantrel")
    env = dict(os.environ, VANTREL_REGISTRY_FILE=os.path.join(stage, "registry.reg"))
    try:
        result = subprocess.run([binary, "-h", "127.0.0.1", "-p", str(port), "-S", "http", "-u", USER, "-P",
                                 PASSWORD, "enumerate", command], capture_output=True, text=True, env=env,
                                cwd=os.path.dirname(binary))
    finally:
        stop_simulator(process)
    if result.returncode != 0:
        sys.exit("failed: %s" % result.stderr)
    exchanges = logged(log)
    refused = sum(1 for _action, body in exchanges if "EncodingLimit" in body)
    listed = result.stdout.count("\n%s Instance " % command.capitalize())
    return len(exchanges), refused, fullest(exchanges), listed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("stage")
    parser.add_argument("--before")
    parser.add_argument("--accounts", default="1000,5000")
    args = parser.parse_args()
    stages = [("this tree", os.path.abspath(args.stage))]
    if args.before:
        stages.append(("before", os.path.abspath(args.before)))
    with tempfile.TemporaryDirectory() as tmp:
        for accounts in [int(n) for n in args.accounts.split(",")]:
            for command in ("user", "role"):
                for name, stage in stages:
                    sent, refused, best, listed = run_once(stage, command, accounts, tmp)
                    print("%-9s %5d accounts, enumerate %-4s: %4d exchanges (%d refused), fullest %4d, %.2fx, "
                          "%d listed" % (name, accounts, command, sent, refused, best, sent / best, listed))


if __name__ == "__main__":
    main()
