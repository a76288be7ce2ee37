"""Set-up and first use: what the demo installs, the staged programs' library
search path, and running the staged program by hand."""
import glob
import os
import shutil
import subprocess
import tempfile
import unittest

from vantrel_run import STAGE

SOURCE = os.environ.get("VANTREL_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPTS = os.path.join(SOURCE, "scripts")
SERVICE_FOLDERS = ("/lib/systemd/system/", "/usr/lib/systemd/system/", "/etc/init.d/")


def package_list(*options):
    result = subprocess.run([os.path.join(SCRIPTS, "install-deps"), "--list", *options],
                            capture_output=True, text=True, check=True)
    return result.stdout.split()


def is_elf(path):
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


class Packages(unittest.TestCase):
    # On a machine with systemd an installed daemon starts at once and at every
    # boot: the demo builds and runs vantrel and the simulator, nothing more.
    def test_the_demo_installs_no_service(self):
        demo, tests = package_list(), package_list("--tests")
        self.assertIn("cmake", demo)
        self.assertIn("python3", demo)
        self.assertLess(set(demo), set(tests), "the test command installs what the demo does, and more")
        for package in demo:
            with self.subTest(package=package):
                files = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True)
                if files.returncode != 0:
                    self.skipTest(package + " is not installed here")
                services = [f for f in files.stdout.split("\n") if f.startswith(SERVICE_FOLDERS)]
                self.assertEqual(services, [])


class StagedPrograms(unittest.TestCase):
    def programs(self):
        found = [path for path in glob.glob(os.path.join(STAGE, "bin", "*")) if os.path.isfile(path) and is_elf(path)]
        self.assertIn(os.path.join(STAGE, "bin", "vantrel"), found)
        return found

    # An empty entry means the working directory: a library planted there
    # would be loaded, and every start tries it first.
    @unittest.skipUnless(shutil.which("readelf"), "readelf is not installed")
    def test_no_library_search_path_has_an_empty_entry(self):
        for program in self.programs():
            dynamic = subprocess.run(["readelf", "-d", program], capture_output=True, text=True, check=True).stdout
            for line in dynamic.splitlines():
                if "(RUNPATH)" not in line and "(RPATH)" not in line:
                    continue
                with self.subTest(program=program, entry=line):
                    path = line[line.index("[") + 1:line.rindex("]")]
                    self.assertNotIn("", path.split(":"))

    def test_the_printed_command_line_runs_the_staged_program_from_anywhere(self):
        line = subprocess.run([os.path.join(SCRIPTS, "staged-command"), STAGE, "version"],
                              capture_output=True, text=True, check=True).stdout.strip()
        self.assertIn("VANTREL_REGISTRY_FILE=", line)
        env = {k: v for k, v in os.environ.items() if k not in ("VANTREL_REGISTRY_FILE", "VANTREL_DEBUG_OUTPUT")}
        with tempfile.TemporaryDirectory() as elsewhere:
            result = subprocess.run(["bash", "-c", line], capture_output=True, text=True, env=env, cwd=elsewhere)
        self.assertEqual((result.stdout, result.returncode), ("Vantrel v9.0.0.724\n", 0), result.stderr)


if __name__ == "__main__":
    unittest.main()
