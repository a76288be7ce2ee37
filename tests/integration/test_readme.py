"""The README and the reference in docs/ say what the programs do: the command
words that vantrel accepts but whose help does not list them (the help still
leaves each out, the program shows that it knows it, and docs/vantrel.md holds
its form), the JSON example, and what each install script brings for text
redirection and what PuTTY's exit status tells."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import xdisplay

from dashsim_run import SOURCE
from test_relay_certs import closed_port
from vantrel_run import VANTREL, run

# Any host will do: these command lines print their text before connecting.
LOGIN = ["-h", "127.0.0.1", "-p", "1", "-S", "http", "-u", "nobody", "-P", "unused"]

# help: the help command line that leaves the word out; known: a command
# line whose output names the word (None when nothing shows it short of
# running it); readme: the form docs/vantrel.md must give.
ROWS = [
    {"help": ["help", "indication"], "word": "staticsubscribe", "known": ["indication", "staticsubscribe"],
     "readme": "indication staticsubscribe URL MODE EXPIRY FILTER"},
    {"help": ["help", "indication"], "word": "dynamicsubscribe", "known": ["indication", "dynamicsubscribe"],
     "readme": "indication dynamicsubscribe URL MODE EXPIRY LANGUAGE QUERY [RESOURCE_URI]"},
    {"help": ["help", "indication"], "word": "collectionsubscribe", "known": None,
     "readme": "indication collectionsubscribe URL MODE EXPIRY COLLECTION"},
    {"help": ["help", "indication"], "word": "createcollectionfilter",
     "known": ["indication", "createcollectionfilter"], "readme": "indication createcollectionfilter NAME FILTERS"},
    {"help": ["help", "textredirection"], "word": "starttcr", "known": ["textredirection", "help"],
     "readme": "`vantrel textredirection help` (show, activate, disable, start, starttcr)"},
    {"help": ["help", "usbredirection"], "word": "startusbr", "known": ["usbredirection", "help"],
     "readme": "`vantrel usbredirection help` (show, activate, disable, startvmr, startusbr, startbiosusbr)"},
    {"help": ["help", "powerscheduler"], "word": "add", "known": ["powerscheduler"],
     "readme": "powerscheduler add TIME OPERATION NAME"},
    {"help": ["help", "powerscheduler"], "word": "update", "known": ["powerscheduler"],
     "readme": "powerscheduler update NAME TIME OPERATION"},
    {"help": ["help", "powerscheduler"], "word": "delete", "known": ["powerscheduler"],
     "readme": "powerscheduler delete NAME"},
    {"help": ["help", "powerscheduler"], "word": "clear", "known": ["powerscheduler"],
     "readme": "powerscheduler clear"},
]


def listed(text, word):
    return re.search(r"(^|\s)%s(\s|$)" % re.escape(word), text) is not None


@unittest.skipUnless(os.path.exists(VANTREL), "no staged vantrel")
class ReadmeNamesWhatTheHelpLeavesOut(unittest.TestCase):
    def test_every_word_left_out_of_the_help_has_its_form_in_the_readme(self):
        readme = doc_text(os.path.join("docs", "vantrel.md"))
        for row in ROWS:
            with self.subTest(word=row["word"], help=" ".join(row["help"])):
                self.assertFalse(listed(run(*row["help"]).stdout, row["word"]))
                if row["known"]:
                    shown = run(*LOGIN, *row["known"])
                    self.assertTrue(listed(shown.stdout + shown.stderr, row["word"]), shown.stdout + shown.stderr)
                self.assertTrue(row["readme"] in readme, "docs/vantrel.md lacks: " + row["readme"])


class ReadmeJsonExampleNamesWhereItGoes(unittest.TestCase):
    def test_the_jdo_example_names_its_port_and_scheme(self):
        # Without them the request goes to https on port 664: a reader who
        # fills in only the host of a system on another port or scheme waits
        # out the wake-up retries for nothing.
        with open(os.path.join(SOURCE, "README.md")) as f:
            line = next(l for l in f if "| vantrel -jdo" in l)
        request = json.loads(line.split("'")[1])
        self.assertIn("p", request)
        self.assertIn("S", request)


def doc_text(name):
    """The file `name` of the source tree with its line ends, comment marks and
    indentation made single blanks."""
    with open(os.path.join(SOURCE, name)) as f:
        return " ".join(f.read().replace("#", " ").split())


REDIRECTION = os.path.join("docs", "redirection.md")


class ReadmeSaysWhatEachScriptInstalls(unittest.TestCase):
    def test_puttys_packages_are_where_the_readme_says(self):
        readme = doc_text(REDIRECTION)
        rows = [
            {"options": [], "readme": "the demo's scripts/install-deps does not install it", "installs": False},
            {"options": ["--tests"], "readme": "scripts/install-deps --tests installs it (putty, and putty-tools)",
             "installs": True},
        ]
        for row in rows:
            with self.subTest(options=row["options"]):
                listed = subprocess.run([os.path.join(SOURCE, "scripts", "install-deps"), "--list", *row["options"]],
                                        capture_output=True, text=True, check=True).stdout.split()
                self.assertTrue(row["readme"] in readme, REDIRECTION + " lacks: " + row["readme"])
                self.assertEqual("putty" in listed, row["installs"], listed)
                self.assertEqual("putty-tools" in listed, row["installs"], listed)


@unittest.skipUnless(shutil.which("putty") and xdisplay.AVAILABLE, "needs Debian's putty and Xvfb")
class ReadmeSaysWhatPuttysExitStatusTells(unittest.TestCase):
    def test_a_failed_connection_whose_error_box_is_closed_exits_0_as_the_readme_says(self):
        readme = doc_text(REDIRECTION)
        for said in ("The outcome a text redirection start shows is the terminal program's exit status",
                     "Debian's PuTTY exits 0 when the user closes its error box after a failed connection",
                     "says \"Text Redirection Successful\" although no session opened"):
            self.assertTrue(said in readme, REDIRECTION + " lacks: " + said)

        refused = closed_port(self)
        x = xdisplay.XvfbDisplay()
        self.addCleanup(x.close)
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        putty = subprocess.Popen(["putty", "-ssh", "-P", str(refused), "-l", "nobody", "127.0.0.1"],
                                 env=dict(os.environ, DISPLAY=x.name, HOME=home.name),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: putty.poll() is None and putty.kill())
        box = x.find("PuTTY Fatal Error", seconds=30, exact=True)
        self.assertIsNotNone(box, "PuTTY showed no error box")
        x.request_close(box)
        self.assertEqual(putty.wait(timeout=30), 0)


if __name__ == "__main__":
    unittest.main()
