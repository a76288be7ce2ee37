#!/usr/bin/env python3
"""CPU time of `enumerate user` as the accounts grow, for builds side by side in one run.

    python3 bench/enumerate_user_cpu.py STAGE [--before STAGE]... [--accounts 100,400,800,5000]
        [--one-reply-accounts 100,400,800,1600] [--command user|role]

Each STAGE is a staged installation (bin/vantrel, registry.reg). For every count N the simulator serves the
desktop fixture with `--extra-accounts N` in two ways:

- envelope: every reply held to the MaxEnvelopeSize the client asks for (a reply that would not fit is answered
  with wsman:EncodingLimit, as firmware does);
- one reply: every class in one reply, whatever MaxElements and MaxEnvelopeSize ask (`--misreply
  */Enumerate=all-items`), as a controller does that ignores the limits. A reply over the client's 8 MiB limit
  is refused, so the counts of this mode stay below about 1,600 accounts (the memberships of N accounts and N
  roles take about 5 KB per account).

For each build (the stage, then each `--before` in order: "before", or "before 1", "before 2"... when several
are given), count and mode it prints the client's CPU time (user + system, from the kernel's accounting of the
finished child), the wall time, the WS-Management exchanges and the accounts listed. Build every stage the same
way (Release or RelWithDebInfo, no sanitizers) for figures that compare.
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from computersystem_show import DESKTOP, PASSWORD, USER, exchanges, start_simulator, stop_simulator  # noqa: E402

MODES = {"envelope": (), "one reply": ("--misreply", "*/Enumerate=all-items", "--misreply", "*/Pull=all-items")}
LISTED = {"user": "\nUser Instance ", "role": "\nRole Instance "}


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_once(stage, command, accounts, options, tmp):
    """(CPU seconds, wall seconds, exchanges, records listed) of one command against a fresh simulator."""
    log = os.path.join(tmp, "sim-%d.log" % time.monotonic_ns())
    process, port = start_simulator(DESKTOP, log, 0, ("--extra-accounts", str(accounts), *options))
    binary = os.path.join(stage, "bin", "vantrel")
    env = dict(os.environ, VANTREL_REGISTRY_FILE=os.path.join(stage, "registry.reg"))
    try:
        # The simulator is not waited for until it is stopped, so the children's
        # CPU time grows by the command's alone.
        cpu = children_cpu()
        started = time.monotonic()
        result = subprocess.run([binary, "-h", "127.0.0.1", "-p", str(port), "-S", "http", "-u", USER, "-P",
                                 PASSWORD, "enumerate", command], capture_output=True, text=True, env=env,
                                cwd=os.path.dirname(binary))
        wall = time.monotonic() - started
        cpu = children_cpu() - cpu
    finally:
        stop_simulator(process)
    if result.returncode != 0:
        sys.exit("failed: %s" % result.stderr)
    _http, envelopes = exchanges(log)
    os.remove(log)
    return cpu, wall, len(envelopes), result.stdout.count(LISTED[command])


def counts(text):
    return [int(n) for n in text.split(",") if n]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("stage")
    parser.add_argument("--before", action="append", default=[], help="the stage of a build to compare with")
    parser.add_argument("--accounts", type=counts, default=counts("100,400,800,5000"))
    parser.add_argument("--one-reply-accounts", type=counts, default=counts("100,400,800,1600"))
    parser.add_argument("--command", choices=sorted(LISTED), default="user")
    args = parser.parse_args()
    stages = [("this build", os.path.abspath(args.stage))]
    for i, before in enumerate(args.before):
        stages.append(("before" if len(args.before) == 1 else "before %d" % (i + 1), os.path.abspath(before)))
    for name, stage in stages:
        print("%s: %s" % (name, stage))
    print("| mode | extra accounts | build | CPU | wall | exchanges | listed |")
    print("|---|---:|---|---:|---:|---:|---:|")
    with tempfile.TemporaryDirectory() as tmp:
        for mode, options in MODES.items():
            for accounts in args.accounts if mode == "envelope" else args.one_reply_accounts:
                for name, stage in stages:
                    cpu, wall, sent, listed = run_once(stage, args.command, accounts, options, tmp)
                    print("| %s | %d | %s | %.2f s | %.2f s | %d | %d |" % (mode, accounts, name, cpu, wall, sent,
                                                                           listed), flush=True)


if __name__ == "__main__":
    main()
