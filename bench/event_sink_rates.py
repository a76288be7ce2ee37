#!/usr/bin/env python3
"""Events per second that `vantrel listenevents` answers and prints, beside a
minimal C sink (bench/event_sink_c.c: epoll, one thread, an empty 200 and one
line per event) in the same run. The load is bench/event_load.c: SENDERS
threads over loopback, each on one kept connection waiting for every reply
("keep"), the same with DEPTH requests pipelined ("pipelined"), or a
connection per event that says Connection: close ("short"). Both C files are
built by this script with cc. A run fails when a reply is not 200 or an event
is not printed.

Usage: bench/event_sink_rates.py BUILD_DIR [EVENTS] [SENDERS] [ROUNDS]
       (for example build-rel 100000 16 3; the best of ROUNDS is kept)"""
import os
import socket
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
    for name, extra in (("event_sink_c", []), ("event_load", ["-pthread"])):
        programs[name] = os.path.join(tmp, name)
        subprocess.run(["cc", "-O2", "-Wall", "-Wextra", *extra, "-o", programs[name],
                        os.path.join(HERE, name + ".c")], check=True)
    return programs


class CSink:
    marker = b"event "

    def __init__(self, programs, out):
        self.port = free_port()
        self.process = subprocess.Popen([programs["event_sink_c"], str(self.port)], stdout=out)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class Vantrel:
    marker = RULE

    def __init__(self, stage, out):
        self.port = free_port()
        env = dict(os.environ, VANTREL_REGISTRY_FILE=os.path.join(stage, "registry.reg"))
        self.process = subprocess.Popen([os.path.join(stage, "bin", "vantrel"), "-p", str(self.port), "listenevents"],
                                        stdin=subprocess.PIPE, stdout=out, stderr=subprocess.DEVNULL, env=env,
                                        cwd=os.path.join(stage, "bin"))
        self.process.stdin.write(b"\n")
        self.process.stdin.flush()

    def stop(self):
        self.process.stdin.write(b"q\n")
        self.process.stdin.close()
        self.process.wait(timeout=30)


def printed(path, marker):
    with open(path, "rb") as f:
        return f.read().count(marker)


def run_load(programs, sink, out, mode, events, senders):
    """(answered, failed, printed, seconds): the clock stops when the last event is printed."""
    before = printed(out, sink.marker)
    args = [programs["event_load"], str(sink.port), str(senders), str(events // senders)]
    args += ["short"] if mode == "short" else ["keep", str(DEPTH if mode == "pipelined" else 1)]
    start = time.monotonic()
    result = subprocess.run(args, capture_output=True, text=True)
    answered, failed = (int(n) for n in result.stdout.split()[:2])
    while printed(out, sink.marker) - before < answered and time.monotonic() - start < 600:
        time.sleep(0.005)
    return answered, failed, printed(out, sink.marker) - before, time.monotonic() - start


def measure(programs, make, modes, events, senders, rounds):
    best = {}
    with tempfile.NamedTemporaryFile(suffix=".txt") as out:
        sink = make(out)
        wait_listening(sink.port)
        try:
            for mode in modes:
                for _ in range(rounds):
                    answered, failed, shown, seconds = run_load(programs, sink, out.name, mode, events, senders)
                    rate = shown / seconds
                    if answered != events or failed or shown != events:
                        print("%s %s: %d answered, %d failed, %d printed of %d" % (
                            type(sink).__name__, mode, answered, failed, shown, events), file=sys.stderr)
                        rate = 0
                    best[mode] = max(best.get(mode, 0), rate)
        finally:
            sink.stop()
    return best


def main():
    stage = os.path.abspath(os.path.join(sys.argv[1] if len(sys.argv) > 1 else "build", "stage"))
    events = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    senders = int(sys.argv[3]) if len(sys.argv) > 3 else 16
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    events -= events % senders
    modes = ("keep", "pipelined", "short")
    with tempfile.TemporaryDirectory() as tmp:
        programs = build(tmp)
        peer = measure(programs, lambda out: CSink(programs, out), modes, events, senders, rounds)
        ours = measure(programs, lambda out: Vantrel(stage, out), modes, events, senders, rounds)
    print("%d events from %d senders, best of %d" % (events, senders, rounds))
    print("| connection | C sink events/s | listenevents events/s | ratio |")
    print("|---|---|---|---|")
    for mode in modes:
        ratio = ours[mode] / peer[mode] if peer[mode] else 0
        print("| %s | %.0f | %.0f | %.2fx |" % (mode, peer[mode], ours[mode], ratio))
    if not all(ours.values()) or not all(peer.values()):
        sys.exit(1)


if __name__ == "__main__":
    main()
