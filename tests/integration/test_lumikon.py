"""Lumikon, the KVM viewer, as a user runs it: under a virtual X display,
through Debian's sshd on a loopback port, to the RFB test server on the KVM
server's port. The window shows the server's framebuffer, keys and pointer
arrive as keysyms and button masks, a screen capture is written, and closing
ends the session with client message 18."""
import glob
import os
import subprocess
import time
import unittest

from lumikon_run import HEIGHT, USER, WIDTH, ViewerTestCase, close_enough, pattern, read_ppm, wait_until

# The floating toolbar covers the top of the window; the rows below it are compared.
COMPARED_FROM_ROW = 90


class LumikonSessionTest(ViewerTestCase):
    def start_session(self):
        """The viewer's window once its session runs."""
        self.start_server()
        self.start_viewer("-h", "127.0.0.1", "-p", str(self.ssh_port), "-u", USER, "-i", self.key_file("user"))
        window = self.x.find("Norvex KVM Viewer: ")
        self.assertIsNotNone(window, self.log() + repr(self.messages()))
        self.assertTrue(wait_until(lambda: len(self.seen("FramebufferUpdateRequest")) >= 3))
        return window

    def test_session_shows_the_framebuffer_sends_input_captures_and_ends_with_message_18(self):
        window = self.start_session()
        left, top, width, height = self.x.geometry(window)
        self.assertEqual((width, height), (WIDTH, HEIGHT))

        # The window shows the server's framebuffer.
        shown = wait_until(lambda: self.x.pixels(left, top, WIDTH, HEIGHT)
                           if self.x.pixels(left, top + HEIGHT - 1, 1, 1)[0][0] != (0, 0, 0) else None)
        mismatches = [(x, y) for y in range(COMPARED_FROM_ROW, HEIGHT) for x in range(WIDTH)
                      if not close_enough(shown[y][x], pattern(x, y))]
        self.assertEqual(mismatches[:5], [])

        # Ctrl+A, then a click below the toolbar.
        for keysym, down in ((0xffe3, True), (0x61, True), (0x61, False), (0xffe3, False)):
            self.x.key(keysym, down)
        keys = wait_until(lambda: [(m["down"], m["key"]) for m in self.seen("KeyEvent")]
                          if len(self.seen("KeyEvent")) >= 4 else None)
        self.assertEqual(keys, [(1, 0xffe3), (1, 0x61), (0, 0x61), (0, 0xffe3)])
        self.x.click(left + 100, top + 150)
        def pointers():
            return [(m["mask"], m["x"], m["y"]) for m in self.seen("PointerEvent")]
        wait_until(lambda: (1, 100, 150) in pointers() and pointers()[-1] == (0, 100, 150))
        self.assertIn((1, 100, 150), pointers())
        self.assertEqual(pointers()[-1], (0, 100, 150))

        # "Screen Capture", the second item from the right of the toolbar.
        toolbar = self.x.find("ViewerToolBar", exact=True)
        self.assertIsNotNone(toolbar)
        bar_left, bar_top, bar_width, bar_height = self.x.geometry(toolbar)
        box = None
        for offset in (58, 52, 64, 46, 70):
            self.x.click(bar_left + bar_width - offset, bar_top + bar_height // 2)
            box = self.x.find("Norvex KVM Viewer", seconds=2, exact=True)
            if box:
                break
            about = self.x.find("About", seconds=0.2, exact=True)
            if about:
                self.x.request_close(about)
        self.assertIsNotNone(box, "no capture confirmation")
        captures = glob.glob(os.path.join(self.work, "Pictures", "NorvexKVMScreenShot", "Lumikon_*.png"))
        self.assertEqual(len(captures), 1)
        ppm = subprocess.run(["convert", captures[0], "ppm:-"], capture_output=True, check=True).stdout
        cap_width, cap_height, captured = read_ppm(ppm)
        self.assertEqual((cap_width, cap_height), (WIDTH, HEIGHT))
        self.assertTrue(all(close_enough(captured[y][x], pattern(x, y))
                            for y in range(0, HEIGHT, 7) for x in range(0, WIDTH, 7)))
        self.x.request_close(box)
        self.assertTrue(wait_until(lambda: not self.x.find("Norvex KVM Viewer", seconds=0, exact=True)))

        # Closing asks, and OK ends the session with client message 18.
        self.x.request_close(window)
        question = self.x.find("Norvex KVM Viewer", exact=True)
        self.assertIsNotNone(question)
        # Return answers OK, once the box has the keyboard focus.
        for _ in range(5):
            self.x.focus(question)
            time.sleep(0.3)
            self.x.tap(0xff0d)
            if wait_until(lambda: "User has chosen to end KVM session" in self.log(), 2):
                break
        try:
            self.viewer.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.fail("\n".join(line.split(" $$<")[0] for line in self.log().splitlines()[-25:]))
        self.assertEqual(self.viewer.returncode, 0)
        self.assertEqual([m["flag"] for m in self.seen("UserTermination")], [1])
        self.assertIn("User has chosen to end KVM session (waiting for termination).", self.log())
        self.assertIn("userTerminationCompleted received, closing main window.", self.log())

    def test_every_key_reaches_the_server_as_press_and_release_of_its_keysym(self):
        window = self.start_session()
        left, top, _, _ = self.x.geometry(window)
        # The keyboard's focus on the window, the pointer on the desktop below the toolbar.
        self.x.move(left + 100, top + 150)
        self.x.focus(window)
        backtab = self.x.bind_free_keycode(0xfe20)
        tab, shift, control = 0xff09, 0xffe1, 0xffe3
        # What the user does (a keysym or, as ("code", n), a keycode; down or
        # up) and the KeyEvents the server must see. Shift itself sends
        # nothing: Qt gives Shift+Tab as Backtab, sent as ISO_Left_Tab.
        cases = [
            ("Tab", [(tab, 1), (tab, 0)], [(1, 0xff89), (0, 0xff89)]),
            ("Shift+Tab", [(shift, 1), (tab, 1), (tab, 0), (shift, 0)], [(1, 0xfe20), (0, 0xfe20)]),
            # Shift let go first: the release still names what was pressed.
            ("Shift up before Tab", [(shift, 1), (tab, 1), (shift, 0), (tab, 0)], [(1, 0xfe20), (0, 0xfe20)]),
            ("Backtab key", [(("code", backtab), 1), (("code", backtab), 0)], [(1, 0xfe20), (0, 0xfe20)]),
            ("Ctrl+Tab", [(control, 1), (tab, 1), (tab, 0), (control, 0)],
             [(1, 0xffe3), (1, 0xff89), (0, 0xff89), (0, 0xffe3)]),
            ("Tab twice", [(tab, 1), (tab, 0), (tab, 1), (tab, 0)],
             [(1, 0xff89), (0, 0xff89), (1, 0xff89), (0, 0xff89)]),
            ("Escape", [(0xff1b, 1), (0xff1b, 0)], [(1, 0xff1b), (0, 0xff1b)]),
            ("F5", [(0xffc2, 1), (0xffc2, 0)], [(1, 0xffc2), (0, 0xffc2)]),
            ("Shift+A", [(shift, 1), (0x61, 1), (0x61, 0), (shift, 0)], [(1, 0x41), (0, 0x41)]),
        ]
        for name, actions, expected in cases:
            with self.subTest(name):
                before = len(self.seen("KeyEvent"))
                for key, down in actions:
                    if isinstance(key, tuple):
                        self.x.key_code(key[1], down)
                    else:
                        self.x.key(key, down)
                    time.sleep(0.05)

                def keys():
                    return [(m["down"], m["key"]) for m in self.seen("KeyEvent")[before:]]
                wait_until(lambda: len(keys()) >= len(expected), 5)
                time.sleep(0.2)  # nothing more follows
                self.assertEqual(keys(), expected, self.seen("KeyEvent"))


if __name__ == "__main__":
    unittest.main()
