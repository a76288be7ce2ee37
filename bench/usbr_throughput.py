#!/usr/bin/env python3
"""MB/s of serving READ(10) from a disk image through a USB redirection
session on loopback: the firmware emulator (tools/usbemu) reads the whole
image ROUNDS times in READ(10)s of BLOCKS blocks, one request in flight, and
times it. The routes, each in turn in the same run and namespace
(tests/integration/usbr_peers.py; needs root):

- vantrel: `vantrel -t usbredirection[0] startusbr` against the DASH
  simulator, its SSH tunnel through Debian's sshd to the emulator;
- vantrel -r: the same through the cloud relay (its client in vantrel, the
  relay server stood in for by stunnel and tinyproxy as the integration test
  starts them);
- ssh -L: the fair peer, OpenSSH's client carrying the same exchange through
  the same sshd (`ssh -L` to the emulator's port) for a minimal server in C
  (bench/usbr_peer_server.c) that answers the same requests from the same
  image;
- ssh cat: OpenSSH's client reading the image through the same sshd, the
  streaming ceiling the cipher and the machine set.

Usage: bench/usbr_throughput.py BUILD_DIR [MIB] [ROUNDS] [BLOCKS] [--repeat N] [--routes a,b]
       [--relay-mib N] [--quickack]
(for example build-release 256 2 128 --relay-mib 8; routes: direct,relay,peer,cat)"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The forward's local end of the fair peer.
PEER_PORT = 2023
ROUTES = ("direct", "relay", "peer", "cat")


def build_peer_server(folder):
    program = os.path.join(folder, "usbr_peer_server")
    subprocess.run(["cc", "-O2", "-Wall", "-Wextra", "-o", program, os.path.join(HERE, "usbr_peer_server.c")],
                   check=True)
    return program


class Bench:
    def __init__(self, peers, usbr_peers, image, mib, rounds, blocks):
        self.peers = peers
        self.usbr_peers = usbr_peers
        self.image = image
        self.mib = mib
        self.rounds = rounds
        self.blocks = blocks
        self.port = peers.start_simulator()
        self.key = os.path.join(peers.tmp, "user")
        self.relay = None
        self.relay_mib = mib
        self.relay_image = image

    def emulator(self, mib=None):
        process = self.peers.spawn(["python3", self.usbr_peers.USBEMU, "--image-size",
                                    str((mib or self.mib) * 1024 * 1024),
                                    "--rounds", str(self.rounds), "--blocks-per-read", str(self.blocks)],
                                   stdout=subprocess.PIPE, text=True)
        if self.usbr_peers.read_line_with(process.stdout, "listening on ", 10) is None:
            raise RuntimeError("the emulator did not start")
        return process

    def report(self, emulator, name):
        line = self.usbr_peers.read_line_with(emulator.stdout, "{", 600)
        if line is None:
            raise RuntimeError(name + ": the emulator gave no report")
        report = json.loads(line)
        if not report["ok"]:
            raise RuntimeError(name + ": " + line)
        return report["mb_per_s"]

    def ssh_options(self):
        return ["-q", "-i", self.key, "-p", "2022", "-o", "UserKnownHostsFile=%s/.ssh/known_hosts" % self.peers.tmp]

    def vantrel(self, extra=(), image=None, mib=None):
        emulator = self.emulator(mib)
        session = self.peers.vantrel_process([*self.usbr_peers.login_options(self.port), *extra,
                                              "-t", "usbredirection[0]", "startusbr", image or self.image])
        try:
            rate = self.report(emulator, "vantrel " + " ".join(extra))
        finally:
            session.communicate("y\n", timeout=60)
        emulator.wait(timeout=10)
        return rate

    def direct(self):
        return self.vantrel()

    def relay_route(self):
        if self.relay is None:
            from test_relay_certs import Certificates
            folder = os.path.join(self.peers.tmp, "relay-certs")
            os.makedirs(folder)
            certs = Certificates(folder)
            ca = certs.ca("relay-ca")
            client = certs.client("console", ca)
            relay_port, _ = self.peers.start_relay(certs.server("relay-server", ca), ca[0])
            self.relay = ["-r", "127.0.0.1", "-rp", str(relay_port), "-rc", client[0], "-rk", client[1],
                          "-rca", ca[0]]
        # The first part of the same image: at about 1 MB/s through the
        # stand-in's proxy (see bench/README.md) the whole would take minutes.
        if self.relay_mib != self.mib and not os.path.exists(self.relay_image):
            with open(self.image, "rb") as whole, open(self.relay_image, "wb") as part:
                part.write(whole.read(self.relay_mib * 1024 * 1024))
        return self.vantrel(self.relay, self.relay_image, self.relay_mib)

    def peer(self):
        # As vantrel's tunnel does, a shell on a terminal beside the forward:
        # both ends then treat the connection as interactive (TCP_NODELAY);
        # with -N instead, every answer's tail waits for a delayed
        # acknowledgement. The forward listens before the emulator does:
        # probing it then makes sshd's connection fail, not take the
        # emulator's one session.
        forward = self.peers.spawn(["ssh", *self.ssh_options(), "-tt", "-o", "ExitOnForwardFailure=yes", "-L",
                                    "127.0.0.1:%d:127.0.0.1:2022" % PEER_PORT, "kvm@" + self.usbr_peers.HOST],
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if not self.peers.wait_for_port("127.0.0.1", PEER_PORT, 10):
                raise RuntimeError("ssh -L did not listen")
            emulator = self.emulator()
            server = self.peers.spawn([self.server, "127.0.0.1", str(PEER_PORT), self.image])
            rate = self.report(emulator, "ssh -L")
            # The emulator holds the channel until its peer ends it.
            server.terminate()
            server.wait(timeout=10)
            emulator.wait(timeout=10)
        finally:
            forward.terminate()
            forward.wait(timeout=10)
        return rate

    def cat(self):
        started = time.monotonic()
        for _ in range(self.rounds):
            # Into /dev/null, as the tunnel's bytes go nowhere but the
            # emulator's check: taking them into this process through a pipe
            # held the peer well below its own rate.
            subprocess.run(self.peers.command(["ssh", *self.ssh_options(), "kvm@" + self.usbr_peers.HOST, "cat",
                                               self.image]),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=600)
        seconds = time.monotonic() - started
        return self.rounds * self.mib * 1024 * 1024 / 1e6 / seconds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("mib", nargs="?", type=int, default=64)
    parser.add_argument("rounds", nargs="?", type=int, default=4)
    parser.add_argument("blocks", nargs="?", type=int, default=128)
    parser.add_argument("--repeat", type=int, default=1, help="runs of every route, taking turns")
    parser.add_argument("--routes", default=",".join(ROUTES))
    parser.add_argument("--relay-mib", type=int, help="MiB of the image for the relay route (default MIB)")
    parser.add_argument("--quickack", action="store_true",
                        help="no delayed acknowledgements on the namespace's loopback (every route)")
    args = parser.parse_args()
    routes = args.routes.split(",")
    if any(route not in ROUTES for route in routes):
        raise SystemExit("routes: " + ",".join(ROUTES))
    build = os.path.abspath(args.build)
    os.environ["VANTREL_STAGE"] = os.path.realpath(os.path.join(build, "stage"))
    os.environ["VANTREL_SOURCE"] = os.path.dirname(HERE)
    sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "integration"))
    import usbr_peers

    programs = tempfile.mkdtemp(prefix="usbr-bench-")
    peers = usbr_peers.UsbrPeers()
    try:
        if args.quickack:
            # Shows what the relay stand-in's proxy costs: tinyproxy sets no
            # TCP_NODELAY, so the tail of each burst it forwards waits for the
            # receiver's delayed acknowledgement.
            for prefix in ("127.0.0.0/8", "127.0.0.1"):
                peers.run(["ip", "route", "replace", "local", prefix, "dev", "lo", "table", "local", "proto",
                           "kernel", "scope", "host", "src", "127.0.0.1", "quickack", "1"]).check_returncode()
        image = os.path.join(peers.tmp, "bench.img")
        with open(image, "wb") as f:
            f.write(os.urandom(args.mib * 1024 * 1024))
        bench = Bench(peers, usbr_peers, image, args.mib, args.rounds, args.blocks)
        bench.server = build_peer_server(programs)
        if args.relay_mib and args.relay_mib != args.mib:
            bench.relay_mib = args.relay_mib
            bench.relay_image = os.path.join(peers.tmp, "relay.img")
        names = {"direct": "vantrel", "relay": "vantrel -r (relay)", "peer": "ssh -L + C server",
                 "cat": "ssh cat"}
        steps = {"direct": bench.direct, "relay": bench.relay_route, "peer": bench.peer, "cat": bench.cat}
        rates = {route: [] for route in routes}
        print("image %d MiB x %d rounds, READ(10) of %d blocks (%d KiB); load %.2f %.2f %.2f, %d cores"
              % (args.mib, args.rounds, args.blocks, args.blocks // 2, *os.getloadavg(), os.cpu_count()),
              flush=True)
        for _ in range(args.repeat):
            for route in routes:
                rates[route].append(steps[route]())
                print("  %-20s %8.1f MB/s" % (names[route], rates[route][-1]), flush=True)
        print("medians:")
        for route in routes:
            ordered = sorted(rates[route])
            print("  %-20s %8.1f MB/s" % (names[route], ordered[len(ordered) // 2]))
        print("load after: %.2f %.2f %.2f" % os.getloadavg())
    finally:
        peers.close()
        shutil.rmtree(programs, ignore_errors=True)


if __name__ == "__main__":
    main()
