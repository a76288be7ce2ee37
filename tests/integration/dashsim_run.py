"""Starts the DASH simulator for an integration test and stops it afterwards."""
import contextlib
import os
import signal
import subprocess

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
        ["python3", DASHSIM, "--fixture", fixture, "--port", "0", "--user", user, "--password", password, *extra],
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
        process.wait(timeout=10)
        process.stdout.close()


def login_options(port, password=PASSWORD):
    """The command-line options that reach the simulator on `port`."""
    return ["-h", "127.0.0.1", "-p", str(port), "-S", "http", "-u", USER, "-P", password]


def login_json(port, password=PASSWORD):
    """The same as JSON input keys."""
    return {"h": "127.0.0.1", "p": str(port), "S": "http", "u": USER, "P": password}
