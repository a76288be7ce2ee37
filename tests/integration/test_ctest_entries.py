"""The ctest entries that ctest_entries.py lists for the integration files run every test unittest finds there, each
in exactly one entry (one of each share of a sharded class's tables): a class the listing missed would never run."""
import collections
import glob
import os
import subprocess
import sys
import unittest

from run_part import tests_of

HERE = os.path.dirname(os.path.abspath(__file__))


class CtestEntriesTest(unittest.TestCase):
    def test_every_test_runs_in_exactly_one_entry(self):
        files = sorted(glob.glob(os.path.join(HERE, "test_*.py")))
        listed = subprocess.run([sys.executable, os.path.join(HERE, "ctest_entries.py"), *files],
                                capture_output=True, text=True, check=True).stdout.splitlines()
        loader = unittest.TestLoader()
        runs = collections.Counter()
        for module, name, part, share, _ in (line.split() for line in listed):
            found = sorted(tests_of(loader.loadTestsFromName(module + "." + name)), key=lambda test: test.id())
            if part != "-":
                index, count = map(int, part.split("/"))
                found = found[index::count]
            runs.update((test.id(), share) for test in found)
        every = {test.id() for path in files
                 for test in tests_of(loader.loadTestsFromName(os.path.basename(path)[:-3]))}
        self.assertEqual(every - {test for test, _ in runs}, set(), "tests in no entry")
        self.assertEqual([entry for entry, times in runs.items() if times > 1], [], "tests in several entries")


if __name__ == "__main__":
    unittest.main()
