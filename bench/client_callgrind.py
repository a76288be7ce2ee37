#!/usr/bin/env python3
"""Instructions of the whole client for `enumerate user`, builds side by side, counted by callgrind.

    python3 bench/client_callgrind.py STAGE [--before STAGE]... [--accounts 400] [--keep DIR]

Each STAGE is a staged installation (bin/vantrel, registry.reg) built RelWithDebInfo (no sanitizers). For each
build it runs `vantrel ... enumerate user` under `valgrind --tool=callgrind` against a fresh simulator serving the
desktop fixture with `--extra-accounts N`, its replies held to the client's envelope size, twice: replies as the
simulator writes them, and pretty-printed (`--indent`). The figure is callgrind's total of the client's process,
start to exit (program loading and the libraries' own start included); counts are deterministic, so a loaded
machine gives the figures a quiet one does. Keep the callgrind files (`--keep`) to compare builds by function
(`callgrind_annotate`).
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from computersystem_show import DESKTOP, PASSWORD, USER, exchanges, start_simulator, stop_simulator  # noqa: E402

MODES = {"plain": (), "indented": ("--indent",)}
TOTALS = re.compile(r"^(?:totals|summary):\s*(\d+)", re.MULTILINE)


def run_once(stage, accounts, options, out, tmp):
    """(instructions, exchanges, accounts listed) of one `enumerate user` against a fresh simulator."""
    log = os.path.join(tmp, "sim.log")
    process, port = start_simulator(DESKTOP, log, 0, ("--extra-accounts", str(accounts), *options))
    binary = os.path.join(stage, "bin", "vantrel")
    env = dict(os.environ, VANTREL_REGISTRY_FILE=os.path.join(stage, "registry.reg"))
    try:
        result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, binary,
                                 "-h", "127.0.0.1", "-p", str(port), "-S", "http", "-u", USER, "-P", PASSWORD,
                                 "enumerate", "user"], capture_output=True, text=True, env=env,
                                cwd=os.path.dirname(binary))
    finally:
        stop_simulator(process)
    if result.returncode != 0:
        sys.exit("failed: %s" % result.stderr)
    _http, envelopes = exchanges(log)
    os.remove(log)
    with open(out, encoding="utf-8") as f:
        totals = TOTALS.findall(f.read())
    if not totals:
        sys.exit("%s: no total in the callgrind file" % out)
    return int(totals[-1]), len(envelopes), result.stdout.count("\nUser Instance ")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("stage")
    parser.add_argument("--before", action="append", default=[], help="the stage of a build to compare with")
    parser.add_argument("--accounts", type=int, default=400)
    parser.add_argument("--keep", help="folder for the callgrind files (default: a temporary one, removed)")
    args = parser.parse_args()
    stages = [("this build", os.path.abspath(args.stage))]
    for i, before in enumerate(args.before):
        stages.append(("before" if len(args.before) == 1 else "before %d" % (i + 1), os.path.abspath(before)))
    for name, stage in stages:
        print("%s: %s" % (name, stage))
    print("| replies | extra accounts | build | instructions | exchanges | listed |")
    print("|---|---:|---|---:|---:|---:|")
    with tempfile.TemporaryDirectory(prefix="client_callgrind_") as tmp:
        keep = args.keep or tmp
        os.makedirs(keep, exist_ok=True)
        for mode, options in MODES.items():
            for i, (name, stage) in enumerate(stages):
                out = os.path.join(keep, "callgrind.%s.%d" % (mode, i))
                instructions, sent, listed = run_once(stage, args.accounts, options, out, tmp)
                print("| %s | %d | %s | %.1f M | %d | %d |" % (mode, args.accounts, name, instructions / 1e6,
                                                              sent, listed), flush=True)


if __name__ == "__main__":
    main()
