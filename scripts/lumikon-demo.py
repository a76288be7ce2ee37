#!/usr/bin/env python3
"""The demo's viewer step: Lumikon against the RFB test server, through
Debian's sshd on a loopback port, under a virtual X display; saves a PNG
screenshot of the window. Usage: lumikon-demo.py LUMIKON OUTPUT.png

Interrupted (SIGINT, SIGTERM), it stops what it started and ends by the same
signal, saying nothing: the demo that runs it says it was interrupted."""
import getpass
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "integration"))
import xdisplay  # noqa: E402


class Interrupted(Exception):
    def __init__(self, signum):
        super().__init__(signum)
        self.signum = signum


def interrupted(signum, frame):
    # A second signal must not cut short the clean-up the first one starts.
    for other in (signal.SIGINT, signal.SIGTERM):
        signal.signal(other, signal.SIG_IGN)
    raise Interrupted(signum)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def write_png(path, rows):
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def shows_image(pixel):
    red, green, blue = pixel
    return red < 16 and green > 200 and abs(blue - 160) < 16


def main():
    lumikon, output = sys.argv[1], sys.argv[2]
    if not xdisplay.AVAILABLE or not os.path.exists("/usr/sbin/sshd") or not shutil.which("ssh-keygen"):
        print("Lumikon step skipped: Xvfb or OpenSSH's sshd is not installed")
        return 0
    with socket.socket() as s:
        if s.connect_ex(("127.0.0.1", 5900)) == 0:
            print("Lumikon step skipped: the KVM server's port 5900 is in use")
            return 0
    processes = []
    with tempfile.TemporaryDirectory() as d:
        try:
            os.makedirs("/run/sshd", exist_ok=True)
            for name in ("host", "user"):
                subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", os.path.join(d, name)], check=True)
            shutil.copy(os.path.join(d, "user.pub"), os.path.join(d, "authorized_keys"))
            port = free_port()
            with open(os.path.join(d, "sshd_config"), "w") as f:
                f.write("Port %d\nListenAddress 127.0.0.1\nHostKey %s/host\nPidFile %s/sshd.pid\n"
                        "AuthorizedKeysFile %s/authorized_keys\nStrictModes no\nUsePAM no\n"
                        "PasswordAuthentication no\n" % (port, d, d, d))
            processes.append(subprocess.Popen(["/usr/sbin/sshd", "-D", "-f", os.path.join(d, "sshd_config")],
                                              stderr=subprocess.DEVNULL, start_new_session=True))
            image = os.path.join(d, "screen.ppm")
            with open(image, "wb") as f:
                f.write(b"P6\n640 400\n255\n" + bytes(v for y in range(400) for x in range(640)
                                                      for v in (x * 255 // 640, y * 255 // 400, 160)))
            server = subprocess.Popen([sys.executable, os.path.join(ROOT, "tools", "rfbserver", "rfbserver.py"),
                                       "--image", image, "--port", "5900", "--script", "frame,repeat:500"],
                                      stdout=subprocess.PIPE, text=True, start_new_session=True)
            processes.append(server)
            server.stdout.readline()
            # The tunnel checks the server's host key against the user's known hosts.
            os.makedirs(os.path.join(d, ".ssh"))
            with open(os.path.join(d, "host.pub")) as f:
                host_key = " ".join(f.read().split()[:2])
            with open(os.path.join(d, ".ssh", "known_hosts"), "w") as f:
                f.write("[127.0.0.1]:%d %s\n" % (port, host_key))
            x = xdisplay.XvfbDisplay()
            viewer = None
            try:
                env = dict(os.environ, DISPLAY=x.name, TMPDIR=d, HOME=d)
                env.pop("QT_QPA_PLATFORM", None)
                user = getpass.getuser()
                print("$ Lumikon -h 127.0.0.1 -p %d -u %s -i <key>   (under Xvfb %s)" % (port, user, x.name))
                viewer = subprocess.Popen([lumikon, "-h", "127.0.0.1", "-p", str(port), "-u", user,
                                           "-i", os.path.join(d, "user")], env=env)
                window = x.find("Norvex KVM Viewer: ", seconds=20)
                if window is None:
                    print("Lumikon did not connect; see its log in the temporary folder")
                    return 1
                left, top, width, height = x.geometry(window)
                # The first frame has arrived once the bottom-left corner shows the
                # image's colour there (no green before, blue 160 throughout).
                deadline = time.time() + 15
                while time.time() < deadline and not shows_image(x.pixels(left, top + height - 1, 1, 1)[0][0]):
                    time.sleep(0.2)
                write_png(output, x.pixels(left, top, width, height))
                print("Screenshot of the viewer's window (%dx%d): %s" % (width, height, output))
            finally:
                # The viewer goes before its display.
                if viewer is not None:
                    viewer.kill()
                    viewer.wait()
                # Ctrl+C reaches Xvfb too, and closing a connection to a server
                # that has gone would end this script in Xlib, before the rest
                # of its clean-up: the server goes first, the connection unused.
                x.server.terminate()
                x.server.wait(timeout=10)
                x.display = None
                x.close()
        finally:
            for process in reversed(processes):
                process.kill()
                process.wait()
    return 0


if __name__ == "__main__":
    for signum in (signal.SIGINT, signal.SIGTERM):
        signal.signal(signum, interrupted)
    try:
        sys.exit(main())
    except Interrupted as stop:
        # What main started is stopped (its finally blocks); the caller sees the signal.
        sys.stdout.flush()
        signal.signal(stop.signum, signal.SIG_DFL)
        os.kill(os.getpid(), stop.signum)
