"""Runs the staged vantrel binary for the integration tests."""
import os
import signal
import subprocess

STAGE = os.environ.get("VANTREL_STAGE", "")
VANTREL = os.path.join(STAGE, "bin", "vantrel")


def run(*args, stdin="", env=None, binary=VANTREL, timeout=60):
    """Runs vantrel with `args`; returns the completed process (text output)."""
    full_env = dict(os.environ)
    full_env.pop("VANTREL_DEBUG_OUTPUT", None)
    if env:
        full_env.update(env)
    return subprocess.run([binary, *args], input=stdin, capture_output=True, text=True,
                          env=full_env, cwd=os.path.dirname(binary), timeout=timeout)


def default_signals():
    """For a child the test interrupts: SIGINT, SIGTERM and SIGHUP with their
    default action, also where the test itself runs with them ignored (a
    background job, nohup)."""
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, signal.SIG_DFL)


def interrupt(process, sig, group):
    """`sig` to `process` alone, or (`group`) to the process group it leads:
    a kill of the program, or Ctrl+C and a closed terminal, which reach every
    program the test's program started too."""
    if group:
        os.killpg(process.pid, sig)
    else:
        process.send_signal(sig)
