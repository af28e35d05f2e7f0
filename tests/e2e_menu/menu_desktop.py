"""Driving the figure's context menu on a real desktop, and reading what it shows.

MenuDesktop is the e2e Desktop with a recording xdg-open first on every program's PATH. MenuTest
starts one such desktop per test class and a fresh program per case. Menu choices are made the way
a user makes them: a right click on the figure, then the arrow keys and Return.

The marks are read from screenshots of the open menu: every item is a line of dark text, and a
checked item has dark pixels (a tick or a bullet) in the strip left of its text; an unchecked check
box is drawn only as a light frame and an unchecked radio item not at all.
"""

import ctypes
import ctypes.util
import os
import select
import signal
import statistics
import sys
import time
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
from harness import PACE, TIMEOUT, Desktop, HarnessError, program_path, wait_for  # noqa: E402

REPO = HERE.parent.parent
# Screenshots go to out/ in the clone, or where FIGURINE_OUT says (tools/test.sh picks one
# this user can write to).
OUT = Path(os.environ.get("FIGURINE_OUT", REPO / "out")) / "e2e_menu"
# The user guide the build writes beside the program, which "About..." finds from there.
ABOUT_URL = (Path(program_path()).resolve().parent / "user-guide.html").as_uri()
FRAME_W, FRAME_H = 158, 374
GRIP = (79, 210)  # figure in every frame, at 100 %

MAIN_ITEMS = ["On Top", "Opacity", "Scale", "Mirror", "Shortcut For", "Autostart", "About...", "Exit"]
SUBMENUS = {"Opacity": ["100%", "80%", "60%", "40%", "20%"],
            "Scale": ["200%", "150%", "100%", "50%", "25%"],
            "Shortcut For": ["File", "Directory"]}
OPACITY = {"100%": 255, "80%": 205, "60%": 155, "40%": 105, "20%": 55}

RECORDER = """#!/bin/sh
# Records one line per call: the number of arguments, then each argument after a tab.
{{ printf '%s' "$#"; for a in "$@"; do printf '\\t%s' "$a"; done; printf '\\n'; }} >> '{log}'
"""


def position(left, top):
    return f"[Position]\nLeft={left}\nTop={top}\n"


def parse_ini(text):
    """{section: {key: value}} of a settings file's text."""
    sections, current = {}, None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1], {})
        elif "=" in line and current is not None:
            key, _, value = line.partition("=")
            current[key] = value
    return sections


class MenuDesktop(Desktop):
    """A Desktop whose programs find a recording xdg-open first on PATH."""

    def client_env(self, **extra):
        env = super().client_env(**extra)
        if self.tmp is not None:
            bin_dir = self.tmp / "bin"
            if not (bin_dir / "xdg-open").exists():
                if " " in str(bin_dir):
                    raise HarnessError(f"the recorder's folder must not contain spaces: {bin_dir}")
                bin_dir.mkdir(exist_ok=True)
                script = bin_dir / "xdg-open"
                script.write_text(RECORDER.format(log=self.opened_log))
                script.chmod(0o755)
            env["PATH"] = f"{bin_dir}{os.pathsep}{env.get('PATH', '')}"
        return env

    @property
    def opened_log(self):
        return self.tmp / "xdg-open.calls"

    def opened(self):
        """The argument lists of every xdg-open call so far."""
        try:
            lines = self.opened_log.read_text().splitlines()
        except FileNotFoundError:
            return []
        calls = []
        for line in lines:
            count, *args = line.split("\t")
            if int(count) != len(args):
                raise HarnessError(f"xdg-open call not recorded cleanly: {line!r}")
            calls.append(args)
        return calls


# -- reading a screenshot of a menu -----------------------------------------------------------------

def _dark(rgb):
    return sum(rgb) < 300  # mean below 100: text, ticks and bullets, not frames or highlights


def menu_lines(shots):
    """The item lines of a menu: [(top, bottom)] of the row bands holding dark text, from a few
    screenshots of the same menu (the highlighted item has no dark text, so take the union)."""
    first = shots[0]
    assert all(s.width == first.width and s.height == first.height for s in shots)
    rows = set()
    for shot in shots:
        for y in range(shot.y, shot.y + shot.height):
            if any(_dark(shot.pixel(x, y)) for x in range(shot.x + shot.width // 5, shot.x + shot.width - 2)):
                rows.add(y - shot.y)
    lines = []
    for y in sorted(rows):
        if lines and y - lines[-1][1] <= 3:
            lines[-1][1] = y
        else:
            lines.append([y, y])
    return [tuple(line) for line in lines]


def read_marks(shots, captions):
    """{caption: checked} read from screenshots of one open menu whose lines are the captions."""
    lines = menu_lines(shots)
    if len(lines) != len(captions):
        raise HarnessError(f"expected {len(captions)} item lines ({captions}), found {len(lines)}: {lines}")
    w = shots[0].width

    def text_left(shot, top, bottom):
        xs = [x for y in range(top, bottom + 1) for x in range(w) if _dark(shot.pixel(shot.x + x, shot.y + y))]
        return min(xs) if xs else None

    lefts = []
    chosen = []
    for top, bottom in lines:
        # a shot in which this item is not highlighted: its text is dark there
        for shot in shots:
            if any(_dark(shot.pixel(shot.x + x, shot.y + y))
                   for y in range(top, bottom + 1) for x in range(w // 5, w - 2)):
                chosen.append(shot)
                break
        lefts.append(text_left(chosen[-1], top, bottom))
    strip = statistics.median(lefts) - 3  # most lines carry no mark: the median is where text starts
    marks = {}
    for (top, bottom), shot, caption in zip(lines, chosen, captions):
        marks[caption] = any(_dark(shot.pixel(shot.x + x, shot.y + y))
                             for y in range(max(1, top - 3), min(shot.height - 1, bottom + 4))
                             for x in range(2, int(strip)))
    return marks


# -- the time from the right button's release to the menu on the screen ----------------------------

class _XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


_MAP_NOTIFY = 19
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


def release_and_time_popup(display, button=3, timeout=TIMEOUT):
    """Release the (already pressed) button through XTest and return (seconds until an
    override-redirect window is mapped on the root, that window)."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XPending.argtypes = [ctypes.c_void_p]
    xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    dpy = xlib.XOpenDisplay(display.encode())
    if not dpy:
        raise HarnessError(f"cannot open display {display}")
    try:
        xlib.XSelectInput(dpy, xlib.XDefaultRootWindow(dpy), _SUBSTRUCTURE_NOTIFY_MASK)
        xlib.XSync(dpy, 0)
        xtst.XTestFakeButtonEvent(dpy, button, 0, 0)
        xlib.XFlush(dpy)
        released = time.monotonic()
        event = (ctypes.c_long * 24)()
        fd = xlib.XConnectionNumber(dpy)
        while True:
            while xlib.XPending(dpy):
                xlib.XNextEvent(dpy, event)
                mapped = ctypes.cast(event, ctypes.POINTER(_XMapEvent)).contents
                if mapped.type == _MAP_NOTIFY and mapped.override_redirect:
                    return time.monotonic() - released, mapped.window
            left = released + timeout - time.monotonic()
            if left <= 0:
                raise HarnessError(f"no popup was mapped within {timeout:g} s of the release")
            select.select([fd], [], [], left)
    finally:
        xlib.XCloseDisplay(dpy)


# -- the test base ----------------------------------------------------------------------------------

class MenuTest(unittest.TestCase):
    """One private desktop (openbox, no compositor) per class; a fresh program per case."""

    @classmethod
    def setUpClass(cls):
        cls.desk = cls.enterClassContext(MenuDesktop(wm=True, compositor=False))

    def start(self, settings=None, name="figurine", binary=None):
        prog = self.desk.start_program(settings, name=name, binary=binary)
        self.addCleanup(self.stop, prog)
        self.settled(prog)
        self.drawn(prog)
        return prog

    def drawn(self, prog):
        """Wait until a frame is shown: the window's shape takes in the point a right click aims at."""
        def covered():
            g = prog.geometry()
            px, py = (p - o for p, o in zip(self.grip(prog), (g.x, g.y)))
            return any(x <= px < x + w and y <= py < y + h for x, y, w, h in self.desk.shape(prog.window)[1])
        wait_for(covered, what="the first frame")

    def stop(self, prog):
        if prog.running():
            prog.signal(signal.SIGKILL)
            prog.wait_exit()

    def grip(self, prog):
        """A point on the figure, in screen coordinates, at the window's present size."""
        g = prog.geometry()
        return g.x + g.width * GRIP[0] // FRAME_W, g.y + g.height * GRIP[1] // FRAME_H

    def open_menu(self, prog):
        """Right-click the figure; return the menu's window once it is on the screen."""
        self.desk.click(*self.grip(prog), button=3)
        popups = wait_for(lambda: self.desk.popups_of(prog.pid), what="the context menu to open")
        self.assertEqual(len(popups), 1, "one menu, no submenu, opens")
        return popups[0]

    def menu_closed(self, prog):
        wait_for(lambda: not self.desk.popups_of(prog.pid), what="the menu to close")

    def keys_for(self, caption, sub=None):
        keys = ["Down"] * (MAIN_ITEMS.index(caption) + 1)
        if sub is not None:
            keys += ["Right"] + ["Down"] * SUBMENUS[caption].index(sub)
        return keys + ["Return"]

    def choose(self, prog, caption, sub=None):
        """Choose an item through the menu with the keyboard, e.g. choose(prog, "Scale", "50%")."""
        self.open_menu(prog)
        self.desk.key(*self.keys_for(caption, sub))
        if caption != "Exit":
            self.menu_closed(prog)

    def shoot(self, window):
        return self.desk.grab(*self.desk.geometry(window))

    def submenu(self, prog, parent):
        """With the menu open and nothing highlighted: open a submenu with the keyboard; return its window."""
        main = self.desk.popups_of(prog.pid)
        self.desk.key(*["Down"] * (MAIN_ITEMS.index(parent) + 1), "Right")
        popups = wait_for(lambda: [w for w in self.desk.popups_of(prog.pid) if w not in main],
                          what=f"the {parent} submenu to open")
        return popups[0]

    def marks(self, prog, save_as=None):
        """{caption: checked} of the main menu and {submenu: checked caption} as the real menu shows them."""
        main_shot = self.shoot(self.open_menu(prog))  # nothing highlighted yet
        main = read_marks([main_shot], MAIN_ITEMS)
        shots = {"main": main_shot}
        radios = {}
        for parent in ("Opacity", "Scale"):
            if parent != "Opacity":
                self.open_menu(prog)
            window = self.submenu(prog, parent)
            first = self.shoot(window)   # the first item is highlighted
            self.desk.key("Down")
            second = wait_for(lambda: (lambda s: s.rgb != first.rgb and s)(self.shoot(window)),
                              what="the highlight to move")
            shots[parent] = first
            sub = read_marks([first, second], SUBMENUS[parent])
            radios[parent] = [c for c, on in sub.items() if on]
            self.desk.key("Escape", "Escape")  # close the submenu and the menu
            self.menu_closed(prog)
        if save_as:
            OUT.mkdir(parents=True, exist_ok=True)
            for part, shot in shots.items():
                path = OUT / f"{save_as}-{part.lower()}.png"
                shot.save_png(path)
                print(f"\n  menu screenshot: {path}", file=sys.stderr)
        return {c: main[c] for c in ("On Top", "Mirror", "Autostart")}, radios

    def assert_marks(self, prog, on_top, mirror, autostart, opacity, scale, save_as=None):
        checks, radios = self.marks(prog, save_as)
        self.assertEqual(checks, {"On Top": on_top, "Mirror": mirror, "Autostart": autostart},
                         "check marks in the menu")
        self.assertEqual(radios, {"Opacity": [opacity], "Scale": [scale]}, "radio marks in the submenus")

    def settled(self, prog):
        """Wait until the window manager has taken the window in: its states are set."""
        wait_for(lambda: "SKIP_TASKBAR" in prog.state(), what="the window's states")


__all__ = ["ABOUT_URL", "FRAME_H", "FRAME_W", "MAIN_ITEMS", "OPACITY", "OUT", "PACE", "SUBMENUS",
           "MenuDesktop", "MenuTest", "parse_ini", "position", "read_marks", "release_and_time_popup", "wait_for"]
