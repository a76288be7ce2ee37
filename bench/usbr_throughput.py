#!/usr/bin/env python3
"""MB/s of serving READ(10) from a disk image through a USB redirection
session's SSH tunnel on loopback: `vantrel -t usbredirection[0] startusbr`
against the DASH simulator, Debian's sshd and the firmware emulator
(tools/usbemu), which reads the whole image ROUNDS times in READ(10)s of
BLOCKS blocks and times it. Side by side, in the same namespace: OpenSSH's
own client reading the same bytes through the same sshd (`ssh ... cat`), the
ceiling the tunnel's cipher sets. Needs root (tests/integration/usbr_peers.py).

Usage: bench/usbr_throughput.py BUILD_DIR [MIB] [ROUNDS] [BLOCKS]   (for example build-release 64 4 128)"""
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    build = os.path.abspath(sys.argv[1])
    mib = int(sys.argv[2]) if len(sys.argv) > 2 else 64
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    blocks = int(sys.argv[4]) if len(sys.argv) > 4 else 128
    os.environ["VANTREL_STAGE"] = os.path.realpath(os.path.join(build, "stage"))
    os.environ["VANTREL_SOURCE"] = os.path.dirname(HERE)
    sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "integration"))
    import usbr_peers
    from usbr_peers import login_options

    peers = usbr_peers.UsbrPeers()
    try:
        port = peers.start_simulator()
        image = os.path.join(peers.tmp, "bench.img")
        with open(image, "wb") as f:
            f.write(os.urandom(mib * 1024 * 1024))
        emulator = peers.spawn(["python3", usbr_peers.USBEMU, "--image-size", str(mib * 1024 * 1024), "--rounds",
                                str(rounds), "--blocks-per-read", str(blocks)], stdout=subprocess.PIPE, text=True)
        usbr_peers.read_line_with(emulator.stdout, "listening on ", 10)
        session = peers.vantrel_process([*login_options(port), "-t", "usbredirection[0]", "startusbr", image])
        report = json.loads(usbr_peers.read_line_with(emulator.stdout, "{", 600))
        session.communicate("y\n", timeout=60)
        key = os.path.join(peers.tmp, "user")
        started = time.monotonic()
        for _ in range(rounds):
            # Into /dev/null, as the tunnel's bytes go nowhere but the emulator's
            # check: taking them into this process through a pipe held the peer
            # well below its own rate.
            subprocess.run(peers.command(["ssh", "-q", "-i", key, "-p", "2022", "-o",
                                          "UserKnownHostsFile=%s/.ssh/known_hosts" % peers.tmp,
                                          "kvm@" + usbr_peers.HOST, "cat", image]),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=600)
        ssh_seconds = time.monotonic() - started
        total = rounds * mib * 1024 * 1024
        print("image %d MiB x %d rounds, READ(10) of %d blocks: checks %s" % (mib, rounds, blocks,
                                                                              "ok" if report["ok"] else report))
        print("vantrel USB redirection: %.1f MB/s" % report["mb_per_s"])
        print("ssh cat through the same sshd: %.1f MB/s" % (total / 1e6 / ssh_seconds))
    finally:
        peers.close()


if __name__ == "__main__":
    main()
