"""What the hand-over tests of BrindoSetup and Lumikon share for a program ended
by a signal while its outside viewer runs: stand-ins for the viewer that last
until they are ended (one that ends with 0 on SIGTERM, SIGINT and SIGHUP, one
that ignores them, one that ignores them but notes a SIGTERM), and the run
that signals the program (once, or a second time while the first one's end
waits for the viewer) and checks that neither the viewer nor the secret it
was handed outlived it."""
import os
import signal
import subprocess

from lumikon_run import wait_until
from vantrel_run import default_signals, interrupt

# A viewer whose session lasts until it is ended. It leaves in "$0.started"
# (whole, once there) its pid and the file that holds what it was handed:
# the block its environment names, or PuTTY's -pwfile.
STANDIN = """#!/bin/sh
held=${VANTREL_HANDOVER_BLOCK:+/dev/shm$VANTREL_HANDOVER_BLOCK}
while [ $# -gt 0 ]; do [ "$1" = -pwfile ] && held=$2; shift; done
%s
printf '%%s %%s\\n' $$ "$held" > "$0.starting"
mv "$0.starting" "$0.started"
"""
# Ends with 0 when asked to end, as a well-behaved viewer does.
ENDS_WITH_0 = STANDIN % "trap 'exit 0' TERM INT HUP" + "while :; do sleep 0.1; done\n"
# Asked to end, carries on: only SIGKILL ends it.
IGNORES_SIGNALS = STANDIN % "trap '' TERM INT HUP" + "exec sleep 120\n"
# Ignores them too, but leaves "$0.asked" once asked to end: the program's
# end has begun and waits for it.
NOTES_TERM = STANDIN % "trap 'touch \"$0.asked\"' TERM; trap '' INT HUP" + "while :; do sleep 0.1; done\n"


def write_standin(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o700)
    return path


def running(pid):
    """Whether the process runs: one that has ended but whose parent (gone
    with the program that started it) has not reaped it yet does not, and
    neither does one that has been sent SIGKILL but has not been given the
    processor since to end (a loaded machine)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        with open("/proc/%d/status" % pid) as f:
            pending = [int(line.split()[1], 16) for line in f if line.startswith(("SigPnd:", "ShdPnd:"))]
    except (FileNotFoundError, ProcessLookupError):
        return False
    killed = any(mask & (1 << (signal.SIGKILL - 1)) for mask in pending)
    return state not in ("Z", "X") and not killed


def interrupt_handover(test, command, env, viewer, sig, group, secret, second=None):
    """Starts `command` in a session of its own and gives it `sig` once the
    stand-in `viewer` runs: to the program alone, or (`group`) to its process
    group, which the viewer shares. With `second` (a signal and whether to the
    group), that one follows once the viewer (NOTES_TERM) has been asked to
    end. The program must end by the last signal, with the viewer ended and
    the file it was handed gone, and `secret` printed nowhere. What a failed
    run leaves is ended and removed all the same. (standard output, standard
    error) as bytes."""
    program = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                               start_new_session=True, preexec_fn=default_signals)
    pid = held = None
    try:
        test.assertTrue(wait_until(lambda: os.path.exists(viewer + ".started"), 20), "the viewer did not start")
        with open(viewer + ".started") as f:
            pid, held = f.read().split()
        os.remove(viewer + ".started")
        test.assertTrue(os.path.exists(held), held)
        interrupt(program, sig, group)
        if second is not None:
            test.assertTrue(wait_until(lambda: os.path.exists(viewer + ".asked"), 20), "the viewer was not asked to end")
            os.remove(viewer + ".asked")
            interrupt(program, *second)
        # Its output is read once a viewer left running (which holds it open) is ended.
        program.wait(timeout=30)
    finally:
        viewer_left = pid is not None and running(int(pid))
        if program.poll() is None or viewer_left:
            os.killpg(program.pid, signal.SIGKILL)
        out, err = program.communicate()
        held_left = held is not None and os.path.exists(held)
        if held_left:
            os.unlink(held)
    test.assertEqual(program.returncode, -(second[0] if second else sig), (out + err).decode(errors="replace"))
    test.assertFalse(held_left, "what the viewer was handed outlived the program: " + held)
    test.assertFalse(viewer_left, "the viewer outlived the program")
    test.assertNotIn(secret, out + err)
    return out, err
