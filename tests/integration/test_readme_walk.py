"""README's KVM, USB and text redirection tour and docs/vantrel.md's event
viewer followed as a new administrator follows them: an installation laid out
by `cmake --install` (empty certs/), every command run by the line that
scripts/staged-command prints, the KVM key made with README's ssh-keygen line.
For each section a start that works, a start that fails and an interrupt, each
leaving the access point as it was (Disabled) or the event viewer's port free. The managed system
is the simulator in the namespace of usbr_peers, with Debian's sshd on ports 22
and 2022, the USB firmware emulator, the RFB test server behind the installed
Lumikon under Xvfb, and a recording stand-in terminal program."""
import json
import os
import shlex
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

import usbr_peers
import xdisplay
from lumikon_run import KVM_PORT, RFBSERVER, wait_until, write_ppm
from test_listenevents import event
from test_relay_certs import free_port
from usbr_peers import HOST, login_options
from vantrel_run import STAGE, default_signals

SOURCE = os.environ.get("VANTREL_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
STAGED_COMMAND = os.path.join(SOURCE, "scripts", "staged-command")
README = os.path.join(SOURCE, "README.md")
VANTREL_DOC = os.path.join(SOURCE, "docs", "vantrel.md")
BRINDOSETUP_DOC = os.path.join(SOURCE, "docs", "brindosetup.md")
SOAP = "application/soap+xml;charset=UTF-8"

TERMINALS = {
    "recording": '#!/bin/sh\nprintf "%s\\n" "$@" > "$0.args"\n',
    "failing": "#!/bin/sh\nexit 3\n",
}


def readme_line(start, path=README):
    """The words of the example command line in `path` that begins with `start`, its comment cut off."""
    with open(path) as f:
        for line in f:
            if line.startswith("    ") and line.strip().startswith(start):
                return shlex.split(line.split("#", 1)[0])
    raise AssertionError(path + " shows no command line beginning " + start)


def readme_words(target):
    """The command words of README's `vantrel -h HOST ... -t TARGET ...` line."""
    words = readme_line("vantrel -h HOST ... -t " + target)
    return words[words.index("..."):][1:]


def install(root):
    """README's `cmake --install` of the build into `root`, its registry file
    beside bin/ where scripts/staged-command looks for it."""
    env = {k: v for k, v in os.environ.items() if k != "DESTDIR"}
    env["VANTREL_REGISTRY_FILE"] = os.path.join(root, "registry.reg")
    line = {"build": os.path.dirname(STAGE), "ROOT": root}
    subprocess.run([line.get(word, word) for word in readme_line("cmake --install build ")],
                   env=env, capture_output=True, check=True)


def doc_text(path):
    """The file at `path` with its line ends and indentation made single blanks."""
    with open(path) as f:
        return " ".join(f.read().split())


def field(text, name):
    """The value shown for `name`, or the whole text when there is none (it tells why)."""
    shown = {k.strip(): v for k, v in (line.split(": ", 1) for line in text.splitlines() if ": " in line)}
    return shown.get(name, text)


def shown(path):
    with open(path) as f:
        return f.read()


def wait_for_text(path, text, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if text in shown(path):
            return True
        time.sleep(0.05)
    return False


@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
class ReadmeWalk(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.peers = usbr_peers.UsbrPeers(ssh_addresses=((HOST, 22), (HOST, 2022)))
        cls.addClassCleanup(cls.peers.close)
        cls.tmp = cls.peers.tmp
        cls.root = os.path.join(cls.tmp, "root")
        install(cls.root)
        cls.port = cls.peers.start_simulator()
        cls.image = os.path.join(cls.tmp, "disk.img")
        cls.image_size = 512 * 1024 + 100
        with open(cls.image, "wb") as f:
            f.write(os.urandom(cls.image_size))
        for name, text in TERMINALS.items():
            path = os.path.join(cls.tmp, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        # The installation's first starts, before any key is there: text
        # redirection needs none.
        recording = {"VANTREL_TERMINAL_PROGRAM": os.path.join(cls.tmp, "recording")}
        cls.keyless = {words[1]: (cls.vantrel(*words, extra=recording), cls.state(words[1]))
                       for words in (cls.kvm_start(), cls.usb_start(), readme_words("textredirection[0]"))}
        keygen = [word.replace("ROOT/", cls.root + "/") for word in readme_line("ssh-keygen ")]
        subprocess.run(keygen, check=True, capture_output=True)
        key = os.path.join(cls.root, "certs", "KVMSSHKey")
        # The managed system's sshd accepts the public half for user kvm.
        with open(key + ".pub") as public, open(os.path.join(cls.tmp, "authorized_keys"), "w") as authorized:
            authorized.write(public.read())

    @staticmethod
    def kvm_start():
        return readme_words("kvmredirection[0]")

    @classmethod
    def usb_start(cls):
        """README's start, serving our disk image in place of its device."""
        words = readme_words("usbredirection[0]")
        return [cls.image if word.startswith("/dev/") else word for word in words]

    @classmethod
    def command_line(cls, *args):
        line = subprocess.run([STAGED_COMMAND, cls.root, *args], capture_output=True, text=True, check=True).stdout
        return cls.peers.command(["bash", "-c", line.strip()])

    @classmethod
    def environment(cls, extra=None):
        env = {k: v for k, v in os.environ.items() if k not in ("VANTREL_REGISTRY_FILE", "VANTREL_DEBUG_OUTPUT")}
        env["HOME"] = cls.tmp
        env.update(extra or {})
        return env

    @classmethod
    def vantrel(cls, *words, stdin="", extra=None):
        return subprocess.run(cls.command_line(*login_options(cls.port), *words), input=stdin, capture_output=True,
                              text=True, env=cls.environment(extra), cwd=cls.tmp, timeout=120)

    @classmethod
    def state(cls, target):
        return field(cls.vantrel("-t", target, "show").stdout, "Enabled State")

    def started(self, *words, extra=None):
        """vantrel running `words`, its input held open; its output goes to a file (the path)."""
        out = tempfile.NamedTemporaryFile("w", dir=self.tmp, suffix=".out", delete=False)
        self.addCleanup(out.close)
        process = subprocess.Popen(self.command_line(*login_options(self.port), *words), stdin=subprocess.PIPE,
                                   stdout=out, stderr=subprocess.STDOUT, text=True, env=self.environment(extra),
                                   cwd=self.tmp, preexec_fn=default_signals)

        def end():
            if process.poll() is None:
                process.kill()
            process.stdin.close()
            process.wait()
        self.addCleanup(end)
        return process, out.name

    def interrupted(self, process, output, when, target, running_state):
        """Sends SIGINT once `when` is shown; the access point was `running_state` until then."""
        self.assertTrue(wait_for_text(output, when), shown(output))
        self.assertEqual(self.state(target), running_state)
        process.send_signal(signal.SIGINT)
        self.assertEqual(process.wait(timeout=30), -signal.SIGINT, shown(output))
        self.assertEqual(self.state(target), "Disabled")

    def test_kvm(self):
        result, state = self.keyless["kvmredirection[0]"]
        self.assertEqual(result.returncode, 255, result.stdout + result.stderr)
        self.assertIn("Unable to open KVM SSH Private Key", result.stdout + result.stderr)
        self.assertEqual(state, "Disabled")

        x = xdisplay.XvfbDisplay()
        self.addCleanup(x.close)
        logs = os.path.join(self.tmp, "viewer-logs")
        os.makedirs(logs, exist_ok=True)
        viewer_environment = {"DISPLAY": x.name, "TMPDIR": logs, "XDG_CONFIG_HOME": os.path.join(self.tmp, "config")}

        # No KVM server behind sshd yet: the viewer's connection fails, and so does the start.
        process, output = self.started(*self.kvm_start(), extra=viewer_environment)
        # The start runs the viewer twice (its check run first), each a sanitised Qt start.
        box = x.find("Unable to connect to VNC host ", seconds=60)
        self.assertIsNotNone(box, shown(output))
        x.request_close(box)
        self.assertEqual(process.wait(timeout=30), 255, shown(output))
        self.assertIn("KVM startoskvm command failed", shown(output))
        self.assertEqual(self.state("kvmredirection[0]"), "Disabled")

        screen = os.path.join(self.tmp, "screen.ppm")
        write_ppm(screen)
        record = os.path.join(self.tmp, "rfb-record.jsonl")
        server = self.peers.spawn([sys.executable, RFBSERVER, "--image", screen, "--port", str(KVM_PORT),
                                   "--script", "frame,repeat:200", "--record", record], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
        self.assertIsNotNone(usbr_peers.read_line_with(server.stdout, "listening", 10))
        process, output = self.started(*self.kvm_start(), extra=viewer_environment)
        title = "Norvex KVM Viewer: "
        self.assertIsNotNone(x.find(title, seconds=60), shown(output))
        self.assertTrue(wait_until(lambda: os.path.exists(record) and "FramebufferUpdateRequest" in shown(record)),
                        "the viewer asks for no screen")
        self.interrupted(process, output, "[2/3] Initializing OS KVM", "kvmredirection[0]", "Enabled")
        self.assertTrue(wait_until(lambda: x.find(title, seconds=0.2) is None, 10), "the viewer outlives vantrel")

    def test_usb(self):
        result, state = self.keyless["usbredirection[0]"]
        self.assertEqual(result.returncode, 255, result.stdout + result.stderr)
        self.assertIn("Error: SSH Key file not found. Please ensure 'KVMSSHKey' exists.", result.stdout + result.stderr)
        self.assertEqual(state, "Disabled")

        emulator = self.peers.start_emulator(self.image_size)
        process, output = self.started(*self.usb_start())
        report = usbr_peers.read_line_with(emulator.stdout, "{", 60)
        self.assertIn('"ok": true', report or "", shown(output))
        self.assertTrue(wait_for_text(output, "Do you want to terminate[Y/N]:"))
        process.stdin.write("y\n")
        process.stdin.flush()
        self.assertEqual(process.wait(timeout=30), 0, shown(output))
        self.assertIn("USB Redirection session ended.", shown(output))
        self.assertEqual(self.state("usbredirection[0]"), "Disabled")

        # No firmware listens now: the session keeps trying until interrupted.
        process, output = self.started(*self.usb_start())
        self.interrupted(process, output, "Do you want to terminate[Y/N]:", "usbredirection[0]",
                         "Enabled but Offline")

    def test_text_redirection(self):
        def terminal(name):
            return {"VANTREL_TERMINAL_PROGRAM": os.path.join(self.tmp, name)}

        result, state = self.keyless["textredirection[0]"]
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("Text Redirection Successful", result.stdout)
        with open(os.path.join(self.tmp, "recording.args")) as f:
            args = f.read().splitlines()
        self.assertEqual((args[0], args[-1]), ("-ssh", HOST))
        self.assertEqual(state, "Disabled")

        result = self.vantrel(*readme_words("textredirection[0]"), extra=terminal("failing"))
        self.assertEqual(result.returncode, 255, result.stdout + result.stderr)
        self.assertEqual(self.state("textredirection[0]"), "Disabled")

        process, output = self.started(*readme_words("textredirection[0]"), extra=terminal("recording"))
        process.stdin.close()
        self.interrupted(process, output, "Step [3/5] Waiting for the system to boot ", "textredirection[0]",
                         "Enabled but Offline")

    def test_putty_installed_as_readme_says(self):
        words = readme_words("textredirection[0]")
        # Started where no display is: PuTTY, once found, is refused before any change.
        no_display = {"DISPLAY": "", "WAYLAND_DISPLAY": ""}
        missing = self.vantrel(*words, extra=no_display)
        self.assertEqual(missing.returncode, 255, missing.stdout + missing.stderr)
        self.assertIn("Error: PuTTY binary not found at path: %s/bin/putty" % self.root, missing.stderr)
        self.assertEqual(self.state("textredirection[0]"), "Disabled")

        self.assertEqual(readme_line("apt-get install ")[-1], "putty")
        if shutil.which("putty") is None:
            self.skipTest("Debian's putty is not installed")
        link = [word.replace("ROOT/", self.root + "/") for word in readme_line("ln -s /usr/bin/putty ")]
        subprocess.run(link, check=True)
        self.addCleanup(os.remove, os.path.join(self.root, "bin", "putty"))
        found = self.vantrel(*words, extra=no_display)
        shown = found.stdout + found.stderr
        self.assertEqual(found.returncode, 255, shown)
        self.assertIn("cannot start here: no display to show its window on", shown)
        self.assertEqual(self.state("textredirection[0]"), "Disabled")

    def test_listenevents(self):
        def words(port):
            line = readme_line("vantrel -p 8080 listenevents", VANTREL_DOC)
            return [str(port) if word == "8080" else word for word in line[1:]]

        def viewer(port):
            process = subprocess.Popen(self.command_line(*words(port)), stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                       env=self.environment(), cwd=self.tmp, preexec_fn=default_signals)
            self.addCleanup(lambda: process.poll() is None and process.kill())
            process.stdin.write("\n")
            process.stdin.flush()
            return process

        port = free_port()
        first = viewer(port)
        self.assertTrue(self.peers.wait_for_port("127.0.0.1", port, 10))
        body = event("<p:MessageID>PLAT0013</p:MessageID>").encode()
        reply = subprocess.run(self.peers.command(
            ["curl", "-s", "-i", "--max-time", "20", "-H", "Content-Type: " + SOAP, "--data-binary", "@-",
             "http://127.0.0.1:%d/eventsink" % port]), input=body, capture_output=True, timeout=30).stdout
        self.assertTrue(reply.startswith(b"HTTP/1.1 200 OK\r\n"), reply)

        # Another start on the port the first one holds fails.
        busy = subprocess.run(self.command_line(*words(port)), input="\n", capture_output=True,
                              text=True, env=self.environment(), timeout=30)
        self.assertEqual(busy.returncode, 255, busy.stdout + busy.stderr)
        self.assertIn("Port %d is already in use. Please use an unused port." % port, busy.stdout + busy.stderr)

        first.send_signal(signal.SIGINT)
        out, _ = first.communicate(timeout=30)
        self.assertIn("The LAN has been connected.", out)
        self.assertEqual(first.returncode, -signal.SIGINT, out)

        # The port is free again at once: Q ends the next viewer.
        again = viewer(port)
        self.assertTrue(self.peers.wait_for_port("127.0.0.1", port, 10))
        out, _ = again.communicate("Q\n", timeout=30)
        self.assertEqual(again.returncode, 0, out)


@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
class InstalledImageServing(unittest.TestCase):
    """`startvmr IMAGE true` (docs/redirection.md) on an installation just as `cmake --install`
    lays it out into an empty prefix: its config/ holds the file server's
    configuration, which serves on any free port, and an install over it keeps
    the port the user set there."""

    @staticmethod
    def started(peers, root, *words):
        line = subprocess.run([STAGED_COMMAND, root, *words], capture_output=True, text=True, check=True).stdout
        env = {k: v for k, v in os.environ.items() if k not in ("VANTREL_REGISTRY_FILE", "VANTREL_DEBUG_OUTPUT")}
        env["HOME"] = peers.tmp
        return usbr_peers.DrainedProcess(peers.spawn(
            peers.command(["bash", "-c", line.strip()]), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, text=True, env=env, cwd=peers.tmp))

    def startvmr(self, peers, root, simulator, image):
        """The URL that startvmr on the installation at `root` serves,
        and what a GET of it gave while it served; the end of its input ends it."""
        serving = self.started(peers, root, *login_options(simulator), "-t", "usbredirection[0]", "startvmr", image,
                               "true")
        said = serving.line_with("Serving http://", 30)
        if said is None:
            serving.kill()
        fetched = peers.run(["curl", "-sf", said.split()[1]]).stdout if said else b""
        out, err = serving.communicate(timeout=30)
        self.started(peers, root, *login_options(simulator), "-t", "usbredirection[0]", "disable").communicate(
            timeout=30)
        self.assertIsNotNone(said, out + err)
        self.assertEqual(serving.returncode, 0, out + err)
        return said.split()[1], fetched

    def test_startvmr_serves_from_a_fresh_installation_and_a_reinstall_keeps_the_port_set(self):
        peers = usbr_peers.UsbrPeers()
        self.addCleanup(peers.close)
        root = os.path.join(peers.tmp, "root")
        install(root)
        config = os.path.join(root, "config", "tessilyConfig.json")
        with open(config) as f:
            self.assertEqual(json.load(f), {"http_port": 0})
        simulator = peers.start_simulator()
        image = os.path.join(peers.tmp, "disk.img")
        data = os.urandom(70000)
        with open(image, "wb") as f:
            f.write(data)

        # Any free port: the URL names the one the server was given, and the image is served there.
        url, fetched = self.startvmr(peers, root, simulator, image)
        self.assertRegex(url, r"^http://127\.0\.0\.\d+:[1-9]\d*/")
        self.assertEqual(fetched, data)

        # The user's port survives a re-install, and the next start serves on it.
        with open(config, "w") as f:
            f.write('{"http_port": 8765}\n')
        install(root)
        with open(config) as f:
            self.assertEqual(f.read(), '{"http_port": 8765}\n')
        url, fetched = self.startvmr(peers, root, simulator, image)
        self.assertRegex(url, r"^http://127\.0\.0\.\d+:8765/")
        self.assertEqual(fetched, data)


class InstalledBrindo(unittest.TestCase):
    """`BrindoSetup CONNECTION_TEXT` on an installation as README's install
    lays it out, which has no Brindo, then with the viewer docs/brindosetup.md
    has the user supply named in the configuration as it shows."""

    def test_brindo_is_the_users_to_supply(self):
        root = installation(self)
        install(root)
        launcher = os.path.join(root, "bin", "BrindoSetup")
        refusal = "ShellExecuteEx Failed! (2): ROOT/bin/Brindo could not be started: No such file or directory"
        self.assertTrue(refusal in doc_text(BRINDOSETUP_DOC), "docs/brindosetup.md lacks: " + refusal)
        missing = subprocess.run([launcher, "vnc://10.0.0.5"], capture_output=True, text=True, timeout=30)
        self.assertEqual(missing.returncode, 4, missing.stdout + missing.stderr)
        self.assertIn(refusal.replace("ROOT", root), missing.stdout)

        viewer = os.path.join(root, "brindo-standin")
        with open(viewer, "w") as f:
            f.write('#!/bin/sh\n[ $# -eq 0 ] && tr -d "\\000" < "/dev/shm$VANTREL_HANDOVER_BLOCK" > "$0.text"\n')
        os.chmod(viewer, 0o755)
        with open(BRINDOSETUP_DOC) as f:
            setting = next(line.strip() for line in f if line.strip().startswith('{"brindo": '))
        with open(os.path.join(root, "config", "outsideViewers.json"), "w") as f:
            f.write(setting.replace("/usr/local/bin/brindo", viewer))
        started = subprocess.run([launcher, "vnc://10.0.0.5"], capture_output=True, text=True, timeout=30)
        self.assertEqual(started.returncode, 0, started.stdout + started.stderr)
        with open(viewer + ".text") as f:
            self.assertEqual(f.read(), "vnc://10.0.0.5")


def installation(test):
    """A new folder for an installation, removed after `test`."""
    root = os.path.realpath(tempfile.mkdtemp(prefix="install-", dir=os.path.dirname(STAGE) or None))
    test.addCleanup(shutil.rmtree, root, True)
    return root


class InstalledProgramsStripped(unittest.TestCase):
    def test_the_installed_programs_carry_no_debug_information(self):
        # Most of a build's size: README's install leaves it in the build.
        root = installation(self)
        install(root)
        for program in ("vantrel", "vantrel-display-probe", "Lumikon", "BrindoSetup", "tvnviewer"):
            sections = subprocess.run(["readelf", "-S", "-W", os.path.join(root, "bin", program)],
                                      capture_output=True, text=True, check=True).stdout
            self.assertIn(".text", sections, program)
            self.assertNotIn(".debug_", sections, program)


class InstalledFileServerConfig(unittest.TestCase):
    """The registry file and the file server's configuration are written
    readable by every user who may run the installed programs, as the rest of
    the installation is, whatever the umask of the user who installs it."""

    def test_the_configuration_is_readable_as_the_programs_are(self):
        root = installation(self)
        umask = os.umask(0o077)
        try:
            install(root)
        finally:
            os.umask(umask)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(root, "bin", "vantrel")).st_mode), 0o755)
        for written in ("registry.reg", os.path.join("config", "tessilyConfig.json")):
            self.assertEqual(stat.S_IMODE(os.stat(os.path.join(root, written)).st_mode), 0o644, written)


if __name__ == "__main__":
    unittest.main()
