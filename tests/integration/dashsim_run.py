"""Starts the DASH simulator for an integration test and stops it afterwards."""
import contextlib
import json
import os
import signal
import subprocess
import sys
import tempfile
import urllib.request

from vantrel_run import run

SOURCE = os.environ.get("VANTREL_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
DASHSIM = os.path.join(SOURCE, "tools", "dashsim", "dashsim.py")
DESKTOP = os.path.join(SOURCE, "tools", "dashsim", "fixtures", "desktop.json")
USER = "admin"
PASSWORD = "Secret123"


@contextlib.contextmanager
def simulator(*extra, fixture=DESKTOP, user=USER, password=PASSWORD):
    """Runs the simulator on a free loopback port (Digest login user/password
    unless `extra` says otherwise) and yields that port."""
    process = subprocess.Popen(
        [sys.executable, DASHSIM, "--fixture", fixture, "--port", "0", "--user", user, "--password", password, *extra],
        stdout=subprocess.PIPE, text=True)
    try:
        port = None
        for line in process.stdout:
            if line.startswith("listening on "):
                port = int(line.split()[2])
                break
        if port is None:
            raise RuntimeError("the simulator did not start")
        yield port
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            # A simulator left running holds the test's output open and
            # stalls the whole run until its time limit.
            process.kill()
            process.wait()
            raise
        finally:
            process.stdout.close()


def switch_faults(port, switches):
    """Replaces the fault switches of the simulator on `port` (none for {}); an error status raises. The
    simulator answers once the connections of earlier runs have closed, a late reply's among them, so that the
    switches apply to the next run alone."""
    request = urllib.request.Request("http://127.0.0.1:%d/dashsim/faults" % port, data=json.dumps(switches).encode(),
                                     method="POST")
    urllib.request.urlopen(request, timeout=120).close()


def login_options(port, password=PASSWORD):
    """The command-line options that reach the simulator on `port`."""
    return ["-h", "127.0.0.1", "-p", str(port), "-S", "http", "-u", USER, "-P", password]


def login_json(port, password=PASSWORD):
    """The same as JSON input keys."""
    return {"h": "127.0.0.1", "p": str(port), "S": "http", "u": USER, "P": password}


class ClassSimulatorCase:
    """Mixin for a unittest.TestCase whose tests share one simulator, started
    before the first and stopped after the last; its port in `port`."""

    @classmethod
    def setUpClass(cls):
        cls._simulator = simulator()
        cls.port = cls._simulator.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls._simulator.__exit__(None, None, None)


class SharedSimulatorCase:
    """Mixin for a unittest.TestCase whose tests share one simulator (they
    only read, or each undoes nothing another test relies on): `port`,
    `tmp`, and the command helpers `text` and `json_request`."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.context = simulator()
        cls.port = cls.context.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.context.__exit__(None, None, None)
        cls.tmp.cleanup()

    def text(self, *args):
        return run(*login_options(self.port), *args)

    def json_request(self, words, target=None):
        """Runs the words (with -t `target`) as a JSON request; the result and
        the parsed answer."""
        request = {**login_json(self.port), "Commands": list(words)}
        if target:
            request["t"] = target
        path = os.path.join(self.tmp.name, "in.json")
        with open(path, "w") as f:
            json.dump(request, f)
        result = run("-ji", path)
        return result, json.loads(result.stdout)
