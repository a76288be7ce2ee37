"""The peers of a USB redirection session for the tests and the benchmark,
and of a KVM session for its end-to-end test: everything runs in a private network and mount namespace (root only), so the
redirection port 2022 is ours on its loopback and the session's fixed SSH
user "kvm" exists (a passwd entry bound over /etc/passwd there only). In it
the managed system is 127.0.0.2: Debian's sshd on its port 2022 with our
ed25519 keys and the DASH simulator; the USB firmware emulator
(tools/usbemu) listens on 127.0.0.1:2022, where sshd's direct-tcpip channel
to the redirection port arrives; and vantrel from an installation
tree of its own (bin/ with a hard link of the staged binary, certs/KVMSSHKey,
config/tessilyConfig.json), with HOME holding the host key as known. A KVM
session's viewer takes SSH's own port 22 of the managed system
(`ssh_addresses`), which only the namespace makes ours."""
import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from dashsim_run import DASHSIM, DESKTOP, PASSWORD, USER
from vantrel_run import STAGE, VANTREL, default_signals

SOURCE = os.environ.get("VANTREL_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
USBEMU = os.path.join(SOURCE, "tools", "usbemu", "usbemu.py")
# The managed system's address inside the namespace.
HOST = "127.0.0.2"


def login_options(port):
    return ["-h", HOST, "-p", str(port), "-S", "http", "-u", USER, "-P", PASSWORD]


def login_json(port):
    return {"h": HOST, "p": str(port), "S": "http", "u": USER, "P": PASSWORD}


def available():
    return (os.geteuid() == 0 and os.path.exists("/usr/sbin/sshd") and shutil.which("ssh-keygen") is not None
            and shutil.which("unshare") is not None and shutil.which("nsenter") is not None)


def json_documents(test, text):
    """The JSON documents of `text`, one after another (a stream, as vantrel
    writes them); the test fails unless all of it is JSON."""
    decoder, at, documents = json.JSONDecoder(), 0, []
    while True:
        while at < len(text) and text[at].isspace():
            at += 1
        if at == len(text):
            return documents
        try:
            document, at = decoder.raw_decode(text, at)
        except ValueError:
            test.fail("not JSON at %d of standard output: %r" % (at, text[at:at + 200]))
        documents.append(document)


def read_line_with(stream, prefix, seconds):
    """The first line of `stream` that starts with `prefix`; None at its end or
    when `seconds` pass first (a peer that stays silent must fail the test, not
    stall it). The lines before it are consumed."""
    found = queue.Queue()

    def scan():
        try:
            for line in stream:
                if line.startswith(prefix):
                    found.put(line)
                    return
        except (OSError, ValueError):
            pass  # closed by the test's clean-up
        found.put(None)

    threading.Thread(target=scan, daemon=True).start()
    try:
        return found.get(timeout=seconds)
    except queue.Empty:
        return None


class DrainedProcess:
    """A process whose standard output and error are read as they come, so that
    a chatty run never stalls on a full pipe while the test waits for something
    else (with -v 3 vantrel writes every request and answer, far more than a
    pipe holds, before its USB session even routes through the relay). Offers
    what the tests use of subprocess.Popen, with text output."""

    def __init__(self, process):
        self.process = process
        self.stdin = process.stdin
        self._changed = threading.Condition()
        self._lines = {"out": [], "err": []}
        self._ended = set()
        # The readers own the streams (the clean-up must not close one under
        # a reader); each closes its own at the end.
        streams = ((process.stdout, "out"), (process.stderr, "err"))
        process.stdout = process.stderr = None
        self._readers = [threading.Thread(target=self._read, args=(stream, name), daemon=True)
                         for stream, name in streams]
        for reader in self._readers:
            reader.start()

    def _read(self, stream, name):
        with stream:
            for line in stream:
                with self._changed:
                    self._lines[name].append(line)
                    self._changed.notify_all()
        with self._changed:
            self._ended.add(name)
            self._changed.notify_all()

    @property
    def pid(self):
        return self.process.pid

    @property
    def returncode(self):
        return self.process.returncode

    def poll(self):
        return self.process.poll()

    def wait(self, timeout=None):
        return self.process.wait(timeout=timeout)

    def kill(self):
        self.process.kill()

    def send_signal(self, sig):
        self.process.send_signal(sig)

    def line_with(self, prefix, seconds, stream="out"):
        """The first line of standard output (`stream` "err": error) that
        starts with `prefix`, or None when that stream ends or `seconds` pass first."""
        def first():
            return next((line for line in self._lines[stream] if line.startswith(prefix)), None)
        with self._changed:
            self._changed.wait_for(lambda: first() is not None or stream in self._ended, seconds)
            return first()

    def communicate(self, input=None, timeout=None):
        """Writes `input` and ends standard input, waits for the process (raising
        subprocess.TimeoutExpired as Popen does) and returns its output and error
        text. A child that keeps the pipes open after the process has ended
        (the viewer) does not hold this up for long."""
        try:
            if input:
                self.stdin.write(input)
            self.stdin.close()
        except (BrokenPipeError, ValueError):
            pass
        self.process.wait(timeout=timeout)
        for reader in self._readers:
            reader.join(timeout=5)
        with self._changed:
            return "".join(self._lines["out"]), "".join(self._lines["err"])


class UsbrPeers:
    def __init__(self, ssh_addresses=((HOST, 2022),), binary=VANTREL):
        """`binary`: the vantrel the installation holds."""
        self.ssh_addresses = tuple(ssh_addresses)
        self.binary = binary
        self.tmp = tempfile.mkdtemp(prefix="usbr-", dir=os.path.dirname(STAGE) or None)
        d = self.tmp
        with open("/etc/passwd") as f:
            passwd = f.read()
        with open(os.path.join(d, "passwd"), "w") as f:
            f.write(passwd + "kvm:x:0:0:USB redirection:%s:/bin/sh\n" % d)
        os.makedirs("/run/sshd", exist_ok=True)
        self.holder = subprocess.Popen(
            ["unshare", "-m", "-n", "--propagation", "private", "sh", "-c",
             "mount --bind %s/passwd /etc/passwd && ip link set lo up && echo ready && exec sleep 100000" % d],
            stdout=subprocess.PIPE, text=True)
        if self.holder.stdout.readline().strip() != "ready":
            self.close()
            raise RuntimeError("no namespace")
        self.processes = []
        self._keys_and_install()
        self._start_sshd()

    def command(self, args):
        return ["nsenter", "-t", str(self.holder.pid), "-m", "-n", *args]

    def _keys_and_install(self):
        d = self.tmp
        for name in ("host", "user"):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", os.path.join(d, name)], check=True)
        shutil.copy(os.path.join(d, "user.pub"), os.path.join(d, "authorized_keys"))
        os.makedirs(os.path.join(d, ".ssh"), exist_ok=True)
        with open(os.path.join(d, "host.pub")) as f:
            host_key = " ".join(f.read().split()[:2])
        with open(os.path.join(d, ".ssh", "known_hosts"), "w") as f:
            for address, port in self.ssh_addresses:
                # Port 22 is written bare, as OpenSSH writes it.
                f.write("%s %s\n" % (address if port == 22 else "[%s]:%d" % (address, port), host_key))
        root = os.path.join(d, "install")
        for folder in ("bin", "certs", "config"):
            os.makedirs(os.path.join(root, folder))
        self.vantrel = os.path.join(root, "bin", "vantrel")
        # The display check's probe is installed beside vantrel.
        probe = os.path.join(os.path.dirname(self.binary), "vantrel-display-probe")
        for source, target in ((self.binary, self.vantrel), (probe, os.path.join(root, "bin", os.path.basename(probe)))):
            if source == probe and not os.path.exists(probe):
                continue
            try:
                os.link(source, target)
            except OSError:
                shutil.copy2(source, target)
        shutil.copy(os.path.join(d, "user"), os.path.join(root, "certs", "KVMSSHKey"))
        with open(os.path.join(root, "config", "tessilyConfig.json"), "w") as f:
            json.dump({"http_port": 0}, f)
        self.registry = os.path.join(d, "registry.reg")
        with open(self.registry, "w") as f:
            f.write("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvex\\Vantrel 9.0]\n"
                    "\"InstallationPath\"=\"%s/\"\n" % root)

    def _start_sshd(self):
        d = self.tmp
        with open(os.path.join(d, "sshd_config"), "w") as f:
            f.write("".join("ListenAddress %s:%d\n" % address for address in self.ssh_addresses))
            f.write("HostKey %s/host\nPidFile %s/sshd.pid\n"
                    "AuthorizedKeysFile %s/authorized_keys\nStrictModes no\nUsePAM no\n"
                    "PermitRootLogin prohibit-password\nPasswordAuthentication no\nAllowTcpForwarding yes\n"
                    % (d, d, d))
        self.sshd_log = open(os.path.join(d, "sshd.log"), "w")
        self.spawn(["/usr/sbin/sshd", "-D", "-e", "-f", os.path.join(d, "sshd_config")], stdout=self.sshd_log,
                   stderr=subprocess.STDOUT)
        for address, port in self.ssh_addresses:
            if not self.wait_for_port(address, port, 10):
                raise RuntimeError("sshd did not start")

    def wait_for_port(self, address, port, seconds):
        """Whether something in the namespace accepts on address:port before `seconds` pass."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            probe = subprocess.run(self.command(["bash", "-c", "exec 3<>/dev/tcp/%s/%d" % (address, port)]),
                                   capture_output=True)
            if probe.returncode == 0:
                return True
            time.sleep(0.05)
        return False

    def spawn(self, args, **kwargs):
        process = subprocess.Popen(self.command(args), **kwargs)
        self.processes.append(process)
        return process

    def start_simulator(self, fixture=DESKTOP, extra=()):
        process = self.spawn([sys.executable, DASHSIM, "--fixture", fixture, "--host", HOST, "--port", "0", "--user", USER,
                              "--password", PASSWORD, *extra], stdout=subprocess.PIPE, text=True)
        line = read_line_with(process.stdout, "listening on ", 30)
        if line is None:
            raise RuntimeError("the simulator did not start")
        return int(line.split()[2])

    def start_emulator(self, image_size, rounds=1):
        process = self.spawn([sys.executable, USBEMU, "--image-size", str(image_size), "--rounds", str(rounds)],
                             stdout=subprocess.PIPE, text=True)
        if read_line_with(process.stdout, "listening on ", 10) is None:
            raise RuntimeError("the emulator did not start")
        return process

    def start_relay(self, server, client_ca, port=8443, proxy_port=8888, name="relay", proxy_rules=""):
        """The cloud relay server in the namespace: stunnel showing `server`
        (certificate, key) and requiring a client certificate from `client_ca`,
        in front of tinyproxy (with `proxy_rules`, lines of its configuration;
        its files are named after `name`). Its port and the path of tinyproxy's log."""
        d = self.tmp
        proxy_log = os.path.join(d, name + "-tinyproxy.log")
        with open(os.path.join(d, name + "-tinyproxy.conf"), "w") as f:
            f.write("Port %d\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 30\nLogLevel Info\nLogFile \"%s\"\n%s"
                    % (proxy_port, proxy_log, proxy_rules))
        with open(os.path.join(d, name + "-stunnel.conf"), "w") as f:
            f.write("foreground = yes\npid =\ndebug = info\noutput = %s/%s-stunnel.log\n[relay]\n"
                    "accept = 127.0.0.1:%d\nconnect = 127.0.0.1:%d\ncert = %s\nkey = %s\nCAfile = %s\n"
                    "verifyChain = yes\nrequireCert = yes\n"
                    % (d, name, port, proxy_port, server[0], server[1], client_ca))
        self.spawn(["tinyproxy", "-d", "-c", os.path.join(d, name + "-tinyproxy.conf")], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        self.spawn(["stunnel4", os.path.join(d, name + "-stunnel.conf")], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        if not (self.wait_for_port("127.0.0.1", proxy_port, 10) and self.wait_for_port("127.0.0.1", port, 10)):
            raise RuntimeError("the relay did not start")
        return port, proxy_log

    def environment(self, extra=None):
        env = dict(os.environ, **(extra or {}))
        env.pop("VANTREL_DEBUG_OUTPUT", None)
        env["HOME"] = self.tmp
        env["VANTREL_REGISTRY_FILE"] = self.registry
        return env

    def vantrel_process(self, args, extra_environment=None):
        """vantrel started with its standard input open, as a DrainedProcess."""
        return DrainedProcess(self.spawn(["bash", "-c", 'cd "$(dirname "$0")" && exec "$0" "$@"', self.vantrel, *args],
                                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                         text=True, env=self.environment(extra_environment)))

    def run_vantrel(self, args, stdin="", timeout=60):
        return subprocess.run(self.command(["bash", "-c", 'cd "$(dirname "$0")" && exec "$0" "$@"', self.vantrel,
                                            *args]),
                              input=stdin, capture_output=True, text=True, env=self.environment(), timeout=timeout)

    def run_vantrel_holding_input(self, args, timeout=60, until=None):
        """Runs vantrel with its standard input open (not at its end) until it
        ends by itself; `until`, given the process, may act on it meanwhile
        (for example send a signal). The completed process, with text output."""
        out_path, err_path = (os.path.join(self.tmp, name) for name in ("held.out", "held.err"))
        with open(out_path, "w") as out, open(err_path, "w") as err:
            process = self.spawn(["bash", "-c", 'cd "$(dirname "$0")" && exec "$0" "$@"', self.vantrel, *args],
                                 stdin=subprocess.PIPE, stdout=out, stderr=err, env=self.environment(),
                                 preexec_fn=default_signals)
            try:
                if until is not None:
                    until(process, out_path)
                process.wait(timeout=timeout)
            finally:
                process.stdin.close()
        with open(out_path) as out, open(err_path) as err:
            return subprocess.CompletedProcess(args, process.returncode, out.read(), err.read())

    def run(self, args, timeout=30):
        return subprocess.run(self.command(args), capture_output=True, timeout=timeout)

    def close(self):
        for process in reversed(getattr(self, "processes", [])):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            for stream in (process.stdin, process.stdout, process.stderr):
                if stream is not None:
                    stream.close()
        if getattr(self, "sshd_log", None):
            self.sshd_log.close()
        self.holder.kill()
        self.holder.wait()
        self.holder.stdout.close()
        shutil.rmtree(self.tmp, ignore_errors=True)
