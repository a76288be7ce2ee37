"""Set-up and first use: what the demo installs, the staged programs' library
search path, running the staged program by hand, the build's C sources, and
the KVM viewer that an installation's vantrel starts."""
import glob
import json
import os
import shlex
import shutil
import subprocess
import tempfile
import unittest

from dashsim_run import login_options, simulator
from vantrel_run import STAGE, run

SOURCE = os.environ.get("VANTREL_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPTS = os.path.join(SOURCE, "scripts")
SERVICE_FOLDERS = ("/lib/systemd/system/", "/usr/lib/systemd/system/", "/etc/init.d/")
KVM_VIEWER_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvex\\KVM Viewer"
# Writes its arguments, one a line, beside itself.
# Passes the check run a start asks first (-check) and records the real start.
RECORDING_VIEWER = """#!/bin/sh
[ "$1" = -check ] && exit 0
printf '%s\\n' "$@" > "$0.record"
"""


def package_list(*options):
    result = subprocess.run([os.path.join(SCRIPTS, "install-deps"), "--list", *options],
                            capture_output=True, text=True, check=True)
    return result.stdout.split()


def registry_value(path, key, name="InstallationPath"):
    """The text of value `name` under `key` in a registry file, or None."""
    section = None
    with open(path) as f:
        for line in f.read().splitlines():
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1]
            elif section == key and line.startswith('"%s"="' % name) and line.endswith('"'):
                return line[len(name) + 4:-1].replace("\\\\", "\\")
    return None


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


# Stands in for a program on the PATH: records its arguments, then runs `body`.
def fake_program(folder, name, body):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("#!/bin/bash\necho \"$*\" >> %s/%s.calls\n%s\n" % (folder, name, body))
    os.chmod(path, 0o755)


class PackageCheck(unittest.TestCase):
    """install-deps installs what is missing and nothing else, whatever the
    package database's tools write."""

    def run_install_deps(self, fakes):
        if subprocess.run(["bash", os.path.join(SCRIPTS, "install-deps"), "--list", "--tests"],
                          capture_output=True).returncode != 0:
            self.skipTest("install-deps --list fails")
        with tempfile.TemporaryDirectory() as folder:
            # Records what it was asked; installs nothing.
            fake_program(folder, "apt-get", '[ "$1" = update ] || exit 100')
            for name, body in fakes.items():
                fake_program(folder, name, body)
            environment = dict(os.environ, PATH=folder + ":" + os.environ["PATH"])
            result = subprocess.run(["bash", os.path.join(SCRIPTS, "install-deps"), "--tests"],
                                    capture_output=True, text=True, env=environment, timeout=120)
            calls = os.path.join(folder, "apt-get.calls")
            apt = open(calls).read().splitlines() if os.path.exists(calls) else []
        return result, apt

    def require_everything_installed(self):
        result, apt = self.run_install_deps({})
        if apt or result.returncode != 0:
            self.skipTest("not every package of install-deps --tests is installed here")

    def test_a_long_package_description_is_not_a_missing_package(self):
        self.require_everything_installed()
        # Says the package is installed, then much more: a reader that stops at
        # the status line makes this writer die of SIGPIPE.
        long_dpkg = "echo 'Status: install ok installed'; sleep 0.05; head -c 1000000 /dev/zero | tr '\\0' x; echo"
        result, apt = self.run_install_deps({"dpkg": long_dpkg})
        self.assertEqual((apt, result.returncode), ([], 0), result.stdout + result.stderr)

    def test_a_missing_package_is_installed(self):
        self.require_everything_installed()
        # tmux missing, everything else as the real database says.
        query = 'for a; do [ "$a" = tmux ] && { echo not-installed; exit 0; }; done; exec /usr/bin/dpkg-query "$@"'
        result, apt = self.run_install_deps({"dpkg-query": query})
        self.assertNotEqual(result.returncode, 0)
        if os.geteuid() == 0:
            self.assertEqual(len(apt), 2, apt)
            self.assertIn("update", apt[0])
            self.assertEqual(apt[1].split()[-1:], ["tmux"], apt)
            self.assertNotIn("apache2", apt[1])
        else:
            self.assertIn("missing packages: tmux", result.stderr)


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


class CSources(unittest.TestCase):
    """The build's C sources (a test fixture) compile as the build compiles
    them without a warning: options of the tree's that only C++ knows must not
    reach them, or every build prints GCC's complaint about each one."""

    def test_each_compiles_without_a_warning(self):
        with open(os.path.join(os.path.dirname(STAGE), "compile_commands.json")) as f:
            sources = [entry for entry in json.load(f) if entry["file"].endswith(".c")]
        self.assertNotEqual(sources, [], "no C source in the build")
        with tempfile.TemporaryDirectory() as tmp:
            for entry in sources:
                with self.subTest(source=entry["file"]):
                    # The build's own command, writing its object elsewhere.
                    command = shlex.split(entry["command"])
                    command[command.index("-o") + 1] = os.path.join(tmp, "object.o")
                    result = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)
                    self.assertEqual((result.returncode, result.stderr), (0, ""))


class InstalledKvmViewer(unittest.TestCase):
    """An installation laid out by `cmake --install`, as the demo makes one,
    and the build's stage: each names the viewer beside its vantrel in its
    registry file, and a KVM start runs that viewer."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="installed-", dir=os.path.dirname(STAGE))
        cls.root = os.path.join(cls.tmp, "root")
        cls.registry = os.path.join(cls.tmp, "registry.reg")
        env = {k: v for k, v in os.environ.items() if k != "DESTDIR"}
        env["VANTREL_REGISTRY_FILE"] = cls.registry
        # Stripped: the sanitizer build's debug information is most of its size.
        subprocess.run(["cmake", "--install", os.path.dirname(STAGE), "--prefix", cls.root, "--strip"],
                       env=env, capture_output=True, check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_the_registry_file_names_the_viewer_beside_vantrel(self):
        for root, registry in ((STAGE, os.path.join(STAGE, "registry.reg")), (self.root, self.registry)):
            with self.subTest(root=root):
                folder = registry_value(registry, KVM_VIEWER_KEY)
                self.assertIsNotNone(folder, "no KVM viewer in " + registry)
                viewer = os.path.join(folder, "bin", "Lumikon")
                self.assertTrue(os.path.samefile(viewer, os.path.join(root, "bin", "Lumikon")))

    def test_startoskvm_runs_the_viewer_installed_beside_vantrel(self):
        key = os.path.join(self.root, "certs", "KVMSSHKey")
        with open(key, "w") as f:
            f.write("stand-in key\n")
        # The installed viewer's place, taken by one that records how it was started.
        viewer = os.path.join(self.root, "bin", "Lumikon")
        with open(viewer, "w") as f:
            f.write(RECORDING_VIEWER)
        os.chmod(viewer, 0o755)
        vantrel = os.path.join(self.root, "bin", "vantrel")
        # What the viewer needs here, checked before the start: a known-hosts
        # file of the installation's (the recording viewer passes its own check run).
        os.makedirs(os.path.join(self.root, "config"), exist_ok=True)
        with open(os.path.join(self.root, "config", "known_hosts"), "w") as f:
            f.write("127.0.0.1 ssh-ed25519 AAAAC3NzaC1lZDI1NTE5\n")
        env = {"VANTREL_REGISTRY_FILE": self.registry, "QT_QPA_PLATFORM": "offscreen"}
        with simulator("--job-polls", "1") as port:
            result = run(*login_options(port), "-t", "kvmredirection[0]", "startoskvm", binary=vantrel, env=env)
            run(*login_options(port), "-t", "kvmredirection[0]", "disable", binary=vantrel, env=env)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("KVM startoskvm command successful", result.stdout)
        with open(viewer + ".record") as f:
            self.assertEqual(f.read().splitlines(), ["-i", key, "-u", "kvm", "-h", "127.0.0.1"])


if __name__ == "__main__":
    unittest.main()
