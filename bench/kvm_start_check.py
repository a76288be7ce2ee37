#!/usr/bin/env python3
"""Times a KVM start up to the viewer's start: what the checks made before the managed system is touched cost,
with the real viewer and with a trivial one, for two builds in one run.

    python3 bench/kvm_start_check.py STAGE --before OTHER_STAGE [--runs N] [--delay-ms D]

STAGE and OTHER_STAGE are staged builds (bin/vantrel, bin/Lumikon). It starts the DASH simulator (each reply
after D ms, as a controller across a network answers) and Xvfb as the display, and times
`vantrel -v 1 ... -t kvmredirection[0] connect` (connect changes nothing on the managed system) from its start to
its "Command: " line, which it prints as it starts the viewer's session: wall time, and the CPU time of vantrel and
the programs it ran and waited for up to there; the viewer is then ended. The viewer is the build's own Lumikon, or
a one-line shell script (the start's fixed cost: the exchanges with the simulator, the program's own start). Each
run times both builds with both viewers, in turns, and STAGE's Lumikon alone in its check run (`Lumikon -check`
with the start's command line; a build without the check run would take the option for none and connect). Prints
each time and the medians.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DASHSIM = os.path.join(SOURCE, "tools", "dashsim", "dashsim.py")
DESKTOP = os.path.join(SOURCE, "tools", "dashsim", "fixtures", "desktop.json")
USER, PASSWORD = "admin", "Bench-pw1"
TRIVIAL_VIEWER = "#!/bin/sh\nexit 0\n"


def start_simulator(delay_ms):
    process = subprocess.Popen(["python3", DASHSIM, "--fixture", DESKTOP, "--port", "0", "--user", USER,
                                "--password", PASSWORD, "--delay-ms", str(delay_ms)], stdout=subprocess.PIPE, text=True)
    for line in process.stdout:
        if line.startswith("listening on "):
            return process, int(line.split()[2])
    raise RuntimeError("the simulator did not start")


def start_xvfb():
    read_end, write_end = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp"], pass_fds=(write_end,),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as announced:
        number = announced.readline().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    return process, ":" + number


def write(path, text, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)
    return path


class Installation:
    """vantrel's installation (the program, its key file) with one viewer, in a registry file of its own."""

    def __init__(self, folder, vantrel, viewer):
        self.root = os.path.join(folder, "root")
        self.vantrel = os.path.join(self.root, "bin", "vantrel")
        os.makedirs(os.path.dirname(self.vantrel))
        try:
            os.link(vantrel, self.vantrel)
        except OSError:
            shutil.copy2(vantrel, self.vantrel)
        self.key = write(os.path.join(self.root, "certs", "KVMSSHKey"), "bench key\n", 0o600)
        viewer_root = os.path.join(folder, "viewer")
        os.makedirs(os.path.join(viewer_root, "bin"))
        if viewer.startswith("#!"):
            write(os.path.join(viewer_root, "bin", "Lumikon"), viewer, 0o755)
        else:
            os.symlink(os.path.abspath(viewer), os.path.join(viewer_root, "bin", "Lumikon"))
        self.registry = write(os.path.join(folder, "registry.reg"),
                              "Windows Registry Editor Version 5.00\n\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvex\\Vantrel 9.0]\n\"InstallationPath\"=\"%s/\"\n\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvex\\KVM Viewer]\n\"InstallationPath\"=\"%s\"\n"
                              % (self.root, viewer_root))


def time_start(installation, port, environment):
    """(seconds, CPU seconds) from the start of the command to its "Command: " line. The CPU time is vantrel's
    with the programs it ran and waited for (its trial start or check run), not the viewer it was starting."""
    env = dict(environment, VANTREL_REGISTRY_FILE=installation.registry)
    started = time.monotonic()
    process = subprocess.Popen([installation.vantrel, "-h", "127.0.0.1", "-p", str(port), "-S", "http", "-u", USER,
                                "-P", PASSWORD, "-v", "1", "-t", "kvmredirection[0]", "connect"],
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               env=env, start_new_session=True)
    seconds = None
    try:
        for line in process.stdout:
            if line.startswith("Command: "):
                seconds = time.monotonic() - started
                # Stopped there: what it spent up to the viewer's start is its CPU time.
                os.kill(process.pid, signal.SIGSTOP)
                break
        else:
            raise RuntimeError("no viewer was started: " + process.stderr.read())
    finally:
        os.killpg(process.pid, signal.SIGKILL)
        _, _, usage = os.wait4(process.pid, 0)
        process.returncode = -signal.SIGKILL
        process.stdout.close()
        process.stderr.close()
    return seconds, usage.ru_utime + usage.ru_stime


def time_check_run(lumikon, installation, environment):
    """(seconds, CPU seconds) of `Lumikon -check` with the start's command line."""
    started = time.monotonic()
    process = subprocess.Popen([lumikon, "-check", "-i", installation.key, "-u", "kvm", "-h", "127.0.0.1"],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=environment)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.monotonic() - started
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise RuntimeError("the check run refused (exit code %d)" % process.returncode)
    return seconds, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("stage")
    parser.add_argument("--before", required=True)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--delay-ms", type=int, default=0, help="the simulator's delay before each reply")
    args = parser.parse_args()
    builds = {"before": os.path.abspath(args.before), "after": os.path.abspath(args.stage)}
    simulator, port = start_simulator(args.delay_ms)
    xvfb, display = start_xvfb()
    times = {}
    with tempfile.TemporaryDirectory() as folder:
        environment = {k: v for k, v in os.environ.items() if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY")}
        environment.update(DISPLAY=display, HOME=folder, TMPDIR=folder)
        # The viewer's user knows the managed system's host key (a start checks that one is listed).
        write(os.path.join(folder, ".ssh", "known_hosts"), "127.0.0.1 ssh-ed25519 AAAAC3NzaC1lZDI1NTE5\n")
        installations = {}
        for build, stage in builds.items():
            for viewer in ("Lumikon", "trivial"):
                program = os.path.join(stage, "bin", "Lumikon") if viewer == "Lumikon" else TRIVIAL_VIEWER
                installations[build, viewer] = Installation(os.path.join(folder, build + "-" + viewer),
                                                            os.path.join(stage, "bin", "vantrel"), program)
        try:
            for run in range(args.runs):
                order = list(builds) if run % 2 == 0 else list(reversed(builds))
                for build in order:
                    for viewer in ("Lumikon", "trivial"):
                        seconds = time_start(installations[build, viewer], port, environment)
                        times.setdefault((build, viewer), []).append(seconds)
                        print("run %d %s, %s viewer: %.3f s, CPU %.3f s" % (run, build, viewer, *seconds),
                              flush=True)
                    if build == "after":
                        seconds = time_check_run(os.path.join(builds[build], "bin", "Lumikon"),
                                                 installations[build, "Lumikon"], environment)
                        times.setdefault((build, "check run alone"), []).append(seconds)
                        print("run %d %s, Lumikon -check alone: %.3f s, CPU %.3f s" % (run, build, *seconds),
                              flush=True)
        finally:
            xvfb.terminate()
            xvfb.wait(timeout=10)
            simulator.terminate()
            simulator.wait(timeout=10)
            simulator.stdout.close()
    print()
    medians = {key: [statistics.median(value[i] for value in values) for i in (0, 1)]
               for key, values in times.items()}
    for (build, what), (wall, cpu) in medians.items():
        print("median %s, %s: %.3f s, CPU %.3f s (of %d)" % (build, what, wall, cpu, len(times[build, what])))
    for build in builds:
        wall = medians[build, "Lumikon"][0] - medians[build, "trivial"][0]
        cpu = medians[build, "Lumikon"][1] - medians[build, "trivial"][1]
        print("%s: the real viewer's checks add %.3f s, CPU %.3f s" % (build, wall, cpu))
    return 0


if __name__ == "__main__":
    sys.exit(main())
