"""Lists the ctest entries of the integration test files: one for every test class, several for a long one. A class
with more than TESTS_PER_ENTRY tests runs as parts, each with its share of the tests (run_part.py); a class that names
a count of shares (`SHARES = N` in its body) runs N times, each keeping its share of its tables (shares.py). CMake
reads this at configure time, so a class added to a file is an entry of its own at the next build. One line per
entry: module, class, part of the tests ("K/N" or "-"), share of the tables ("K/N" or "-"), and "kvm" when the file
serves the KVM server's fixed port (its entries take a lock)."""
import ast
import sys
from pathlib import Path

# A test of these files takes seconds to tens of seconds on a busy 2-core machine; this many keep an entry to a
# minute or two there.
TESTS_PER_ENTRY = 4


def test_classes(tree):
    """The module's classes that unittest runs: those derived from a TestCase and holding a test, their own or
    inherited from a class of the same module."""
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}

    def base_names(node):
        return [base.attr if isinstance(base, ast.Attribute) else getattr(base, "id", "") for base in node.bases]

    def is_case(name, seen=()):
        node = classes.get(name)
        if node is None or name in seen:
            return False
        return any(base.endswith("TestCase") or is_case(base, seen + (name,)) for base in base_names(node))

    def has_tests(name, seen=()):
        node = classes.get(name)
        if node is None or name in seen:
            return False
        own = any(isinstance(item, (ast.FunctionDef, ast.AsyncFunctionDef)) and item.name.startswith("test")
                  for item in node.body)
        return own or any(has_tests(base, seen + (name,)) for base in base_names(node))

    def count_tests(name, seen=()):
        node = classes.get(name)
        if node is None or name in seen:
            return set()
        own = {item.name for item in node.body
               if isinstance(item, (ast.FunctionDef, ast.AsyncFunctionDef)) and item.name.startswith("test")}
        return own.union(*(count_tests(base, seen + (name,)) for base in base_names(node)))

    return [(node, len(count_tests(name))) for name, node in classes.items() if is_case(name) and has_tests(name)]


def shares(node):
    for item in node.body:
        if (isinstance(item, ast.Assign) and len(item.targets) == 1 and getattr(item.targets[0], "id", "") == "SHARES"
                and isinstance(item.value, ast.Constant) and isinstance(item.value.value, int)):
            return item.value.value
    return 1


def main(paths):
    for path in sorted(map(Path, paths)):
        text = path.read_text(encoding="utf-8")
        kvm = "KVM_PORT" in text or "self.start_server(" in text
        for node, tests in test_classes(ast.parse(text, str(path))):
            count = shares(node)
            parts = 1 if count > 1 else max(1, -(-tests // TESTS_PER_ENTRY))
            for part in range(parts):
                for share in range(count):
                    print(path.stem, node.name, fraction(part, parts), fraction(share, count), "kvm" if kvm else "-")


def fraction(part, count):
    return "%d/%d" % (part, count) if count > 1 else "-"

if __name__ == "__main__":
    main(sys.argv[1:])
