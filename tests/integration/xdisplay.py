"""A virtual X display for the viewer's tests: Xvfb on a free display number,
and the few Xlib and XTest calls the tests need (find a shown window by its title,
read its pixels, type keys, move and click the pointer, ask a window to
close as a window manager would), through ctypes."""
import ctypes
import ctypes.util
import itertools
import os
import shutil
import stat
import subprocess
import tempfile
import time

_x11 = ctypes.util.find_library("X11")
_xtst = ctypes.util.find_library("Xtst")
AVAILABLE = bool(shutil.which("Xvfb") and _x11 and _xtst)

Window = ctypes.c_ulong
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
Atom = ctypes.c_ulong


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", Window), ("window_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


IS_VIEWABLE = 2


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


def _numbers_nobody_holds():
    # Spread from the process number so that tests starting at once seldom
    # try the same number first; low numbers are left to the machine's own displays.
    first = 100 + os.getpid() % 800
    for number in list(range(first, 900)) + list(range(100, first)):
        if not os.path.exists("/tmp/.X%d-lock" % number) and not os.path.exists("/tmp/.X11-unix/X%d" % number):
            yield number


def _holds_lock(number, pid):
    # Anyone may plant a node in /tmp: only a plain file of ours is read, and
    # a FIFO there cannot hold the open.
    try:
        descriptor = os.open("/tmp/.X%d-lock" % number, os.O_RDONLY | os.O_NONBLOCK | os.O_NOFOLLOW)
    except OSError:
        return False
    with os.fdopen(descriptor, "rb") as f:
        status = os.fstat(descriptor)
        if not stat.S_ISREG(status.st_mode) or status.st_uid != os.geteuid():
            return False
        return f.read(64).strip() == str(pid).encode()


def start_server(command, seconds=30):
    """(process, number) of an X server started as `command(number)` on a
    display number whose lock file it holds.

    A server left to pick its own number (-displayfd) takes no lock file and
    judges a number free by its sockets, one of which is abstract and so
    private to the network namespace: a server started in a test's own
    network takes a number that a server outside already has, replaces that
    server's socket file in the shared /tmp, and clients of the other display
    that connect through the file (any client in a third network, as the
    viewer in the peers' one) land on the wrong screen, where a viewer that
    grabs the keyboard takes the keys another test types. The lock file is one
    for the whole machine: a server given a number whose lock another holds
    ends at once, before it touches any socket."""
    ended = ""
    for number in itertools.islice(_numbers_nobody_holds(), 10):
        with tempfile.TemporaryFile() as errors:
            server = subprocess.Popen(command(number), stdout=subprocess.DEVNULL, stderr=errors)
            deadline = time.time() + seconds
            while server.poll() is None and time.time() < deadline:
                if _holds_lock(number, server.pid) and os.path.exists("/tmp/.X11-unix/X%d" % number):
                    return server, number
                time.sleep(0.02)
            if server.poll() is None:
                server.kill()
                server.wait()
                raise RuntimeError("%s did not start in %d s" % (command(number)[0], seconds))
            # Most likely another server took the number first: the next one.
            errors.seek(0)
            ended = errors.read().decode(errors="replace")
    raise RuntimeError("no X server started; the last one said: %s" % ended)


class XvfbDisplay:
    def __init__(self, width=1280, height=1024):
        self.server, number = start_server(
            lambda number: ["Xvfb", ":%d" % number, "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp"])
        self.name = ":%d" % number
        self.x = ctypes.CDLL(_x11)
        self.xtst = ctypes.CDLL(_xtst)
        self._declare()
        deadline = time.time() + 10
        self.display = None
        while time.time() < deadline and not self.display:
            self.display = self.x.XOpenDisplay(self.name.encode())
            if not self.display:
                time.sleep(0.05)
        if not self.display:
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.root = self.x.XDefaultRootWindow(self.display)
        # A window may go away between finding and using it: Xlib's default
        # handler would end the test process on the error.
        self._ignore_errors = _ERROR_HANDLER(lambda display, event: 0)
        self.x.XSetErrorHandler(self._ignore_errors)

    def _declare(self):
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = Window
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = Atom
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                                 ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int,
                                         Atom, ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_void_p)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]
        x.XGetGeometry.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window)] + \
            [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(Window)]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                ctypes.c_ulong, ctypes.c_int]
        x.XKeysymToKeycode.restype = ctypes.c_ubyte
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XSetInputFocus.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_ulong]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
        x.XSetErrorHandler.restype = ctypes.c_void_p
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        x.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        x.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        x.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
        x.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                             ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]

    def close(self):
        if getattr(self, "display", None):
            self.x.XCloseDisplay(self.display)
            self.display = None
        self.server.terminate()
        self.server.wait(timeout=10)

    # -- windows
    def _children(self, window):
        root, parent, children, count = Window(), Window(), ctypes.POINTER(Window)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return []
        found = [children[n] for n in range(count.value)]
        if count.value:
            self.x.XFree(children)
        return found

    def title(self, window):
        atom = self.x.XInternAtom(self.display, b"_NET_WM_NAME", 0)
        actual, fmt, items, after, data = Atom(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.display, window, atom, 0, 1024, 0, 0, ctypes.byref(actual),
                                     ctypes.byref(fmt), ctypes.byref(items), ctypes.byref(after),
                                     ctypes.byref(data)) != 0 or not data.value:
            return ""
        text = ctypes.string_at(data.value, items.value).decode("utf-8", "replace")
        self.x.XFree(data)
        return text

    def shown(self, window):
        """Whether `window` is mapped and on the screen, more than a pixel wide."""
        attributes = XWindowAttributes()
        if not self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)):
            return False
        return attributes.map_state == IS_VIEWABLE and attributes.width > 1

    def find(self, title, seconds=20, exact=False):
        """The shown window whose title is (or starts with) `title`, waiting
        up to `seconds` for it to appear (looking at least once)."""
        deadline = time.time() + seconds
        while True:
            pending = [self.root]
            while pending:
                window = pending.pop()
                # Qt names a window it has just made after the program (the
                # viewer's toolbar is "Lumikon" for a moment) and gives it its
                # own title before mapping it: the title read after the window
                # shows is its own.
                if self.shown(window):
                    name = self.title(window)
                    if (name == title if exact else name.startswith(title)):
                        return window
                pending.extend(self._children(window))
            if time.time() >= deadline:
                return None
            time.sleep(0.1)

    def geometry(self, window):
        """(x, y, width, height) on the screen."""
        root, x, y = Window(), ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        self.x.XGetGeometry(self.display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                            ctypes.byref(width), ctypes.byref(height), ctypes.byref(border), ctypes.byref(depth))
        rx, ry, child = ctypes.c_int(), ctypes.c_int(), Window()
        self.x.XTranslateCoordinates(self.display, window, self.root, 0, 0, ctypes.byref(rx), ctypes.byref(ry),
                                     ctypes.byref(child))
        return rx.value, ry.value, width.value, height.value

    def pixels(self, x, y, width, height):
        """Rows of (r, g, b) of a screen region."""
        image = self.x.XGetImage(self.display, self.root, x, y, width, height, 0xFFFFFFFF, 2).contents
        raw = ctypes.string_at(image.data, image.bytes_per_line * height)
        rows = []
        for row in range(height):
            line = raw[row * image.bytes_per_line:]
            rows.append([(line[4 * n + 2], line[4 * n + 1], line[4 * n]) for n in range(width)])
        return rows

    # -- input
    def key(self, keysym, down):
        code = self.x.XKeysymToKeycode(self.display, keysym)
        self.xtst.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)
        self.x.XFlush(self.display)

    def key_code(self, code, down):
        self.xtst.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)
        self.x.XFlush(self.display)

    def bind_free_keycode(self, keysym):
        """A keycode of no key, made to type `keysym` with no modifier held
        (as some keyboards give ISO_Left_Tab a key of its own)."""
        low, high = ctypes.c_int(), ctypes.c_int()
        self.x.XDisplayKeycodes(self.display, ctypes.byref(low), ctypes.byref(high))
        per = ctypes.c_int()
        count = high.value - low.value + 1
        table = self.x.XGetKeyboardMapping(self.display, low.value, count, ctypes.byref(per))
        free = next(low.value + n for n in range(count)
                    if all(table[n * per.value + level] == 0 for level in range(per.value)))
        self.x.XFree(table)
        self.x.XChangeKeyboardMapping(self.display, free, 1, (ctypes.c_ulong * 1)(keysym), 1)
        self.x.XSync(self.display, 0)
        return free

    def tap(self, keysym):
        self.key(keysym, True)
        self.key(keysym, False)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x.XFlush(self.display)

    def button(self, number, down):
        self.xtst.XTestFakeButtonEvent(self.display, number, 1 if down else 0, 0)
        self.x.XFlush(self.display)

    def click(self, x, y, number=1):
        self.move(x, y)
        time.sleep(0.05)
        self.button(number, True)
        self.button(number, False)

    def focus(self, window):
        self.x.XSetInputFocus(self.display, window, 2, 0)  # RevertToParent, CurrentTime
        self.x.XFlush(self.display)

    def request_close(self, window):
        """WM_DELETE_WINDOW, as a window manager's close button sends it."""
        event = XClientMessageEvent()
        event.type = 33  # ClientMessage
        event.window = window
        event.message_type = self.x.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = self.x.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        self.x.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.x.XFlush(self.display)
