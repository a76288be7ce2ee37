"""Redirection starts that cannot open a session, end to end, as one table
against one simulator: KVM (a recording stand-in viewer, and the real
Lumikon on a virtual display for the host key), text console (a missing
terminal program, Debian's plink in batch mode, a lasting stand-in) and USB
(the tunnel to Debian's sshd). Each row ends with exit 255 (or the signal
that ended it) and its reason, and the access point is read back after it:
Disabled, as it was. A row that fails on something of this machine (the
viewer, the key file and its mode, the display, the terminal program, the
device, the known-hosts files, -a cert) must fail before the managed system
is touched: the simulator's log shows no state change and no power change
for it. The others (host key refused by the server's side, signals) enabled
the access point and disabled it again. The peers live in a namespace of
their own (usbr_peers): the managed system 127.0.0.2 with sshd on its ports
22 (KVM, text console) and 2022 (USB). The last classes hold the programs a
start runs (viewer, terminal program, ssl_client) that have execute bits but
that the system will not start: each is refused before any change."""
import glob
import itertools
import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

import usbr_peers
import xdisplay
from dashsim_run import DESKTOP
from lumikon_run import LUMIKON
from shares import share
from usbr_peers import HOST, login_json, login_options
from vantrel_run import default_signals

# Writes its arguments, one a line, and exits with KVM_VIEWER_EXIT; with
# KVM_VIEWER_SLEEP it writes its pid and stays that long instead. The check
# run a start asks first (-check) it passes at once, writing nothing.
VIEWER_STAND_IN = """#!/bin/sh
[ "$1" = -check ] && exit 0
printf '%s\\n' "$@" > "$KVM_VIEWER_RECORD"
if [ -n "$KVM_VIEWER_SLEEP" ]; then
  echo $$ > "$KVM_VIEWER_RECORD.pid"
  exec sleep "$KVM_VIEWER_SLEEP"
fi
exit ${KVM_VIEWER_EXIT:-0}
"""
# The stand-in whose check run is the real viewer's (LUMIKON_PATH: the staged
# Lumikon): a start is judged by Lumikon itself, and the session that follows
# it is the stand-in's.
CHECKED_STAND_IN = '#!/bin/sh\n[ "$1" = -check ] && exec "LUMIKON_PATH" "$@"\n' + VIEWER_STAND_IN.split("\n", 1)[1]
# Terminal programs: one that lasts until it is ended (it leaves its pid), and
# Debian's plink in batch mode, which abandons a server whose host key it
# cannot confirm.
LASTING_TERMINAL = """#!/bin/sh
echo $$ > "$TCR_RECORD.pid"
exec sleep 120
"""
PLINK_UNPINNED = """#!/bin/sh
exec plink -batch "$@" true
"""
# Marked executable, but no program execve can start: no program at all, and
# a script whose interpreter is not there (execve then says ENOENT, as if the
# script itself were missing).
NOT_A_PROGRAM = "no program, no interpreter line\n"
ORPHAN_SCRIPT = "#!/nonexistent/interp\nexit 0\n"
# The two, with the reason a start gives for each.
UNRUNNABLE = (("no program", NOT_A_PROGRAM, "it is not a program for this machine"),
              ("interpreter missing", ORPHAN_SCRIPT, "its interpreter /nonexistent/interp does not exist"))
# Programs with execute bits whose start the kernel or the loader refuses,
# though each file looks like a program: an ELF whose loader (PT_INTERP) is a
# file no loader (a text file, a "#!" script, an empty file, a cut ELF, an ELF
# of another processor), an ELF whose shared library is missing, and a script
# run by such an ELF. Built by SystemRefusedPrograms.
EM_S390 = 22


def elf_with_loader(loader):
    """A copy of /bin/true whose PT_INTERP names `loader` (NUL-padded to its place)."""
    with open("/bin/true", "rb") as f:
        data = bytearray(f.read())
    phoff, = struct.unpack_from("<Q", data, 32)
    phentsize, phnum = struct.unpack_from("<HH", data, 54)
    for index in range(phnum):
        entry = phoff + index * phentsize
        if struct.unpack_from("<I", data, entry)[0] == 3:
            offset, = struct.unpack_from("<Q", data, entry + 8)
            size, = struct.unpack_from("<Q", data, entry + 32)
            if len(loader) >= size:
                raise ValueError("%s does not fit PT_INTERP" % loader)
            data[offset:offset + size] = loader.encode().ljust(size, b"\0")
            return bytes(data)
    raise ValueError("/bin/true has no PT_INTERP")


def i386_program():
    """A static 32-bit x86 program that exits with 0."""
    code = bytes([0x31, 0xdb, 0xb8, 1, 0, 0, 0, 0xcd, 0x80])
    base, header_size, entry_size = 0x08048000, 52, 32
    total = header_size + entry_size + len(code)
    header = b"\x7fELF" + bytes([1, 1, 1]) + bytes(9) + struct.pack(
        "<HHIIIIIHHHHHH", 2, 3, 1, base + header_size + entry_size, header_size, 0, 0, header_size, entry_size, 1,
        0, 0, 0)
    return header + struct.pack("<IIIIIIII", 1, 0, base, base, total, total, 5, 0x1000) + code


def kernel_refuses(path):
    try:
        subprocess.run([path], stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    except OSError:
        return True
    return False


class SystemRefusedPrograms:
    """The programs in a folder of /tmp whose name makes each loader's path
    27 characters long, as long as /bin/true's own (/lib64/ld-linux-x86-64.so.2).
    `kinds`: (kind, path) of each; `skipped`: why a kind is not among them."""

    def __init__(self, tmp):
        self.loaders = tempfile.mkdtemp(prefix="vl", dir="/tmp")
        d = os.path.join(tmp, "refused-programs")
        os.makedirs(d, exist_ok=True)
        with open("/bin/true", "rb") as f:
            elf = f.read()
        foreign = bytearray(elf)
        struct.pack_into("<H", foreign, 18, EM_S390)
        loader_files = (("a text file", b"no loader\n"), ("a #! script", b"#!/bin/sh\nexit 0\n"),
                        ("an empty file", b""), ("a cut ELF", elf[:200]),
                        ("an ELF of another processor", bytes(foreign)))
        self.kinds = []
        for index, (kind, data) in enumerate(loader_files):
            loader = os.path.join(self.loaders, "loader-%04d" % index)
            assert len(loader) == 27, loader
            self._write(loader, data)
            self.kinds.append(("ELF whose loader is " + kind,
                               self._write(os.path.join(d, "loader-%d" % index), elf_with_loader(loader))))
        self.kinds.append(("ELF whose shared library is missing",
                           self._write(os.path.join(d, "no-library"), elf.replace(b"libc.so.6\0", b"libq.so.6\0"))))
        self.kinds.append(("script run by an ELF whose loader is a text file",
                           self._write(os.path.join(d, "script"), ("#!%s\n" % self.kinds[0][1]).encode())))
        i386 = self._write(os.path.join(d, "i386"), i386_program())
        self.skipped = []
        if kernel_refuses(i386):
            self.kinds.append(("static 32-bit x86 program", i386))
            self.kinds.append(("script run by a static 32-bit x86 program",
                               self._write(os.path.join(d, "i386-script"), ("#!%s\n" % i386).encode())))
        else:
            self.skipped.append("this kernel starts 32-bit x86 programs: no row for them")

    @staticmethod
    def _write(path, data):
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, 0o755)
        return path

    def close(self):
        shutil.rmtree(self.loaders, ignore_errors=True)


# Debian's PuTTY, the window program a text start runs, and its console twin.
PUTTY = "/usr/bin/putty"
PLINK = "/usr/bin/plink"

# What changes the managed system.
CHANGES = re.compile(r"<wsa:Action[^>]*>[^<]*/(RequestStateChange|RequestPowerStateChange|Put)</wsa:Action>")


def write(path, text, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)
    return path


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


def running_with(name, marker):
    """The processes named `name` (a zombie has ended) that still run with
    `marker` in their environment."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % pid) as f:
                stat = f.read()
            with open("/proc/%s/environ" % pid, "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        comm, state = stat[stat.index("(") + 1:stat.rindex(")")], stat[stat.rindex(")") + 2:][:1]
        if comm == name and state != "Z" and marker.encode() in environment:
            found.append(int(pid))
    return found


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


class StartFailureTable(unittest.TestCase):
    """The peers, the installation and the running of a table's rows; each
    class below has its own (a class is one ctest entry)."""

    @classmethod
    def change_fixture(cls, fixture):
        """The class's changes to the simulator's fixture."""

    @classmethod
    def setUpClass(cls):
        cls.peers = usbr_peers.UsbrPeers(ssh_addresses=((HOST, 2022), (HOST, 22)))
        try:
            cls._arrange()
        except Exception:
            cls.peers.close()
            raise

    @classmethod
    def _arrange(cls):
        d = cls.tmp = cls.peers.tmp
        install = os.path.join(d, "install")
        cls.key = os.path.join(install, "certs", "KVMSSHKey")
        # The text console's SSH endpoint is sshd's port 22.
        with open(DESKTOP) as f:
            fixture = json.load(f)
        for row in fixture["namespaces"]["root/cimv2"]["CIM_TCPProtocolEndpoint"]:
            if row["Name"] == "TCP-SSH0":
                row["PortNumber"] = 22
        cls.change_fixture(fixture)
        fixture_path = write(os.path.join(d, "fixture.json"), json.dumps(fixture))
        cls.log = os.path.join(d, "simulator.log")
        cls.port = cls.peers.start_simulator(fixture_path, extra=("--log", cls.log, "--job-polls", "1"))

        # The stand-in viewer of the installation, and the real one in an
        # installation of its own; each a registry file.
        write(os.path.join(install, "bin", "Lumikon"), VIEWER_STAND_IN, 0o755)
        with open(cls.peers.registry) as f:
            base = f.read()
        viewer_key = "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvex\\KVM Viewer]\n\"InstallationPath\"=\"%s\"\n"
        cls.viewerless_registry = write(os.path.join(d, "viewerless.reg"), base)
        with open(cls.peers.registry, "a") as f:
            f.write(viewer_key % install)
        real = os.path.join(d, "real-viewer")
        os.makedirs(os.path.join(real, "bin"))
        os.symlink(os.path.abspath(LUMIKON), os.path.join(real, "bin", "Lumikon"))
        cls.real_viewer_registry = write(os.path.join(d, "real-viewer.reg"), base + viewer_key % real)
        checked = os.path.join(d, "checked-viewer")
        write(os.path.join(checked, "bin", "Lumikon"),
              CHECKED_STAND_IN.replace("LUMIKON_PATH", os.path.abspath(LUMIKON)), 0o755)
        cls.checked_viewer = {"VANTREL_REGISTRY_FILE": write(os.path.join(d, "checked-viewer.reg"),
                                                             base + viewer_key % checked),
                              "Lumikon_64": os.path.join(checked, "bin")}
        cls.viewer_logs = os.path.join(d, "viewer-logs")
        os.makedirs(cls.viewer_logs)

        for name, text in (("lasting", LASTING_TERMINAL), ("plink-unpinned", PLINK_UNPINNED),
                           ("not-a-program", NOT_A_PROGRAM), ("orphan-script", ORPHAN_SCRIPT)):
            write(os.path.join(d, name), text, 0o755)
        # A terminal program that may not be executed, and a folder in its place.
        write(os.path.join(d, "lasting-0644"), LASTING_TERMINAL, 0o644)
        os.makedirs(os.path.join(d, "terminal-folder"))
        cls.record = os.path.join(d, "record")
        cls.image = write(os.path.join(d, "disk.iso"), "\0" * 4096)
        # Images that are no image: a FIFO nobody writes, a folder, and (in
        # the namespace's own file system only) a zero device.
        cls.not_images = {"FIFO": os.path.join(d, "image-fifo"), "folder": os.path.join(d, "image-folder"),
                          "character device": os.path.join(d, "devices", "image-zero")}
        os.mkfifo(cls.not_images["FIFO"])
        os.makedirs(cls.not_images["folder"])
        os.makedirs(os.path.dirname(cls.not_images["character device"]))
        made = cls.peers.run(["sh", "-c", 'mount -t tmpfs scratch "$0" && mknod "$1" c 1 5',
                              os.path.dirname(cls.not_images["character device"]), cls.not_images["character device"]])
        if made.returncode != 0:
            raise RuntimeError("no device node in the namespace: %r" % made.stderr)

        # HOME folders whose known-hosts files hold: nothing at all, no key of
        # the managed system, another key for it.
        stranger = os.path.join(d, "stranger")
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", stranger], check=True)
        with open(stranger + ".pub") as f:
            other_key = " ".join(f.read().split()[:2])
        cls.homes = {"none": os.path.join(d, "home-none")}
        os.makedirs(cls.homes["none"])
        for name, text in (("unknown", "192.0.2.1 %s\n" % other_key),
                           ("changed", "%s %s\n[%s]:2022 %s\n" % (HOST, other_key, HOST, other_key))):
            cls.homes[name] = os.path.join(d, "home-" + name)
            write(os.path.join(cls.homes[name], ".ssh", "known_hosts"), text)

        cls.display = xdisplay.XvfbDisplay() if xdisplay.AVAILABLE and os.path.exists(LUMIKON) else None
        cls.refused_programs = SystemRefusedPrograms(d)

    @classmethod
    def tearDownClass(cls):
        if cls.display is not None:
            cls.display.close()
        cls.refused_programs.close()
        cls.peers.close()

    # -- running a row -------------------------------------------------------

    def environment(self, changes):
        env = self.peers.environment()
        # The stand-in viewers draw nothing: a platform that needs no display server.
        env.update({"QT_QPA_PLATFORM": "offscreen", "KVM_VIEWER_RECORD": self.record, "TCR_RECORD": self.record,
                    "VANTREL_TERMINAL_PROGRAM": os.path.join(self.tmp, "lasting"),
                    "TMPDIR": self.viewer_logs})
        for name, value in changes.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env

    def run_row(self, row):
        """Runs the row's command in the namespace; (exit code, output, error output)."""
        for path in glob.glob(self.record + "*"):
            os.remove(path)
        out_path, err_path = (os.path.join(self.tmp, "row." + name) for name in ("out", "err"))
        with open(out_path, "w") as out, open(err_path, "w") as err:
            process = self.peers.spawn(["bash", "-c", 'cd "$(dirname "$0")" && exec "$0" "$@"', self.peers.vantrel,
                                        *row["words"]],
                                       stdin=subprocess.PIPE, stdout=out, stderr=err,
                                       env=self.environment(row.get("env", {})),
                                       preexec_fn=row.get("preexec", default_signals))
            try:
                # The input stays open: its end would end a USB session by itself.
                process.stdin.write(row.get("stdin", "").encode())
                process.stdin.flush()
                if "during" in row:
                    row["during"](process, out_path, err_path)
                process.wait(timeout=row.get("timeout", 120))
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
                process.stdin.close()
        return process.returncode, read(out_path), read(err_path)

    def interrupt(self, sig, text, pid_file=None):
        """A `during` step: `sig` once `text` is shown (and `pid_file` is there)."""
        def act(process, out_path, err_path):
            self.assertTrue(wait_for(lambda: text in read(out_path) + read(err_path), 90),
                            read(out_path) + read(err_path))
            if pid_file:
                self.assertTrue(wait_for(lambda: os.path.exists(pid_file), 30), "the program did not start")
            process.send_signal(sig)
        return act

    def end_viewer_after(self, text):
        """A `during` step for the real viewer: once its log says `text`, the
        viewer is ended (its box would wait for a click)."""
        def act(process, out_path, err_path):
            def logged():
                return any(text in read(path) for path in glob.glob(os.path.join(self.viewer_logs, "Lumikon_*.log")))
            self.assertTrue(wait_for(logged, 60), read(out_path) + read(err_path))
            children = read("/proc/%d/task/%d/children" % (process.pid, process.pid)).split()
            self.assertTrue(children, "the viewer runs under vantrel")
            for child in children:
                os.kill(int(child), signal.SIGTERM)
        return act

    def activate(self):
        """Enables the text console's access point (the state a `start` works on)."""
        done = self.peers.run_vantrel([*login_options(self.port), "-t", "textredirection[0]", "activate"])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def deactivate(self):
        self.peers.run_vantrel([*login_options(self.port), "-t", "textredirection[0]", "disable"])

    def access_point_state(self, kind):
        target = {"kvm": "kvmredirection[0]", "text": "textredirection[0]", "usb": "usbredirection[0]"}[kind]
        shown = self.peers.run_vantrel([*login_options(self.port), "-t", target, "show"])
        states = [line.split(": ", 1)[1] for line in shown.stdout.splitlines() if line.startswith("Enabled State")]
        self.assertTrue(states, shown.stdout + shown.stderr)
        return states[0]

    def requested_power_state(self):
        """The managed system's last requested power state: a reboot leaves
        its mark here ("Power Cycle ...")."""
        shown = self.peers.run_vantrel([*login_options(self.port), "-v", "1", "-t", "computersystem[0]", "show"])
        states = [line.split(": ", 1)[1] for line in shown.stdout.splitlines()
                  if line.startswith("Requested Power State")]
        self.assertTrue(states, shown.stdout + shown.stderr)
        return states[0]

    def json_words(self, request):
        # A file for each request: the rows are all made before the first runs.
        self.requests = getattr(self, "requests", 0) + 1
        path = write(os.path.join(self.tmp, "request-%d.json" % self.requests),
                     json.dumps({**login_json(self.port), **request}))
        return ["-ji", path]

    def check_rows(self, rows):
        for kind in ("kvm", "text", "usb"):
            self.assertEqual(self.access_point_state(kind), "Disabled", "the table starts from disabled access points")
        for row in rows:
            with self.subTest(row["name"]):
                if row.get("needs") == "display" and self.display is None:
                    self.skipTest("Xvfb, the X libraries or the staged Lumikon are missing")
                if row.get("skip"):
                    self.skipTest(row["skip"])
                if row.get("needs") == "lumikon" and not os.path.exists(LUMIKON):
                    self.skipTest("the staged Lumikon is missing")
                if row.get("needs") == "plink" and shutil.which("plink") is None:
                    self.skipTest("plink is not installed")
                if row.get("needs") == "putty" and not os.path.exists(PUTTY):
                    self.skipTest("PuTTY is not installed (scripts/install-deps --tests installs it)")
                if row.get("needs") == "display":
                    row["env"].update(DISPLAY=self.display.name, QT_QPA_PLATFORM=None)
                row.get("arrange", lambda: None)()
                try:
                    # A `logged` row is judged by the simulator's log alone.
                    power = None if row.get("logged") else self.requested_power_state()
                    logged = os.path.getsize(self.log)
                    code, out, err = self.run_row(row)
                    with open(self.log, errors="replace") as f:
                        f.seek(logged)
                        requests = f.read()
                    if not row.get("logged"):
                        state = self.access_point_state(row["kind"])
                        power_after = self.requested_power_state()
                finally:
                    row.get("undo", lambda: None)()
                self.assertEqual(code, row.get("code", 255), out + err)
                self.assertIn(row.get("message", ""), out + err)
                for said in row.get("said", ()):
                    self.assertIn(said, out + err)
                # A JSON request is answered on standard output, why included.
                self.assertIn(row.get("answer", ""), out, out + err)
                if "-ji" in row["words"]:
                    # Standard output carries the answer and nothing else.
                    self.assertTrue(usbr_peers.json_documents(self, out), out + err)
                if "absent" in row:
                    self.assertNotIn(row["absent"], out)
                if "unsaid" in row:
                    self.assertNotIn(row["unsaid"], out + err)
                for success in ("command successful", "Text Redirection Successful", "USB Redirection session ended",
                                "Putty launched", '"isSuccessful" : "true"'):
                    self.assertNotIn(success, out)
                changes = [m.group(1) for m in CHANGES.finditer(requests)]
                if row["local"]:
                    self.assertEqual(changes, [], "found before the managed system was touched")
                else:
                    self.assertIn("RequestStateChange", changes, "enabled, then disabled again")
                if row.get("logged"):
                    self.assertTrue(row["local"])
                    continue
                # As it was before the row (Disabled, unless the row made it
                # otherwise), so the next row starts from the same.
                self.assertEqual(state, row.get("state", "Disabled"), out + err)
                # No row reboots the system.
                self.assertEqual(power_after, power, out + err)


@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
class RedirectionStartFailures(StartFailureTable):
    # The longest table of the suite: its rows in shares run side by side.
    SHARES = 4

    @classmethod
    def _arrange(cls):
        super()._arrange()
        # TMPDIRs that cannot hold the one-time password's file: none there,
        # a file, and, in the namespace's own mounts, a read-only file system
        # (root writes into a folder of mode 0555) and a full one, where a
        # folder is still made (it takes no block) but no file is written.
        d = cls.tmp
        cls.temporary = {"missing": os.path.join(d, "no-such-tmp"), "a file": write(os.path.join(d, "tmp-file"), "x"),
                         "read-only": os.path.join(d, "tmp-read-only"), "full": os.path.join(d, "tmp-full")}
        os.makedirs(cls.temporary["read-only"])
        os.makedirs(cls.temporary["full"])
        made = cls.peers.run(["sh", "-c", 'mount -t tmpfs -o ro tmp-ro "$0" && mount -t tmpfs -o size=4k tmp-full "$1"'
                              ' && { dd if=/dev/zero of="$1/filler" bs=4096 2>/dev/null; [ -s "$1/filler" ]; }',
                              cls.temporary["read-only"], cls.temporary["full"]])
        if made.returncode != 0:
            raise RuntimeError("no read-only or full file system in the namespace: %r" % made.stderr)

    # -- the table -----------------------------------------------------------

    def rows(self):
        login = login_options(self.port)
        kvm = [*login, "-t", "kvmredirection[0]"]
        text = [*login, "-t", "textredirection[0]"]
        usb = [*login, "-t", "usbredirection[0]"]
        missing_image = os.path.join(self.tmp, "no such disk.iso")
        key_mode = dict(arrange=lambda: os.chmod(self.key, 0o666), undo=lambda: os.chmod(self.key, 0o600))
        key_gone = dict(arrange=lambda: os.rename(self.key, self.key + ".away"),
                        undo=lambda: os.rename(self.key + ".away", self.key))
        writable = self.key + " holds a private key and may be written by group or others (mode 0666)"
        key_folder = dict(arrange=lambda: (os.rename(self.key, self.key + ".away"), os.mkdir(self.key, 0o755)),
                          undo=lambda: (os.rmdir(self.key), os.rename(self.key + ".away", self.key)))
        key_not_regular = self.key + " should hold a private key but is not a regular file (it is a folder)"
        viewer = os.path.join(self.tmp, "install", "bin", "Lumikon")
        viewer_mode = dict(arrange=lambda: os.chmod(viewer, 0o644), undo=lambda: os.chmod(viewer, 0o755))
        viewer_folder = dict(arrange=lambda: (os.rename(viewer, viewer + ".away"), os.mkdir(viewer)),
                             undo=lambda: (os.rmdir(viewer), os.rename(viewer + ".away", viewer)))
        viewer_refused = "Error: KVM Viewer binary at path: %s cannot be run: " % viewer
        json_viewer = {"Lumikon_64": os.path.dirname(viewer)}
        terminal_0644 = os.path.join(self.tmp, "lasting-0644")
        terminal_folder = os.path.join(self.tmp, "terminal-folder")
        no_display = {"DISPLAY": None, "WAYLAND_DISPLAY": None, "QT_QPA_PLATFORM": None}
        viewer_no_display = "Error: The KVM viewer cannot start here: no display to show the viewer on"
        viewer_host_key = "host key of %s:22" % HOST
        return [
            # KVM: startkvm would reboot the system, startoskvm only enables.
            dict(name="kvm, viewer not installed", kind="kvm", local=True, words=[*kvm, "startkvm"],
                 env={"VANTREL_REGISTRY_FILE": self.viewerless_registry}, message="Viewer not found!"),
            dict(name="kvm, key file missing", kind="kvm", local=True, words=[*kvm, "startkvm"], **key_gone,
                 message="Unable to open KVM SSH Private Key"),
            dict(name="kvm, key file writable by others", kind="kvm", local=True, words=[*kvm, "startkvm"],
                 **key_mode, message=writable),
            dict(name="kvm, no display", kind="kvm", local=True, words=[*kvm, "startoskvm"], needs="lumikon",
                 env={**no_display, **self.checked_viewer}, message=viewer_no_display),
            dict(name="kvm, no display, JSON request", kind="kvm", local=True, needs="lumikon",
                 env={**no_display, **self.checked_viewer},
                 words=self.json_words({"t": "kvmredirection[0]", "Commands": ["startkvm"]}),
                 message='"ErrorMessage" : "' + viewer_no_display),
            dict(name="kvm, no known-hosts file", kind="kvm", local=True, words=[*kvm, "startoskvm"],
                 env={"HOME": self.homes["none"]},
                 message="Error: %s cannot be verified: no known-hosts file exists" % viewer_host_key),
            dict(name="kvm, -a cert", kind="kvm", local=True,
                 words=[*login, "-a", "cert", "-serial", "7A11CE05", "-t", "kvmredirection[0]", "startoskvm"],
                 message="certificate authentication of the viewer is not available in this build"),
            # A viewer that exists but cannot run, a key that is no file.
            dict(name="kvm, viewer not executable", kind="kvm", local=True, words=[*kvm, "startkvm"],
                 **viewer_mode, message=viewer_refused + "it may not be executed (mode 0644"),
            dict(name="kvm, startwinrekvm, viewer not executable", kind="kvm", local=True,
                 words=[*kvm, "startwinrekvm"], **viewer_mode, message=viewer_refused + "it may not be executed"),
            dict(name="kvm, startoskvm, viewer is a folder", kind="kvm", local=True, words=[*kvm, "startoskvm"],
                 **viewer_folder, message=viewer_refused + "it is a folder"),
            dict(name="kvm, viewer not executable, JSON request", kind="kvm", local=True, env=json_viewer,
                 words=self.json_words({"t": "kvmredirection[0]", "Commands": ["startkvm"]}), **viewer_mode,
                 answer='"ErrorMessage" : "' + viewer_refused + "it may not be executed"),
            dict(name="kvm, key file is a folder", kind="kvm", local=True, words=[*kvm, "startkvm"], **key_folder,
                 message=key_not_regular),
            dict(name="kvm, startwinrekvm, key file is a folder", kind="kvm", local=True,
                 words=[*kvm, "startwinrekvm"], **key_folder, message=key_not_regular),
            # JSON starts answer why.
            dict(name="kvm, key file missing, JSON request", kind="kvm", local=True, env=json_viewer,
                 words=self.json_words({"t": "kvmredirection[0]", "Commands": ["startoskvm"]}), **key_gone,
                 answer='"ErrorMessage" : "Unable to open KVM SSH Private Key'),
            dict(name="kvm, Lumikon_64 unset, JSON request", kind="kvm", local=True, env={"Lumikon_64": None},
                 words=self.json_words({"t": "kvmredirection[0]", "Commands": ["startoskvm"]}),
                 answer='"ErrorMessage" : "Viewer not found!"'),
            # The working folder holds a viewer: an empty value must not pick it.
            dict(name="kvm, Lumikon_64 empty, JSON request", kind="kvm", local=True, env={"Lumikon_64": ""},
                 words=self.json_words({"t": "kvmredirection[0]", "Commands": ["startoskvm"]}),
                 answer='"ErrorMessage" : "Viewer not found!"'),
            dict(name="kvm, viewer fails, JSON request", kind="kvm", local=False,
                 env={**json_viewer, "KVM_VIEWER_EXIT": "4"},
                 words=self.json_words({"t": "kvmredirection[0]", "Commands": ["startoskvm"]}),
                 answer='"isSuccessful" : "false"', absent='"isSuccessful" : "true"',
                 message="Error: The KVM viewer could not connect to " + HOST),
            dict(name="kvm, host key unknown to the real viewer", kind="kvm", local=False, needs="display",
                 words=[*kvm, "startoskvm"],
                 env={"HOME": self.homes["unknown"], "VANTREL_REGISTRY_FILE": self.real_viewer_registry},
                 during=self.end_viewer_after(viewer_host_key + " is not known"), message="Error: The KVM viewer"),
            dict(name="kvm, host key changed for the real viewer", kind="kvm", local=False, needs="display",
                 words=[*kvm, "startoskvm"],
                 env={"HOME": self.homes["changed"], "VANTREL_REGISTRY_FILE": self.real_viewer_registry},
                 during=self.end_viewer_after(viewer_host_key + " has changed"), message="Error: The KVM viewer"),
            dict(name="kvm, SIGTERM while the viewer runs", kind="kvm", local=False, words=[*kvm, "startoskvm"],
                 env={"KVM_VIEWER_SLEEP": "120"}, code=-signal.SIGTERM,
                 during=self.interrupt(signal.SIGTERM, "[3/3] Ready", self.record + ".pid")),
            # Text console.
            dict(name="text, starttcr, terminal program missing", kind="text", local=True,
                 words=[*text, "starttcr"], env={"VANTREL_TERMINAL_PROGRAM": "/nonexistent/putty"},
                 message="Error: PuTTY binary not found at path: /nonexistent/putty"),
            dict(name="text, interactive connect, terminal program missing", kind="text", local=True,
                 words=[*login, "textredirection", "connect"], stdin="0\n",
                 env={"VANTREL_TERMINAL_PROGRAM": "/nonexistent/putty"},
                 message="Error: PuTTY binary not found at path: /nonexistent/putty"),
            dict(name="text, starttcr, terminal program not executable", kind="text", local=True,
                 words=[*text, "starttcr"], env={"VANTREL_TERMINAL_PROGRAM": terminal_0644},
                 message="Error: PuTTY binary at path: %s cannot be run: it may not be executed (mode 0644"
                         % terminal_0644),
            dict(name="text, starttcr, terminal program is a folder", kind="text", local=True,
                 words=[*text, "starttcr"], env={"VANTREL_TERMINAL_PROGRAM": terminal_folder},
                 message="Error: PuTTY binary at path: %s cannot be run: it is a folder" % terminal_folder),
            dict(name="text, interactive connect, terminal program not executable", kind="text", local=True,
                 words=[*login, "textredirection", "connect"], stdin="0\n",
                 env={"VANTREL_TERMINAL_PROGRAM": terminal_0644},
                 message="Error: PuTTY binary at path: %s cannot be run: " % terminal_0644),
            dict(name="text, host key unknown to plink", kind="text", local=False, needs="plink",
                 words=[*login, "textredirection", "connect"], stdin="0\n",
                 env={"VANTREL_TERMINAL_PROGRAM": os.path.join(self.tmp, "plink-unpinned"),
                      "HOME": self.homes["none"]},
                 message="Error: The terminal program ended with exit code "),
            dict(name="text, SIGTERM while the terminal program runs", kind="text", local=False,
                 words=[*login, "textredirection", "connect"], stdin="0\n", code=-signal.SIGTERM,
                 during=self.interrupt(signal.SIGTERM, "Connecting... ", self.record + ".pid")),
            *self.temporary_folder_rows(login),
            # USB.
            dict(name="usb, key file missing", kind="usb", local=True, words=[*usb, "startusbr", self.image],
                 **key_gone, message="Error: SSH Key file not found. Please ensure 'KVMSSHKey' exists."),
            dict(name="usb, key file writable by others", kind="usb", local=True,
                 words=[*usb, "startbiosusbr", self.image], **key_mode, message=writable),
            dict(name="usb, key file is a folder", kind="usb", local=True, words=[*usb, "startusbr", self.image],
                 **key_folder, message=key_not_regular),
            dict(name="usb, BIOS mode, key file is a folder", kind="usb", local=True,
                 words=[*usb, "startbiosusbr", self.image], **key_folder, message=key_not_regular),
            dict(name="usb, key file missing, JSON request", kind="usb", local=True, **key_gone,
                 words=self.json_words({"t": "usbredirection[0]", "Commands": ["startusbr", self.image]}),
                 answer='"ErrorMessage" : "Error: SSH Key file not found. Please ensure \'KVMSSHKey\' exists."'),
            dict(name="usb, BIOS mode, key file missing, JSON request", kind="usb", local=True, **key_gone,
                 words=self.json_words({"t": "usbredirection[0]", "Commands": ["startbiosusbr", self.image]}),
                 answer='"ErrorMessage" : "Error: SSH Key file not found.'),
            dict(name="usb, -a cert, JSON request", kind="usb", local=True,
                 words=self.json_words({"a": "cert", "t": "usbredirection[0]",
                                        "Commands": ["startusbr", self.image]}),
                 answer='"ErrorMessage" : "Error: Certificate auth config not found: '),
            dict(name="usb, device missing", kind="usb", local=True, words=[*usb, "startusbr", missing_image],
                 message="Error: Could not open device: " + missing_image),
            dict(name="usb, BIOS mode, device missing", kind="usb", local=True,
                 words=[*usb, "startbiosusbr", missing_image],
                 message="Error: Could not open device: " + missing_image),
            dict(name="usb, virtual media, image missing", kind="usb", local=True,
                 words=[*usb, "startvmr", missing_image, "true"], message="Failed to launch tessily install service"),
            dict(name="usb, no known-hosts file", kind="usb", local=True, words=[*usb, "startbiosusbr", self.image],
                 env={"HOME": self.homes["none"]},
                 message="Error: host key of %s:2022 cannot be verified: no known-hosts file exists" % HOST),
            dict(name="usb, -a cert", kind="usb", local=True,
                 words=[*login, "-a", "cert", "-serial", "7A11CE05", "-t", "usbredirection[0]", "startusbr",
                        self.image],
                 message="for USB redirection"),
            dict(name="usb, host key unknown", kind="usb", local=False, words=[*usb, "startusbr", self.image],
                 env={"HOME": self.homes["unknown"]}, message="host key of %s:2022 is not known" % HOST),
            dict(name="usb, host key changed", kind="usb", local=False, words=[*usb, "startusbr", self.image],
                 env={"HOME": self.homes["changed"]}, message="host key of %s:2022 has changed" % HOST),
            dict(name="usb, SIGTERM while the session waits", kind="usb", local=False,
                 words=[*usb, "startusbr", self.image], code=-signal.SIGTERM,
                 during=self.interrupt(signal.SIGTERM, "Do you want to terminate[Y/N]:")),
            # JSON answers of virtual media say why.
            dict(name="usb, virtual media, image missing, JSON request", kind="usb", local=True,
                 words=self.json_words({"t": "usbredirection[0]", "Commands": ["startvmr", missing_image, "true"]}),
                 answer="Could not serve %s: No such file or directory" % missing_image),
            dict(name="usb, agent's connect, image missing", kind="usb", local=True,
                 words=self.json_words({"Commands": ["usbredirection", "connect", "0", "y", missing_image]}),
                 answer="Could not serve %s: No such file or directory" % missing_image),
            *self.not_an_image_rows(usb),
        ]

    def temporary_folder_rows(self, login):
        """Each TMPDIR that cannot hold the one-time password's file, for each
        text start that may hand one over: refused with the system's reason
        before any change, judged by the simulator's log alone (`logged`).
        A JSON-mode start answers the password itself and needs no file."""
        text = [*login, "-t", "textredirection[0]"]
        # start opens a session on an access point already enabled.
        on_enabled = dict(arrange=self.activate, undo=self.deactivate)
        starts = {"starttcr": dict(words=[*text, "starttcr"]),
                  "interactive connect": dict(words=[*login, "textredirection", "connect"], stdin="0\n"),
                  "start": dict(words=[*text, "start"], **on_enabled)}
        reasons = {"missing": "it cannot be opened as a folder: No such file or directory",
                   "a file": "it cannot be opened as a folder: Not a directory",
                   "read-only": "no folder can be made in it: Read-only file system",
                   "full": "no file can be written in it: No space left on device"}
        # Each start word with each folder but the full one, which the probe's write alone finds: starttcr.
        cases = [(word, kind) for word in starts for kind in reasons if kind != "full" or word == "starttcr"]
        rows = [dict(name="text, %s, TMPDIR %s" % (word, kind), kind="text", local=True, logged=True,
                     env={"TMPDIR": self.temporary[kind]}, **starts[word],
                     message="Error: Cannot hand the one-time password to the terminal program: TMPDIR %s cannot "
                             "hold the password file: %s" % (self.temporary[kind], reasons[kind]))
                for word, kind in cases]
        rows.append(dict(name="text, start, TMPDIR missing, JSON request", kind="text", local=True, logged=True,
                         code=0, env={"TMPDIR": self.temporary["missing"]}, **on_enabled,
                         words=self.json_words({"t": "textredirection[0]", "Commands": ["start"]}),
                         answer='"Message" : "OTP based TCR is successful."'))
        return rows

    def not_an_image_rows(self, usb):
        """Each start word with each kind of name that holds no image: refused
        with its reason before anything changes, never waited on. The
        simulator's log alone shows that nothing changed (`logged`: no state
        read back)."""
        def reason(kind, path):
            return "%s is not a regular file or a block device (it is a %s)" % (path, kind)

        def with_image(words, path):
            return [path if word == "IMAGE" else word for word in words]

        starts = (["startusbr", "IMAGE"], ["startbiosusbr", "IMAGE"], ["startvmr", "IMAGE", "true"])
        rows = [dict(name="usb, %s, image is a %s" % (words[0], kind), kind="usb", local=True, logged=True,
                     words=[*usb, *with_image(words, path)], message=reason(kind, path))
                for words in starts for kind, path in self.not_images.items()]
        # The JSON form of each start and the agent's connect, one kind each (the check is the same).
        requests = [{"t": "usbredirection[0]", "Commands": words} for words in starts]
        requests.append({"Commands": ["usbredirection", "connect", "0", "y", "IMAGE"]})
        for request, (kind, path) in zip(requests, itertools.cycle(self.not_images.items())):
            request = dict(request, Commands=with_image(request["Commands"], path))
            label = request["Commands"][0] if "t" in request else "agent's connect"
            rows.append(dict(name="usb, %s, image is a %s, JSON request" % (label, kind),
                             kind="usb", local=True, logged=True, words=self.json_words(request),
                             answer=reason(kind, path)))
        return rows

    def test_a_start_without_a_session_leaves_the_access_point_disabled(self):
        self.check_rows(share(self.rows()))


@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
class ViewersTheSystemCannotStart(StartFailureTable):
    """A viewer with execute bits that execve would refuse is found before
    the access point is enabled or the system rebooted, for every KVM start
    word, in text and JSON mode."""

    def rows(self):
        kvm = [*login_options(self.port), "-t", "kvmredirection[0]"]
        viewer = os.path.join(self.tmp, "install", "bin", "Lumikon")
        json_viewer = {"Lumikon_64": os.path.dirname(viewer)}
        rows = []
        for kind, text, reason in UNRUNNABLE:
            swap = dict(arrange=lambda text=text: write(viewer, text, 0o755),
                        undo=lambda: write(viewer, VIEWER_STAND_IN, 0o755))
            refused = "Error: KVM Viewer binary at path: %s cannot be run: %s" % (viewer, reason)
            for word in ("startkvm", "startoskvm", "startwinrekvm", "connect"):
                rows.append(dict(name="%s, %s" % (kind, word), kind="kvm", local=True, words=[*kvm, word],
                                 message=refused, **swap))
            request = {**login_json(self.port), "t": "kvmredirection[0]", "Commands": ["startkvm"]}
            rows.append(dict(name="%s, startkvm, -ji" % kind, kind="kvm", local=True, env=json_viewer,
                             words=self.json_words(request), answer='"ErrorMessage" : "' + refused, **swap))
            rows.append(dict(name="%s, startwinrekvm, -jdo" % kind, kind="kvm", local=True, env=json_viewer,
                             words=["-jdo"], stdin=json.dumps({**request, "Commands": ["startwinrekvm"]}) + "\n",
                             answer='"ErrorMessage" : "' + refused, **swap))
        return rows

    def system_refused_rows(self):
        """Each program the kernel or its loader refuses, as the viewer of
        each start word: judged by the simulator's log alone (`logged`)."""
        kvm = [*login_options(self.port), "-t", "kvmredirection[0]"]
        viewer = os.path.join(self.tmp, "install", "bin", "Lumikon")
        json_viewer = {"Lumikon_64": os.path.dirname(viewer)}
        request = {**login_json(self.port), "t": "kvmredirection[0]", "Commands": ["startkvm"]}
        refused = "Error: KVM Viewer binary at path: %s cannot be run: the system does not start it: " % viewer
        rows = []
        for kind, program in self.refused_programs.kinds:
            swap = dict(arrange=lambda program=program: shutil.copyfile(program, viewer),
                        undo=lambda: write(viewer, VIEWER_STAND_IN, 0o755))
            for word in ("startkvm", "startoskvm", "startwinrekvm", "connect"):
                rows.append(dict(name="%s, %s" % (kind, word), kind="kvm", local=True, logged=True,
                                 words=[*kvm, word], message=refused, **swap))
            rows.append(dict(name="%s, startkvm, -ji" % kind, kind="kvm", local=True, logged=True, env=json_viewer,
                             words=self.json_words(request), answer='"ErrorMessage" : "' + refused, **swap))
            rows.append(dict(name="%s, startwinrekvm, -jdo" % kind, kind="kvm", local=True, logged=True,
                             env=json_viewer, words=["-jdo"],
                             stdin=json.dumps({**request, "Commands": ["startwinrekvm"]}) + "\n",
                             answer='"ErrorMessage" : "' + refused, **swap))
        return rows

    def test_a_viewer_the_system_cannot_start_is_refused_before_any_change(self):
        self.check_rows(self.rows())

    def test_a_viewer_the_kernel_or_its_loader_refuses_is_refused_before_any_change(self):
        for reason in self.refused_programs.skipped:
            with self.subTest(reason):
                self.skipTest(reason)
        self.check_rows(self.system_refused_rows())

    def test_a_viewer_the_kernel_runs_through_five_scripts_still_starts(self):
        viewer = os.path.join(self.tmp, "install", "bin", "Lumikon")
        chain = [write(os.path.join(self.tmp, "viewer-chain-1"), VIEWER_STAND_IN, 0o755)]
        for depth in range(2, 5):
            chain.append(write(os.path.join(self.tmp, "viewer-chain-%d" % depth), "#!%s\n" % chain[-1], 0o755))
        kvm = [*login_options(self.port), "-t", "kvmredirection[0]"]
        try:
            write(viewer, "#!%s\n" % chain[-1], 0o755)
            code, out, err = self.run_row(dict(words=[*kvm, "startoskvm"]))
        finally:
            write(viewer, VIEWER_STAND_IN, 0o755)
            self.peers.run_vantrel([*kvm, "disable"])
        self.assertEqual(code, 0, out + err)
        self.assertIn("command successful", out)
        self.assertTrue(os.path.exists(self.record), "the viewer ran")


def no_vulkan_driver():
    """Why a row that needs a machine whose Vulkan has no display cannot run
    here (a Vulkan driver is installed: whether it finds a display is the
    machine's), or None."""
    for folder in ("/usr/share/vulkan/icd.d", "/etc/vulkan/icd.d"):
        if os.path.isdir(folder) and os.listdir(folder):
            return "a Vulkan driver is installed in " + folder
    return None


def display_rows(test, kind, env, reason, words=("startkvm", "startoskvm", "startwinrekvm", "connect")):
    """A display the viewer's check run refuses, as the start of each of
    `words` in text mode and as startkvm (-ji) and startwinrekvm (-jdo) in JSON
    mode, all with the real viewer's check run: `reason` is the viewer's."""
    kvm = [*login_options(test.port), "-t", "kvmredirection[0]"]
    env = {**env, **test.checked_viewer}
    refused = "Error: The KVM viewer cannot start here: no display to show the viewer on: " + reason
    rows = [dict(name="%s, %s" % (kind, word), kind="kvm", local=True, needs="lumikon", env=dict(env),
                 words=[*kvm, word], message=refused) for word in words]
    request = {**login_json(test.port), "t": "kvmredirection[0]", "Commands": ["startkvm"]}
    answer = '"ErrorMessage" : ' + json.dumps(refused)[:-1]
    rows.append(dict(name="%s, startkvm, -ji" % kind, kind="kvm", local=True, needs="lumikon", env=dict(env),
                     words=test.json_words(request), answer=answer))
    rows.append(dict(name="%s, startwinrekvm, -jdo" % kind, kind="kvm", local=True, needs="lumikon", env=dict(env),
                     words=["-jdo"], stdin=json.dumps({**request, "Commands": ["startwinrekvm"]}) + "\n",
                     answer=answer))
    return rows


@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
class DisplaysWithoutServer(StartFailureTable):
    """A display that names no running server (a stale DISPLAY left in a
    terminal multiplexer, a value that is no display name, a Wayland socket
    with no compositor) is found by the viewer's own check run before the
    access point is enabled or the system rebooted, for every KVM start word,
    in text and JSON mode; a display whose server runs still starts."""

    def rows(self):
        runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(runtime, exist_ok=True)
        no_platform = {"QT_QPA_PLATFORM": None, "WAYLAND_DISPLAY": None}
        displays = (
            ("nothing at :55", {**no_platform, "DISPLAY": ":55"}, "could not connect to display :55"),
            ("not a display name", {**no_platform, "DISPLAY": "not-a-display"},
             "could not connect to display not-a-display"),
            # What Qt says depends on whether its Wayland plugin is installed.
            ("no compositor", {"QT_QPA_PLATFORM": None, "DISPLAY": None, "WAYLAND_DISPLAY": "wayland-9",
                               "XDG_RUNTIME_DIR": runtime}, ""),
        )
        return [row for kind, env, reason in displays for row in display_rows(self, kind, env, reason)]

    def test_a_display_without_its_server_is_refused_before_any_change(self):
        self.check_rows(self.rows())

    def test_a_display_whose_server_runs_still_starts(self):
        if self.display is None:
            self.skipTest("Xvfb, the X libraries or the staged Lumikon are missing")
        kvm = [*login_options(self.port), "-t", "kvmredirection[0]"]
        try:
            code, out, err = self.run_row(dict(words=[*kvm, "startoskvm"],
                                               env={"DISPLAY": self.display.name, "QT_QPA_PLATFORM": None,
                                                    **self.checked_viewer}))
        finally:
            self.peers.run_vantrel([*kvm, "disable"])
        self.assertEqual(code, 0, out + err)
        self.assertIn("command successful", out)
        self.assertTrue(os.path.exists(self.record), "the viewer ran")


# A peer in place of an X server on a TCP port, run in the namespace: it
# takes every connection and then stays silent, closes it once the client's
# set-up request is in (mid-handshake), or answers a byte a second.
X_PEER = """
import socket, sys, threading, time
mode, port = sys.argv[1], int(sys.argv[2])
server = socket.create_server(("127.0.0.1", port))
print("listening", flush=True)
held = []
def serve(connection):
    held.append(connection)
    if mode == "silent":
        return
    connection.recv(12)
    if mode == "close":
        connection.close()
        return
    for byte in b"\\x01\\x00\\x0b\\x00\\x00\\x00\\x40\\x00" + bytes(256):
        time.sleep(1)
        try:
            connection.send(bytes([byte]))
        except OSError:
            return
while True:
    threading.Thread(target=serve, args=(server.accept()[0],), daemon=True).start()
"""


def x_authority_entry(number, cookie, family=0xffff, address=b""):
    """An authority file's MIT-MAGIC-COOKIE-1 entry for display `number` of
    any host (or of `family` and `address`: 256 Local with a host name, 0
    Internet with 4 address bytes)."""
    def field(data):
        return struct.pack(">H", len(data)) + data
    return (struct.pack(">H", family) + field(address) + field(str(number).encode()) + field(b"MIT-MAGIC-COOKIE-1") +
            field(cookie))


def x_authority(path, number, cookie):
    """An authority file of that one entry."""
    with open(path, "wb") as f:
        f.write(x_authority_entry(number, cookie))
    return path


def qt_wayland_plugins():
    """Qt's Wayland platform plugins installed here."""
    folders = set(glob.glob("/usr/lib/*/qt6/plugins"))
    if shutil.which("qtpaths6"):
        asked = subprocess.run(["qtpaths6", "--query", "QT_INSTALL_PLUGINS"], capture_output=True, text=True)
        folders.add(asked.stdout.strip())
    return [path for folder in folders if folder for path in glob.glob(os.path.join(folder, "platforms",
                                                                                     "libqwayland*"))]


COOKIE = bytes(range(16))
BARE_COMPOSITOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bare_compositor.py")

# The terminal program's display check asks PuTTY's own display library, GTK
# (its file name follows: the one the loader maps, "libgtk-3.so.0" or a longer one).
GTK_SAID = ": its display library libgtk-3.so.0"


def opens_none(variables, words=None):
    """The `said` pieces of a display GTK opens none of, with the variables it
    was given (and its X library's words)."""
    return [" opens none (%s)" % variables] + ([words] if words else [])


def late_library(variables):
    """The `said` piece of a display where GTK would hang."""
    return [" did not open a display within 9 seconds (%s)" % variables]


def arrange_x_displays(cls):
    """Displays that run but that a window program could not open, in the
    class's namespace: X peers on TCP ports that never answer (71), hang up
    mid-handshake (72) or answer a byte a second (73), an X server with
    authorization on (`x_number`) and authority files with its cookie and
    another (`cookies`), and a live Wayland socket in `runtime`."""
    d = cls.tmp
    cls.x_peers = {}
    for number, mode in ((71, "silent"), (72, "close"), (73, "trickle")):
        peer = cls.peers.spawn([sys.executable, "-c", X_PEER, mode, str(6000 + number)],
                               stdout=subprocess.PIPE, text=True)
        if usbr_peers.read_line_with(peer.stdout, "listening", 30) is None:
            raise RuntimeError("the X peer did not start")
        cls.x_peers[mode] = "127.0.0.1:%d" % number
    # An X server in the namespace that takes connections over TCP only,
    # with authorization on. Left to pick its number by the namespace's own
    # sockets it could take the number of a display outside, and on its end
    # remove that display's files in the shared /tmp (the other tests'
    # viewers then find no display). So it takes a number whose lock file
    # no server holds, far from the numbers the other tests' servers pick.
    authority = x_authority(os.path.join(d, "server.auth"), 0, COOKIE)
    cls.x_number = None
    first = 1000 + os.getpid() % 1000
    for number in range(first, first + 50):
        if os.path.exists("/tmp/.X%d-lock" % number):
            continue
        server = cls.peers.spawn(["Xvfb", ":%d" % number, "-auth", authority, "-listen", "tcp", "-nolisten", "unix"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if cls.peers.wait_for_port("127.0.0.1", 6000 + number, 15):
            cls.x_number = str(number)
            break
        server.kill()
        server.wait()
    if cls.x_number is None:
        raise RuntimeError("Xvfb did not start")
    cls.cookies = {"right": x_authority(os.path.join(d, "right.auth"), cls.x_number, COOKIE),
                   "wrong": x_authority(os.path.join(d, "wrong.auth"), cls.x_number, bytes(16))}
    # A live Wayland socket: something listens there.
    cls.runtime = os.path.join(d, "runtime")
    os.makedirs(cls.runtime, exist_ok=True)
    cls.wayland = socket.socket(socket.AF_UNIX)
    cls.wayland.bind(os.path.join(cls.runtime, "wayland-live"))
    cls.wayland.listen(8)


def close_x_displays(cls):
    wayland = getattr(cls, "wayland", None)
    if wayland is not None:
        wayland.close()


@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
@unittest.skipUnless(shutil.which("Xvfb"), "Xvfb is not installed")
class DisplaysTheViewerCannotOpen(StartFailureTable):
    """A display whose server runs but where the viewer still could not open
    its window: a Qt platform it has no plugin for, a Wayland compositor
    without Qt's Wayland plugin, an X server that takes the connection and
    never answers (or answers too slowly, or hangs up mid-handshake), an X
    server that refuses the authorization. The viewer's check run finds each
    before any change, within its wait, with its own reason; the same
    displays done right (a plain one, over TCP, with the right cookie, and
    the offscreen platform) still start."""

    SHARES = 4

    @classmethod
    def _arrange(cls):
        super()._arrange()
        arrange_x_displays(cls)
        # A compositor that answers and offers nothing, in the class's runtime folder.
        compositor = cls.peers.spawn([sys.executable, BARE_COMPOSITOR, os.path.join(cls.runtime, "wayland-bare")],
                                     stdout=subprocess.PIPE, text=True)
        if usbr_peers.read_line_with(compositor.stdout, "listening", 30) is None:
            raise RuntimeError("the bare compositor did not start")

    @classmethod
    def tearDownClass(cls):
        close_x_displays(cls)
        super().tearDownClass()

    def kill_during_check_run(self, marker):
        """A `during` step: SIGKILL to vantrel once its check run (its
        environment holds `marker`) has a connection open; a moment later the
        check run has ended too."""
        def connected():
            for pid in running_with("Lumikon", marker):
                try:
                    if any(os.readlink("/proc/%d/fd/%s" % (pid, fd)).startswith("socket:")
                           for fd in os.listdir("/proc/%d/fd" % pid)):
                        return True
                except OSError:
                    continue
            return False

        def act(process, out_path, err_path):
            self.assertTrue(wait_for(connected, 60), "the check run did not connect: " + read(err_path))
            process.kill()
            self.assertTrue(wait_for(lambda: not running_with("Lumikon", marker), 1),
                            "the check run outlives vantrel")
        return act

    def window_rows(self, x):
        """Platforms with a screen that make no window of the viewer's kind:
        vkkhrdisplay where a Vulkan driver is installed (its windows are
        Vulkan's only), and Qt's Wayland platform on a compositor that offers
        nothing (it makes a stand-in screen and crashes at the first window).
        The viewer run alone shows nothing or crashes."""
        plugins = qt_wayland_plugins()
        rows = []
        for kind, env, reason, skip in (
                ("vkkhrdisplay, a Vulkan driver", {**x, "QT_QPA_PLATFORM": "vkkhrdisplay", "DISPLAY": None},
                 "its platform plugin makes no window the viewer can show (QT_QPA_PLATFORM vkkhrdisplay): "
                 "vkkhrdisplay platform plugin only supports QWindow with surfaceType == VulkanSurface.",
                 "no Vulkan driver is installed" if no_vulkan_driver() is None else None),
                ("a compositor that offers nothing", {**x, "QT_QPA_PLATFORM": "wayland", "DISPLAY": None,
                                                      "WAYLAND_DISPLAY": "wayland-bare",
                                                      "XDG_RUNTIME_DIR": self.runtime},
                 "its platform plugin crashed making a window (QT_QPA_PLATFORM wayland): signal 11",
                 None if plugins else "Qt's Wayland plugin is not installed")):
            rows += [dict(row, skip=skip) for row in display_rows(self, kind, env, reason, words=("startkvm",))]
        return rows

    def rows(self):
        x = {"QT_QPA_PLATFORM": None, "WAYLAND_DISPLAY": None, "XAUTHORITY": self.cookies["right"]}
        rows = display_rows(self, "no plugin for the platform",
                            {**x, "QT_QPA_PLATFORM": "nosuchplatform", "DISPLAY": ":" + self.x_number},
                            'Could not find the Qt platform plugin "nosuchplatform"')
        # Qt makes its application on linuxfb without a frame buffer; the
        # viewer run alone aborts at its first window ("no screens available").
        rows += display_rows(self, "a platform with no screen",
                             {**x, "QT_QPA_PLATFORM": "linuxfb:fb=/nonexistent/fb0", "DISPLAY": None},
                             "its platform plugin opens no screen (QT_QPA_PLATFORM linuxfb)",
                             words=("startkvm", "connect"))
        # vkkhrdisplay's screen is a stand-in until the Vulkan instance of the
        # first window finds a display; the viewer run alone shows no window.
        vulkan = display_rows(self, "vkkhrdisplay, no Vulkan display", {**x, "QT_QPA_PLATFORM": "vkkhrdisplay",
                                                                          "DISPLAY": None},
                              "its platform plugin opens no screen (QT_QPA_PLATFORM vkkhrdisplay)", words=("startkvm",))
        rows += [dict(row, skip=no_vulkan_driver()) for row in vulkan]
        rows += display_rows(self, "wrong cookie", {**x, "DISPLAY": ":" + self.x_number,
                                                     "XAUTHORITY": self.cookies["wrong"]},
                             "could not connect to display :%s; Invalid MIT-MAGIC-COOKIE-1 key" % self.x_number)
        # The start words share the check: the variants take two of them.
        rows += display_rows(self, "no cookie", {**x, "DISPLAY": "127.0.0.1:" + self.x_number,
                                                  "XAUTHORITY": os.path.join(self.tmp, "no-such-authority")},
                             "could not connect to display 127.0.0.1:%s; Authorization required" % self.x_number,
                             words=("startkvm", "connect"))
        rows += display_rows(self, "hangs up mid-handshake", {**x, "DISPLAY": self.x_peers["close"]},
                             "could not connect to display " + self.x_peers["close"], words=("startkvm", "connect"))
        for mode, kind in (("silent", "never answers"), ("trickle", "answers a byte a second")):
            rows += display_rows(self, kind, {**x, "DISPLAY": self.x_peers[mode]},
                                 "the display server did not answer within 9 seconds (DISPLAY %s)"
                                 % self.x_peers[mode], words=("startkvm", "connect"))
        plugins = qt_wayland_plugins()
        wayland = display_rows(self, "live Wayland socket, no Wayland plugin",
                               {"QT_QPA_PLATFORM": None, "DISPLAY": None, "WAYLAND_DISPLAY": "wayland-live",
                                "XDG_RUNTIME_DIR": self.runtime, "XDG_SESSION_TYPE": "wayland"},
                               'Could not find the Qt platform plugin "wayland"')
        for row in wayland:
            row["skip"] = plugins and "Qt's Wayland plugin is installed (%s): the viewer opens its window there" \
                % plugins[0]
        # The same socket, met by Qt's Wayland plugin: it takes the connection and never answers.
        mute = display_rows(self, "live Wayland socket, Qt's Wayland plugin",
                            {"QT_QPA_PLATFORM": "wayland", "DISPLAY": None, "WAYLAND_DISPLAY": "wayland-live",
                             "XDG_RUNTIME_DIR": self.runtime},
                            "the display server did not answer within 9 seconds (QT_QPA_PLATFORM wayland, "
                            "WAYLAND_DISPLAY wayland-live)", words=("startkvm",))
        for row in mute:
            row["skip"] = None if plugins else "Qt's Wayland plugin is not installed"
        # vantrel killed while its check run waits for a display that never answers: the run ends with it.
        mark = "%d SIGKILL during the check run" % os.getpid()
        rows.append(dict(name="SIGKILL during the check run, an X server that never answers", kind="kvm", local=True,
                         needs="lumikon", env={**x, "DISPLAY": self.x_peers["silent"], "VANTREL_TEST_ROW": mark,
                                               **self.checked_viewer},
                         words=[*login_options(self.port), "-t", "kvmredirection[0]", "startkvm"],
                         code=-signal.SIGKILL, unsaid="cannot start here",
                         during=self.kill_during_check_run("VANTREL_TEST_ROW=" + mark)))
        return share(rows + wayland + mute + self.window_rows(x))

    def test_a_display_the_viewer_cannot_open_is_refused_before_any_change(self):
        self.check_rows(self.rows())

    def test_the_same_displays_done_right_still_start(self):
        kvm = [*login_options(self.port), "-t", "kvmredirection[0]"]
        x = {"QT_QPA_PLATFORM": None, "WAYLAND_DISPLAY": None, "XAUTHORITY": self.cookies["right"],
             **self.checked_viewer}
        controls = (("plain, no authorization", {**x, "DISPLAY": self.display and self.display.name}),
                    ("right cookie", {**x, "DISPLAY": ":" + self.x_number}),
                    ("right cookie, over TCP", {**x, "DISPLAY": "127.0.0.1:" + self.x_number}),
                    ("offscreen platform", {**x, "QT_QPA_PLATFORM": "offscreen", "DISPLAY": None}))
        for kind, env in share(controls):
            with self.subTest(kind):
                if self.display is None:
                    self.skipTest("Xvfb, the X libraries or the staged Lumikon are missing")
                try:
                    code, out, err = self.run_row(dict(words=[*kvm, "startoskvm"], env=env))
                finally:
                    self.peers.run_vantrel([*kvm, "disable"])
                self.assertEqual(code, 0, out + err)
                self.assertIn("command successful", out)
                self.assertTrue(os.path.exists(self.record), "the viewer ran")


class TerminalStartTable(StartFailureTable):
    """The text starts of a table whose terminal program is Debian's PuTTY,
    with the class's X displays (arrange_x_displays)."""

    @classmethod
    def _arrange(cls):
        super()._arrange()
        arrange_x_displays(cls)

    @classmethod
    def tearDownClass(cls):
        close_x_displays(cls)
        super().tearDownClass()

    def start_rows(self, kind, env, reason, words=("starttcr",), said=()):
        """The rows of one display: PuTTY as the terminal program of each of
        `words`; `said` are further pieces of its refusal."""
        login = login_options(self.port)
        env = {"QT_QPA_PLATFORM": None, "WAYLAND_DISPLAY": None, "DISPLAY": None, "XAUTHORITY": None,
               "GDK_BACKEND": None, "VANTREL_TERMINAL_PROGRAM": PUTTY, **env}
        message = "Error: The terminal program %s cannot start here: no display to show its window on" % PUTTY + reason
        starts = {"starttcr": dict(words=[*login, "-t", "textredirection[0]", "starttcr"]),
                  "connect": dict(words=[*login, "textredirection", "connect"], stdin="0\n"),
                  # start opens a session on an access point already enabled.
                  "start": dict(words=[*login, "-t", "textredirection[0]", "start"], arrange=self.activate,
                                undo=self.deactivate, state="Enabled but Offline")}
        return [dict(name="%s, %s" % (kind, word), kind="text", local=True, needs="putty", env=dict(env),
                     message=message, said=list(said), **starts[word]) for word in words]

    def library_rows(self, kind, env, verdict, words=("starttcr",)):
        """start_rows refused by PuTTY's own display library (GTK): `verdict`
        is what the refusal says after the library's name."""
        return self.start_rows(kind, env, GTK_SAID, words, said=verdict)

    def end_terminal(self, program):
        """A `during` step: once `program` runs as the start's terminal (not
        its trial start, which runs traced), it is ended: PuTTY's window would
        wait for a person. One that ends by itself first is let be."""
        real = os.path.realpath(program)

        def terminal(process):
            for child in read("/proc/%d/task/%d/children" % (process.pid, process.pid)).split():
                try:
                    traced = re.search(r"^TracerPid:\s*(\d+)", read("/proc/%s/status" % child), re.M)
                    if os.readlink("/proc/%s/exe" % child) == real and traced and traced.group(1) == "0":
                        return int(child)
                except OSError:
                    continue
            return None

        def act(process, out_path, err_path):
            # plink may end by itself, over the host key it cannot confirm.
            self.assertTrue(wait_for(lambda: terminal(process) is not None or process.poll() is not None, 90),
                            read(out_path) + read(err_path))
            child = terminal(process)
            if child is not None:
                os.kill(child, signal.SIGTERM)
        return act

    def assert_starts(self, program, env, ended):
        """starttcr with `program` as the terminal program passes its check and
        launches it; `ended` (the program, or the one it runs) is then ended."""
        try:
            code, out, err = self.run_row(dict(
                words=[*login_options(self.port), "-t", "textredirection[0]", "starttcr"],
                env={**env, "VANTREL_TERMINAL_PROGRAM": program}, during=self.end_terminal(ended)))
        finally:
            self.deactivate()
        self.assertNotIn("cannot start here", out + err)
        self.assertIn("Putty launched", out, out + err)


@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
@unittest.skipUnless(shutil.which("Xvfb"), "Xvfb is not installed")
class TerminalProgramDisplays(TerminalStartTable):
    """The terminal program is a window program (Debian's PuTTY): a start
    that would have it open its window where no display opens (none named,
    nothing there, a refused or missing cookie, a server that hangs up, never
    answers or answers too slowly, no compositor at the Wayland socket) is
    refused before any change, with the display named, for each text start;
    a display that opens, and a console program (plink, a script) with no
    display at all, pass and the terminal program starts."""

    SHARES = 2

    def rows(self):
        x = {"XAUTHORITY": self.cookies["right"]}
        tcp = "127.0.0.1:" + self.x_number
        rows = self.library_rows("no display named", {"XDG_RUNTIME_DIR": self.runtime},
                                 opens_none("set DISPLAY or WAYLAND_DISPLAY to a running display server"),
                                 words=("starttcr", "connect", "start"))
        rows += self.library_rows("nothing at :55", {"DISPLAY": ":55"}, opens_none("DISPLAY :55"))
        wrong = self.cookies["wrong"]
        rows += self.library_rows("wrong cookie", {**x, "DISPLAY": ":" + self.x_number, "XAUTHORITY": wrong},
                                  opens_none("DISPLAY :%s, XAUTHORITY %s" % (self.x_number, wrong),
                                             "Invalid MIT-MAGIC-COOKIE-1 key"), words=("starttcr", "connect"))
        absent = os.path.join(self.tmp, "no-such-authority")
        rows += self.library_rows("no cookie, over TCP", {"DISPLAY": tcp, "XAUTHORITY": absent},
                                  opens_none("DISPLAY %s, XAUTHORITY %s" % (tcp, absent), "Authorization required"))
        rows += self.library_rows("hangs up mid-handshake", {"DISPLAY": self.x_peers["close"]},
                                  opens_none("DISPLAY %s" % self.x_peers["close"]))
        for mode, kind in (("silent", "never answers"), ("trickle", "answers a byte a second")):
            rows += self.library_rows(kind, {"DISPLAY": self.x_peers[mode]},
                                      late_library("DISPLAY %s" % self.x_peers[mode]))
        rows += self.library_rows("no compositor at the Wayland socket",
                                  {"WAYLAND_DISPLAY": "wayland-9", "XDG_RUNTIME_DIR": self.runtime},
                                  opens_none("WAYLAND_DISPLAY wayland-9"))
        return share(rows)

    def test_a_display_the_terminal_program_cannot_open_is_refused_before_any_change(self):
        self.check_rows(self.rows())

    def test_a_display_that_opens_or_a_console_program_passes(self):
        x = {"QT_QPA_PLATFORM": None, "WAYLAND_DISPLAY": None, "XAUTHORITY": self.cookies["right"]}
        console = {"QT_QPA_PLATFORM": None, "WAYLAND_DISPLAY": None, "DISPLAY": None}
        controls = (("PuTTY, right cookie", PUTTY, {**x, "DISPLAY": ":" + self.x_number}),
                    ("PuTTY, right cookie, over TCP", PUTTY, {**x, "DISPLAY": "127.0.0.1:" + self.x_number}),
                    ("plink, no display", PLINK, console),
                    ("a script running plink, no display", os.path.join(self.tmp, "plink-unpinned"), console))
        for kind, program, env in share(controls):
            with self.subTest(kind):
                if not os.path.exists(PUTTY) or not os.path.exists(PLINK):
                    self.skipTest("PuTTY is not installed (scripts/install-deps --tests installs it)")
                self.assert_starts(program, env, PLINK if program.endswith("plink-unpinned") else program)


@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
class TerminalProgramsTheSystemCannotStart(StartFailureTable):
    """The same for the terminal program of the text console starts."""

    def rows(self):
        login = login_options(self.port)
        rows = []
        for kind, _, reason in UNRUNNABLE:
            program = os.path.join(self.tmp, "not-a-program" if kind == "no program" else "orphan-script")
            env = {"VANTREL_TERMINAL_PROGRAM": program}
            refused = "Error: PuTTY binary at path: %s cannot be run: %s" % (program, reason)
            rows += [
                dict(name="%s, starttcr" % kind, kind="text", local=True, env=env, message=refused,
                     words=[*login, "-t", "textredirection[0]", "starttcr"]),
                dict(name="%s, interactive connect" % kind, kind="text", local=True, env=env, message=refused,
                     words=[*login, "textredirection", "connect"], stdin="0\n"),
                # start opens a session on an access point already enabled.
                dict(name="%s, start" % kind, kind="text", local=True, env=env, message=refused,
                     words=[*login, "-t", "textredirection[0]", "start"], arrange=self.activate,
                     undo=self.deactivate, state="Enabled but Offline"),
            ]
        return rows

    def test_a_terminal_program_the_system_cannot_start_is_refused_before_any_change(self):
        self.check_rows(self.rows())

    def as_program(self, path):
        """(environment, path the start names) for `path` as the start's program."""
        return {"VANTREL_TERMINAL_PROGRAM": path}, path

    @staticmethod
    def refusal(path):
        return "Error: PuTTY binary at path: %s cannot be run: the system does not start it: " % path

    def system_refused_rows(self):
        """Each program the kernel or its loader refuses, as the program of
        each start word: judged by the simulator's log alone (`logged`)."""
        login = login_options(self.port)
        rows = []
        for kind, program in self.refused_programs.kinds:
            env, named = self.as_program(program)
            rows += [
                dict(name="%s, starttcr" % kind, kind="text", local=True, logged=True, env=env,
                     message=self.refusal(named), words=[*login, "-t", "textredirection[0]", "starttcr"]),
                dict(name="%s, interactive connect" % kind, kind="text", local=True, logged=True, env=env,
                     message=self.refusal(named), words=[*login, "textredirection", "connect"], stdin="0\n"),
            ]
        return rows

    def test_a_program_the_kernel_or_its_loader_refuses_is_refused_before_any_change(self):
        for reason in self.refused_programs.skipped:
            with self.subTest(reason):
                self.skipTest(reason)
        self.check_rows(self.system_refused_rows())

    def test_a_program_the_kernel_runs_through_five_scripts_still_starts(self):
        chain = [write(os.path.join(self.tmp, "chain-1"), "#!/bin/sh\nexit 0\n", 0o755)]
        for depth in range(2, 6):
            chain.append(write(os.path.join(self.tmp, "chain-%d" % depth), "#!%s\n" % chain[-1], 0o755))
        env, _ = self.as_program(chain[-1])
        # A TelnetS endpoint handing out a one-time login is reached over SSH by the terminal program.
        env.setdefault("VANTREL_TERMINAL_PROGRAM", chain[-1])
        try:
            code, out, err = self.run_row(dict(words=[*login_options(self.port), "-t", "textredirection[0]",
                                                      "starttcr"], env=env))
        finally:
            self.deactivate()
        self.assertEqual(code, 0, out + err)
        self.assertNotIn("cannot be run", out + err)


@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
class TelnetsHelpersTheSystemCannotStart(TerminalProgramsTheSystemCannotStart):
    """The same for ssl_client, the helper of a TelnetS text console, found
    through PATH."""

    @classmethod
    def change_fixture(cls, fixture):
        # The text console's endpoint is of the type Other: TelnetS.
        for row in fixture["namespaces"]["root/cimv2"]["CIM_SSHProtocolEndpoint"]:
            row["ProtocolIFType"] = 1

    def rows(self):
        login = login_options(self.port)
        rows = []
        for kind, text, reason in UNRUNNABLE:
            folder = os.path.join(self.tmp, "path-" + kind.replace(" ", "-"))
            helper = write(os.path.join(folder, "ssl_client"), text, 0o755)
            env = {"PATH": folder + ":" + os.environ["PATH"]}
            refused = "Error: 'ssl_client' at path: %s cannot be run: %s" % (helper, reason)
            rows += [
                dict(name="%s, starttcr" % kind, kind="text", local=True, env=env, message=refused,
                     words=[*login, "-t", "textredirection[0]", "starttcr"]),
                dict(name="%s, interactive connect" % kind, kind="text", local=True, env=env, message=refused,
                     words=[*login, "textredirection", "connect"], stdin="0\n"),
                dict(name="%s, start" % kind, kind="text", local=True, env=env, message=refused,
                     words=[*login, "-t", "textredirection[0]", "start"], arrange=self.activate,
                     undo=self.deactivate, state="Enabled but Offline"),
            ]
        return rows

    def as_program(self, path):
        """ssl_client found through PATH: a copy of `path` by that name in a folder of its own."""
        folder = os.path.join(self.tmp, "path-of-" + os.path.basename(path))
        os.makedirs(folder, exist_ok=True)
        helper = os.path.join(folder, "ssl_client")
        shutil.copyfile(path, helper)
        os.chmod(helper, 0o755)
        return {"PATH": folder + ":" + os.environ["PATH"]}, helper

    @staticmethod
    def refusal(path):
        return "Error: 'ssl_client' at path: %s cannot be run: the system does not start it: " % path

    def test_a_terminal_program_the_system_cannot_start_is_refused_before_any_change(self):
        self.check_rows(self.rows())


if __name__ == "__main__":
    unittest.main()
