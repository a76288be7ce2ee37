#!/usr/bin/env python3
"""Times a JSON batch against simulated systems that answer after 200 ms, next to a single entry: the workers
run at once, so the batch should take well under twice the single entry.

Usage: bench/batch_concurrency.py BUILD_DIR [CASE]   (for example build; CASE as below, checkconnection by default)

Cases: `checkconnection` (20 entries of checkconnection against 20 systems) and `enumerate-all` (100 entries of
"enumerate all" against 100 systems)."""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "integration"))
from dashsim_run import login_json, simulator  # noqa: E402

CASES = {
    "checkconnection": (["checkconnection"], 20),
    "enumerate-all": (["enumerate", "all"], 100),
}


def timed_batch(stage, commands, entries):
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
        json.dump({"Commands": commands, "batch": entries}, f)
    env = dict(os.environ, VANTREL_REGISTRY_FILE=os.path.join(stage, "registry.reg"))
    start = time.monotonic()
    subprocess.run([os.path.join(stage, "bin", "vantrel"), "-ji", f.name], env=env, cwd=os.path.join(stage, "bin"),
                   check=True, capture_output=True)
    os.unlink(f.name)
    return time.monotonic() - start


def main():
    stage = os.path.abspath(os.path.join(sys.argv[1] if len(sys.argv) > 1 else "build", "stage"))
    commands, count = CASES[sys.argv[2] if len(sys.argv) > 2 else "checkconnection"]
    with simulator("--systems", str(count), "--delay-ms", "200") as first:
        single = timed_batch(stage, commands, [login_json(first)])
        batch = timed_batch(stage, commands, [login_json(first + i) for i in range(count)])
    print("%s, one entry:   %.2f s" % (" ".join(commands), single))
    print("%s, %d entries:  %.2f s (%.2fx one entry)" % (" ".join(commands), count, batch, batch / single))


if __name__ == "__main__":
    main()
