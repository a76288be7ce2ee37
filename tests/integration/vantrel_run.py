"""Runs the staged vantrel binary for the integration tests."""
import os
import resource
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


def dumps_cores():
    """For a child the test ends with Ctrl+\\ to look at its core: the signals with their default action, and no limit
    on the core's size."""
    default_signals()
    signal.signal(signal.SIGQUIT, signal.SIG_DFL)
    resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))


def skip_unless_cores_land_in(test, folder):
    """Skips `test` unless a program that dumps core in `folder` leaves its core there (core_pattern decides where it
    goes); the probe's core is removed."""
    control = subprocess.Popen(["sleep", "60"], cwd=folder, preexec_fn=dumps_cores)
    control.send_signal(signal.SIGQUIT)
    control.wait(timeout=30)
    if not os.listdir(folder):
        with open("/proc/sys/kernel/core_pattern") as f:
            test.skipTest("the system writes no core into the process's folder here (core_pattern %s)"
                          % f.read().strip())
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))


def with_core_dumps(environment):
    """`environment` with the sanitizers' own withholding of core dumps turned off."""
    asan = environment.get("ASAN_OPTIONS", "")
    return {**environment, "ASAN_OPTIONS": (asan + ":" if asan else "") + "disable_coredump=0"}
