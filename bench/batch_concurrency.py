#!/usr/bin/env python3
"""Times a JSON batch of 20 checkconnection entries against 20 simulated systems
that answer after 200 ms, next to a single entry: the workers run at once, so
the batch should take well under twice the single entry.

Usage: bench/batch_concurrency.py BUILD_DIR   (for example build)"""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "integration"))
from dashsim_run import login_json, simulator  # noqa: E402


def timed_batch(stage, entries):
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
        json.dump({"Commands": ["checkconnection"], "batch": entries}, f)
    env = dict(os.environ, VANTREL_REGISTRY_FILE=os.path.join(stage, "registry.reg"))
    start = time.monotonic()
    subprocess.run([os.path.join(stage, "bin", "vantrel"), "-ji", f.name], env=env, cwd=os.path.join(stage, "bin"),
                   check=True, capture_output=True)
    os.unlink(f.name)
    return time.monotonic() - start


def main():
    stage = os.path.abspath(os.path.join(sys.argv[1] if len(sys.argv) > 1 else "build", "stage"))
    with simulator("--systems", "20", "--delay-ms", "200") as first:
        single = timed_batch(stage, [login_json(first)])
        twenty = timed_batch(stage, [login_json(first + i) for i in range(20)])
    print("one entry:   %.2f s" % single)
    print("20 entries:  %.2f s (%.2fx one entry)" % (twenty, twenty / single))


if __name__ == "__main__":
    main()
