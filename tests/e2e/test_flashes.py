"""A clean picture: no grab of the figure's area ever shows a pure-black pixel, with or without a
compositor, also while a compositor starts and stops under the running figure."""

import time
import unittest

from flashes import count_black
from harness import DesktopTestCase, wait_for, x11
from test_window import DESKTOP, GRIP, HEIGHT, WIDTH, position

GRABS = 600


class NoFlashes(DesktopTestCase):
    def test_no_black_pixels(self):
        backdrop = self.desk.desktop_backdrop(DESKTOP)
        self.addCleanup(backdrop.close)
        prog = self.start(position(600, 300))
        g = prog.wait_geometry((600, 300, WIDTH, HEIGHT))
        self.drawn(prog, GRIP)
        self.assertEqual(count_black(self.desk, g, GRABS), (0, 0))


class NoFlashesComposited(NoFlashes):
    COMPOSITOR = True


class CompositorComingAndGoing(DesktopTestCase):
    """xcompmgr started and stopped under the running figure: within 200 ms of the change of owner of
    _NET_WM_CM_S0 the window is cut out the other way (alpha and an input shape with a compositor, the
    bounding shape without), and from then on no grab holds a black pixel.

    The changes themselves are not grabbed. When a compositor ends, the X server itself puts the
    window's own pixels back on the screen, the see-through ones black, before any program can hear
    of it; they stay until the bounding shape is set a few milliseconds later (only a bounding shape
    kept under the compositor as well would avoid that, at about three times the X server's work per
    frame). While xcompmgr starts, its first paintings can show the whole area black (the program
    from before this change showed that as well)."""

    def path(self, prog):
        """"input" (no bounding shape, clicks on a corner pass through) or "bounding"."""
        bounded, _ = self.desk.shape(prog.window, x11.SHAPE_BOUNDING)
        if bounded:
            return "bounding"
        return "input" if not self.desk.input_region(prog.window)((2, 2)) else "none"

    def switched(self, prog, path, owned):
        wait_for(lambda: bool(self.desk.compositing()) == owned, what=f"_NET_WM_CM_S0 {'owned' if owned else 'free'}",
                 interval=0.002)
        changed = time.monotonic()
        wait_for(lambda: self.path(prog) == path, what=f"the {path} path", interval=0.005)
        return time.monotonic() - changed

    def test_switches_within_200_ms(self):
        backdrop = self.desk.desktop_backdrop(DESKTOP)
        self.addCleanup(backdrop.close)
        prog = self.start(position(600, 300))
        g = prog.wait_geometry((600, 300, WIDTH, HEIGHT))
        self.drawn(prog, GRIP)
        self.assertEqual(self.path(prog), "bounding")
        delays = []
        for _ in range(2):
            compositor = self.desk.spawn("xcompmgr", ["xcompmgr"])
            delays.append(self.switched(prog, "input", True))
            self.assertEqual(count_black(self.desk, g, 300), (0, 0), "with the compositor")
            compositor.terminate()
            compositor.wait()
            self.desk.forget(compositor)
            delays.append(self.switched(prog, "bounding", False))
            self.assertEqual(count_black(self.desk, g, 300), (0, 0), "after the compositor")
        self.assertLess(max(delays), 0.2, f"seconds from the change of owner to the other path: {delays}")


if __name__ == "__main__":
    unittest.main()
