"""Runs the staged vantrel binary for the integration tests."""
import ctypes
import os
import resource
import signal
import subprocess
import sys
import time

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


def cores_land_in(folder):
    """Whether a program that dumps core in `folder` leaves its core there (core_pattern decides where it goes); the
    probe's core is removed."""
    control = subprocess.Popen(["sleep", "60"], cwd=folder, preexec_fn=dumps_cores)
    control.send_signal(signal.SIGQUIT)
    control.wait(timeout=30)
    landed = bool(os.listdir(folder))
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    return landed


def skip_unless_cores_land_in(test, folder):
    """Skips `test` unless a program that dumps core in `folder` leaves its core there."""
    if not cores_land_in(folder):
        with open("/proc/sys/kernel/core_pattern") as f:
            test.skipTest("the system writes no core into the process's folder here (core_pattern %s)"
                          % f.read().strip())


# A process may look into another of its user (attach to it, open its /proc/PID/mem) only while that one is dumpable,
# unless it holds the privilege to look into any (CAP_SYS_PTRACE) or the other holds a capability it lacks.
PR_CAPBSET_DROP = 24
CAP_SYS_PTRACE = 19
WITHOUT_PTRACE_PRIVILEGE = ["setpriv", "--bounding-set=-sys_ptrace"] if os.geteuid() == 0 else []


def without_ptrace_privilege():
    """For a child that dumpable() looks into: as root, it runs without CAP_SYS_PTRACE, as the look does."""
    if os.geteuid() == 0:
        ctypes.CDLL(None).prctl(PR_CAPBSET_DROP, CAP_SYS_PTRACE, 0, 0, 0)


def dumpable(pid):
    """Whether process `pid` (started with without_ptrace_privilege) is dumpable: whether another process of its user
    may open its memory."""
    look = subprocess.run([*WITHOUT_PTRACE_PRIVILEGE, sys.executable, "-c",
                           "import os, sys; os.close(os.open(sys.argv[1], os.O_RDONLY))", "/proc/%d/mem" % pid],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return look.returncode == 0


def skip_unless_dumpable_tells(test):
    """Skips `test` unless dumpable() tells a dumpable process from one that marked itself not dumpable."""
    mark = ("import ctypes, sys; ctypes.CDLL(None).prctl(4, int(sys.argv[1]), 0, 0, 0); print(flush=True); "
            "sys.stdin.read()")
    answers = []
    for flag in (1, 0):
        control = subprocess.Popen([sys.executable, "-c", mark, str(flag)], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, preexec_fn=without_ptrace_privilege)
        try:
            control.stdout.readline()
            answers.append(dumpable(control.pid))
        finally:
            control.stdin.close()
            control.stdout.close()
            control.wait(timeout=30)
    if answers != [True, False]:
        test.skipTest("no look into another process tells whether it is dumpable here (%s)" % answers)


def with_core_dumps(environment):
    """`environment` with the sanitizers' own withholding of core dumps turned off."""
    asan = environment.get("ASAN_OPTIONS", "")
    return {**environment, "ASAN_OPTIONS": (asan + ":" if asan else "") + "disable_coredump=0"}


def quit_for_core(test, process, ready, seconds, what, look=None):
    """Once `ready()` holds (within `seconds`), calls `look()`, then ends `process` (started with dumps_cores) with
    Ctrl+\\ so that it would dump core; `look()`'s answer. A process still running after a failure is killed."""
    try:
        deadline = time.monotonic() + seconds
        while not ready() and time.monotonic() < deadline:
            time.sleep(0.05)
        test.assertTrue(ready(), what)
        seen = look() if look else None
        process.send_signal(signal.SIGQUIT)
        test.assertEqual(process.wait(timeout=30), -signal.SIGQUIT)
        return seen
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
