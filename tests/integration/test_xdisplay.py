"""The viewer tests' window search (xdisplay) finds only windows on the screen:
a program's window that is made but not yet shown may still carry a name it
only borrows (Qt names a new window after the program until its own title
follows), and a window hidden again is gone for the user. A search with no
time to wait still looks once."""
import ctypes
import unittest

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


if __name__ == "__main__":
    unittest.main()
