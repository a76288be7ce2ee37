"""Runs one part of a test class: `run_part.py module.Class K/N` runs every N-th of the class's tests (sorted by
name) from the K-th, K from 0, as `python3 -m unittest -v module.Class` runs them all; the N parts together run
each test once. The tests are those unittest itself finds in the class, inherited and generated ones too."""
import sys
import unittest


def tests_of(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from tests_of(test)
        else:
            yield test


def main(target, part):
    index, _, count = part.partition("/")
    found = sorted(tests_of(unittest.defaultTestLoader.loadTestsFromName(target)), key=lambda test: test.id())
    result = unittest.TextTestRunner(verbosity=2).run(unittest.TestSuite(found[int(index)::int(count)]))
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
