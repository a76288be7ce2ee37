"""A test class with a long table names a count of shares in its body (`SHARES = N`); ctest then runs it as N
entries side by side, VANTREL_SHARE=K/N in the K-th (K from 0). Each keeps every N-th row of its tables from the
K-th: the N entries together run every row once. Run alone (no VANTREL_SHARE), a class runs all its rows."""
import os


def share(rows):
    part, _, count = os.environ.get("VANTREL_SHARE", "0/1").partition("/")
    return list(rows)[int(part)::int(count)]
