"""The real vantrel prints every help text of tests/unit/help/golden/cases.txt
for its command line, byte for byte, from the staged installation."""

import os
import subprocess
import unittest
from pathlib import Path

from shares import share

STAGE = Path(os.environ.get("VANTREL_STAGE", ""))
SOURCE = Path(os.environ.get("VANTREL_SOURCE", Path(__file__).resolve().parents[2]))
GOLDEN = SOURCE / "tests" / "unit" / "help" / "golden"


def read_cases():
    cases = []
    for number, text in enumerate((GOLDEN / "cases.txt").read_text().splitlines(), 1):
        if not text.strip() or text.strip().startswith("#"):
            continue
        out_file, err_file, command = (part.strip() for part in text.split("|", 2))
        cases.append((number, out_file, None if err_file == "-" else err_file, command.split()))
    return share(cases)


# Command lines that the option parser refuses before any help runs (an unknown
# first path word); the unit test of the dispatcher covers their text.
REFUSED_BY_PARSER = {
    "-t nosuchtarget[0] help frobnicate": "unknown target word in -t",
}


def golden(name):
    return (GOLDEN / name).read_bytes() if name else b""


def run(args, stdin=b""):
    return subprocess.run([str(STAGE / "bin" / "vantrel"), *args], cwd=STAGE, input=stdin,
                          capture_output=True, timeout=30)


@unittest.skipUnless((STAGE / "bin" / "vantrel").exists(), "no staged vantrel")
class HelpTexts(unittest.TestCase):
    SHARES = 6  # one program start per command line, the longest table of the suite

    def test_command_lines_print_their_golden_text(self):
        for number, out_file, err_file, argv in read_cases():
            if "@call" in argv or "@shell" in argv:
                continue
            fails = "@fails" in argv
            argv = [word for word in argv if word != "@fails"]
            with self.subTest(line=number, argv=" ".join(argv)):
                if " ".join(argv) in REFUSED_BY_PARSER:
                    self.skipTest(REFUSED_BY_PARSER[" ".join(argv)])
                result = run(argv)
                # A command's output stands between two line ends; the bare
                # program prints the usage text alone.
                expected = golden(out_file) if not argv else b"\n" + golden(out_file) + b"\n"
                self.assertEqual(result.stdout, expected)
                self.assertEqual(result.stderr, golden(err_file))
                self.assertEqual(result.returncode, 255 if fails else 0)

    def test_shell_help_prints_the_shell_usage_text(self):
        for number, out_file, _, argv in read_cases():
            if "@shell" not in argv:
                continue
            words = [word for word in argv if word not in ("@shell", "@fails")]
            with self.subTest(line=number, argv=" ".join(words)):
                result = run(["shell"], stdin=(" ".join(words) + "\n").encode())
                self.assertIn(b"vantrel>" + golden(out_file) + b"\n", result.stdout)


if __name__ == "__main__":
    unittest.main()
