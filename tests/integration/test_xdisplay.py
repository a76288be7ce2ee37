"""The viewer tests' window search (xdisplay) finds only windows on the screen:
a program's window that is made but not yet shown may still carry a name it
only borrows (Qt names a new window after the program until its own title
follows), and a window hidden again is gone for the user. A search with no
time to wait still looks once.

Displays started in networks of their own each keep their number: a client
in yet another network, which reaches a display through its socket file in
the shared /tmp, meets the server it names (as the viewer started in the
peers' network must meet the test's screen)."""
import ctypes
import os
import shutil
import subprocess
import sys
import unittest

import private_network
import xdisplay


@unittest.skipUnless(xdisplay.AVAILABLE, "Xvfb or the X libraries are missing")
class XDisplayFindTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.screen = xdisplay.XvfbDisplay()
        x = cls.screen.x
        x.XCreateSimpleWindow.restype = xdisplay.Window
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, xdisplay.Window] + [ctypes.c_int] * 2 + \
            [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        x.XChangeProperty.argtypes = [ctypes.c_void_p, xdisplay.Window, xdisplay.Atom, xdisplay.Atom, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
        x.XMapWindow.argtypes = x.XUnmapWindow.argtypes = [ctypes.c_void_p, xdisplay.Window]

    @classmethod
    def tearDownClass(cls):
        cls.screen.close()

    def window(self, title, shown):
        """A new top window named `title` as Qt names its windows."""
        s = self.screen
        window = s.x.XCreateSimpleWindow(s.display, s.root, 10, 10, 200, 100, 0, 0, 0)
        text = title.encode()
        s.x.XChangeProperty(s.display, window, s.x.XInternAtom(s.display, b"_NET_WM_NAME", 0),
                            s.x.XInternAtom(s.display, b"UTF8_STRING", 0), 8, 0, text, len(text))
        if shown:
            s.x.XMapWindow(s.display, window)
        s.x.XSync(s.display, 0)
        return window

    def test_only_a_shown_window_answers_to_its_title(self):
        main = self.window("Lumikon", shown=True)
        # Made later, so above the shown one and the first the search meets.
        self.window("Lumikon", shown=False)
        self.assertEqual(self.screen.find("Lumikon", seconds=1, exact=True), main)
        self.assertEqual(self.screen.find("Lumik", seconds=0), main)
        self.screen.x.XUnmapWindow(self.screen.display, main)
        self.screen.x.XSync(self.screen.display, 0)
        self.assertIsNone(self.screen.find("Lumikon", seconds=0.3, exact=True))


# A display started in a network of its own, its root window marked with the
# argument; it lasts until its standard input closes.
MARKED_DISPLAY = """
import subprocess, sys, xdisplay
x = xdisplay.XvfbDisplay(64, 64)
subprocess.run(["xprop", "-display", x.name, "-root", "-f", "VANTREL_MARK", "8s", "-set", "VANTREL_MARK",
                sys.argv[1]], check=True)
print(x.name, flush=True)
sys.stdin.read()
x.close()
"""


@unittest.skipUnless(xdisplay.AVAILABLE and shutil.which("xprop"), "Xvfb, the X libraries or xprop are missing")
class DisplaysInNetworksOfTheirOwnTest(unittest.TestCase):
    def in_own_network(self, *command, **options):
        here = os.path.dirname(os.path.abspath(__file__))
        return [sys.executable, os.path.join(here, "private_network.py"), *command], dict(options, cwd=here)

    def test_each_display_is_reached_through_its_socket_file_from_another_network(self):
        names = []
        for mark in ("first", "second"):
            # One after the other: each picks its number with the other up.
            command, options = self.in_own_network(sys.executable, "-c", MARKED_DISPLAY, mark)
            holder = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, **options)
            self.addCleanup(holder.wait, 20)
            self.addCleanup(holder.stdout.close)
            self.addCleanup(holder.stdin.close)
            names.append(holder.stdout.readline().strip())
            if holder.poll() == private_network.SKIPPED:
                self.skipTest("no network of its own here")
            self.assertTrue(names[-1].startswith(":"), "the %s display did not start" % mark)
        self.assertNotEqual(names[0], names[1])
        for name, mark in zip(names, ("first", "second")):
            command, options = self.in_own_network("xprop", "-display", name, "-root", "VANTREL_MARK")
            shown = subprocess.run(command, capture_output=True, text=True, timeout=20, **options)
            self.assertIn('VANTREL_MARK(STRING) = "%s"' % mark, shown.stdout, name + shown.stderr)


if __name__ == "__main__":
    unittest.main()
