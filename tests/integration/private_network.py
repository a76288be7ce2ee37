"""A network of the test's own for a program that must be told its port before it binds it (vantrel's event
listener, sshd, lighttpd), or that must find a port where nothing listens: in the machine's network any other
connection may take a port between the test's choice and the program's bind. `enter()` moves the calling process,
and every process it starts from then on, into a new network namespace whose only interface is its loopback, up;
nothing else runs there, so a port found free stays free. Run as a program, it runs a test program there.

As root the namespace is made directly; otherwise inside a user namespace of its own that maps the caller's user and
group to themselves (the programs it starts run with the caller's rights, as before). The user namespace can only be
made while the process has one thread: call it before the test starts any."""
import ctypes
import errno
import fcntl
import os
import socket
import struct
import sys
import unittest

CLONE_NEWNET = 0x40000000
CLONE_NEWUSER = 0x10000000
SIOCGIFFLAGS = 0x8913
SIOCSIFFLAGS = 0x8914
IFF_UP = 0x1

_libc = ctypes.CDLL(None, use_errno=True)
_entered = False


def _unshare(flags):
    if _libc.unshare(flags) != 0:
        raise OSError(ctypes.get_errno(), os.strerror(ctypes.get_errno()))


def _write(path, text):
    with open(path, "w") as f:
        f.write(text)


def _loopback_up():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
        request = struct.pack("16sH14x", b"lo", 0)
        flags = struct.unpack("16sH14x", fcntl.ioctl(sock, SIOCGIFFLAGS, request))[1]
        fcntl.ioctl(sock, SIOCSIFFLAGS, struct.pack("16sH14x", b"lo", flags | IFF_UP))


def enter():
    """Moves this process into a network namespace of its own (once; later calls change nothing). The reason it
    could not, or None when it is there."""
    global _entered
    if _entered:
        return None
    uid, gid = os.geteuid(), os.getegid()
    try:
        if uid == 0:
            _unshare(CLONE_NEWNET)
        else:
            _unshare(CLONE_NEWUSER | CLONE_NEWNET)
            _write("/proc/self/setgroups", "deny")
            _write("/proc/self/uid_map", "%d %d 1" % (uid, uid))
            _write("/proc/self/gid_map", "%d %d 1" % (gid, gid))
        _loopback_up()
    except OSError as error:
        if error.errno == errno.EINVAL and uid != 0:
            return "a user namespace needs a process of one thread: %s" % error
        return "no network namespace of its own (root, or user namespaces allowed): %s" % error
    _entered = True
    return None


def enter_or_skip():
    """enter() for a test class's set-up: the class is skipped, with the reason, where it cannot."""
    refused = enter()
    if refused:
        raise unittest.SkipTest(refused)


# How a program run by main() ends when it cannot be given a network of its own (ctest's SKIP_RETURN_CODE).
SKIPPED = 77


def main(argv):
    """`private_network.py PROGRAM ARGS...` runs the program in a network of its own; exit 77 with the reason when
    the system allows none."""
    refused = enter()
    if refused:
        print("skipped: " + refused, file=sys.stderr, flush=True)
        return SKIPPED
    os.execvp(argv[0], argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
