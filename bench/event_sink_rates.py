#!/usr/bin/env python3
"""Events per second that `vantrel listenevents` answers and prints, beside two
minimal C sinks in the same run, each answering an empty 200 and printing one
line per event: bench/event_sink_c.c (epoll, one thread) and
bench/event_sink_threads.c (a thread per connection, the fair peer: it serves
senders side by side on every core as the listener does). The load is
bench/event_load.c: SENDERS threads over loopback, each on one kept connection
waiting for every reply ("keep"), the same with DEPTH requests pipelined
("pipelined"), or a connection per event that says Connection: close
("short"). The C files are built by this script with cc. The three sinks run
at once and take each load in turn, round after round, so a change in the
machine's load falls on all of them alike. A run fails when a reply is not
200, an event is not printed, or the listener's output for a load is not
every event's block once, whole, each sender's in the order it sent them.

Usage: bench/event_sink_rates.py BUILD_DIR [EVENTS] [SENDERS] [ROUNDS]
       (for example build-release 32000 16 5; the best and the median of
       ROUNDS are shown)"""
import os
import re
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RULE = b"-" * 80 + b"\n"
DEPTH = 8


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_listening(port):
    for _ in range(1000):
        try:
            socket.create_connection(("127.0.0.1", port)).close()
            return
        except OSError:
            time.sleep(0.01)
    raise SystemExit("nothing listens on %d" % port)


def build(tmp):
    programs = {}
    for name in ("event_sink_c", "event_sink_threads", "event_load"):
        programs[name] = os.path.join(tmp, name)
        subprocess.run(["cc", "-O2", "-Wall", "-Wextra", "-pthread", "-o", programs[name],
                        os.path.join(HERE, name + ".c")], check=True)
    return programs


class Output:
    """A sink's standard output, read as it grows: what a load added."""

    def __init__(self, marker):
        self.file = tempfile.NamedTemporaryFile(suffix=".txt")
        self.marker = marker
        self.offset = 0

    def start_load(self):
        self.text = b""
        self.count = 0

    def catch_up(self):
        with open(self.file.name, "rb") as f:
            f.seek(self.offset)
            new = f.read()
        self.offset += len(new)
        # A marker may be split across two reads.
        tail = self.text[-len(self.marker) + 1:] if self.text else b""
        self.count += (tail + new).count(self.marker) - tail.count(self.marker)
        self.text += new
        return self.count


class CSink:
    def __init__(self, program, name):
        self.name = name
        self.out = Output(b"event ")
        self.port = free_port()
        self.process = subprocess.Popen([program, str(self.port)], stdout=self.out.file)

    def check(self, events, senders):
        return None

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class Vantrel:
    name = "listenevents"

    def __init__(self, stage):
        self.out = Output(RULE)
        self.port = free_port()
        env = dict(os.environ, VANTREL_REGISTRY_FILE=os.path.join(stage, "registry.reg"))
        self.process = subprocess.Popen([os.path.join(stage, "bin", "vantrel"), "-p", str(self.port), "listenevents"],
                                        stdin=subprocess.PIPE, stdout=self.out.file, stderr=subprocess.DEVNULL,
                                        env=env, cwd=os.path.join(stage, "bin"))
        self.process.stdin.write(b"\n")
        self.process.stdin.flush()

    def check(self, events, senders):
        """What is wrong with the blocks of the last load, or None: every event
        once, whole, each sender's in the order sent."""
        blocks = self.out.text.split(RULE)
        if blocks[-1]:
            return "output ends inside a block"
        following = [0] * senders
        shape = None
        for block in blocks[:-1]:
            found = re.findall(rb"bench:(\d+):(\d+)", block)
            if len(found) != 1:
                return "a block without its one identifier: %r" % block[:200]
            sender, number = (int(n) for n in found[0])
            if sender >= senders or number != following[sender]:
                return "sender %d: event %d where %d was next" % (sender, number, following[min(sender, senders - 1)])
            following[sender] += 1
            normal = re.sub(rb"bench([-:])\d+(:\d+)?", rb"bench\1S", block)
            if b"bench-%d\n" % sender not in block:
                return "a block of sender %d names another system" % sender
            shape = shape or normal
            if normal != shape:
                return "blocks differ: %r and %r" % (shape, normal)
        if sum(following) != events:
            return "%d blocks of %d events" % (sum(following), events)
        return None

    def stop(self):
        self.process.stdin.write(b"q\n")
        self.process.stdin.close()
        self.process.wait(timeout=30)


def run_load(programs, sink, mode, events, senders):
    """The rate, or 0 with the reason on standard error: the clock stops when
    the last event is printed."""
    sink.out.start_load()
    sink.out.catch_up()
    sink.out.start_load()
    args = [programs["event_load"], str(sink.port), str(senders), str(events // senders)]
    args += ["short"] if mode == "short" else ["keep", str(DEPTH if mode == "pipelined" else 1)]
    start = time.monotonic()
    result = subprocess.run(args, capture_output=True, text=True)
    answered, failed = (int(n) for n in result.stdout.split()[:2])
    while sink.out.catch_up() < answered and time.monotonic() - start < 600:
        time.sleep(0.005)
    seconds = time.monotonic() - start
    shown = sink.out.catch_up()
    trouble = None
    if answered != events or failed or shown != events:
        trouble = "%d answered, %d failed, %d printed of %d" % (answered, failed, shown, events)
    trouble = trouble or sink.check(events, senders)
    if trouble:
        print("%s %s: %s" % (sink.name, mode, trouble), file=sys.stderr)
        return 0
    return shown / seconds


def main():
    stage = os.path.abspath(os.path.join(sys.argv[1] if len(sys.argv) > 1 else "build", "stage"))
    events = int(sys.argv[2]) if len(sys.argv) > 2 else 32000
    senders = int(sys.argv[3]) if len(sys.argv) > 3 else 16
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    events -= events % senders
    modes = ("short", "keep", "pipelined")
    rates = {}
    with tempfile.TemporaryDirectory() as tmp:
        programs = build(tmp)
        sinks = [CSink(programs["event_sink_c"], "epoll C sink"),
                 CSink(programs["event_sink_threads"], "thread C sink"), Vantrel(stage)]
        try:
            for sink in sinks:
                wait_listening(sink.port)
            for _ in range(rounds):
                for mode in modes:
                    for sink in sinks:
                        rates.setdefault((sink.name, mode), []).append(run_load(programs, sink, mode, events, senders))
        finally:
            for sink in sinks:
                sink.stop()
    print("%d events from %d senders, %d rounds (best / median events/s)" % (events, senders, rounds))
    print("| connection | %s | ratio to the thread sink | ratio to the epoll sink |" % " | ".join(s.name for s in sinks))
    print("|---|---|---|---|---|---|")
    for mode in modes:
        best = [max(rates[(s.name, mode)]) for s in sinks]
        median = [statistics.median(rates[(s.name, mode)]) for s in sinks]
        cells = ["%.0f / %.0f" % pair for pair in zip(best, median)]
        ratios = ["%.2fx / %.2fx" % (best[2] / best[k] if best[k] else 0, median[2] / median[k] if median[k] else 0)
                  for k in (1, 0)]
        print("| %s | %s | %s |" % (mode, " | ".join(cells), " | ".join(ratios)))
    if not all(all(r) for r in rates.values()):
        sys.exit(1)


if __name__ == "__main__":
    main()
