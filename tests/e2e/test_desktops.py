"""The same few things a user does, under each X11 window manager installed here: drag with each
button (the window stops where the button is released), the menu on a plain right click, stay on
top and no taskbar entry, clicks around the figure reaching the desktop beneath, and the position
on a screen with a pixel ratio of 2.

Window managers that are not installed are skipped. GNOME's own, mutter, also runs as a Wayland
compositor: tests/desktops/mutter_wayland.py.
"""

import shutil
import time
import unittest

from harness import PACE, WINDOW_MANAGERS, DesktopTestCase, wait_for
from test_window import GRIP, HEIGHT, MARGIN, WIDTH, position

ON_TOP = ("Down", "Return")
# These keep a window above the others once it was mapped so: i3 has no such layer to leave, icewm
# ignores the request to leave it. (The program's mark and its saved OnTop change all the same.)
KEEPS_ABOVE = {"i3", "icewm"}


class DesktopChecks:
    def setUp(self):
        argv = WINDOW_MANAGERS[self.WM][0]
        if not shutil.which(argv[2] if argv[0] == "dbus-run-session" else argv[0]):
            self.skipTest(f"{self.WM} is not installed")

    @classmethod
    def setUpClass(cls):
        argv = WINDOW_MANAGERS[cls.WM][0]
        if shutil.which(argv[2] if argv[0] == "dbus-run-session" else argv[0]):
            super().setUpClass()

    def test_drags_end_where_the_button_is_released(self):
        prog = self.start(position(400, 300))
        prog.wait_geometry((400, 300, WIDTH, HEIGHT))
        self.drawn(prog, GRIP)
        for button, travel in [(1, (237, 141)), (3, (-151, 173)), (2, (311, -97))]:
            with self.subTest(button=button):
                g = prog.geometry()
                self.desk.drag(prog.to_screen(*GRIP), travel, button)
                moved = prog.wait_geometry((g.x + travel[0], g.y + travel[1], WIDTH, HEIGHT))
                end = self.desk.pointer()
                self.desk.move_pointer(end[0] + 60, end[1] + 40)
                time.sleep(2 * PACE)
                self.assertEqual(prog.geometry(), moved, "the window still follows the pointer")
                self.assertEqual(self.desk.popups_of(prog.pid), [], "a drag opened a menu")

    def test_menu_stay_on_top_and_no_taskbar_entry(self):
        prog = self.start(position(400, 300))
        wait_for(lambda: {"ABOVE", "SKIP_TASKBAR", "SKIP_PAGER"} <= prog.state(), what="the window's states")
        self.drawn(prog, GRIP)
        prog.choose(GRIP, *ON_TOP)
        if self.WM not in KEEPS_ABOVE:
            wait_for(lambda: "ABOVE" not in prog.state(), what="On Top turned off")
        self.assertLessEqual({"SKIP_TASKBAR", "SKIP_PAGER"}, prog.state())
        self.assertEqual(prog.geometry(), (400, 300, WIDTH, HEIGHT))

    def test_clicks_pass_through_around_the_figure(self):
        backdrop = self.desk.probe_window((0, 0) + self.desk.screen, "3070a0", "backdrop", "desktop")
        self.addCleanup(backdrop.close)
        prog = self.start(position(600, 300))
        prog.wait_geometry((600, 300, WIDTH, HEIGHT))
        self.drawn(prog, GRIP)
        for point in [prog.to_screen(*p) for p in MARGIN[1:4]]:
            self.desk.click(*point)
            wait_for(lambda: (1,) + point in backdrop.presses(), what=f"the click at {point} to reach the desktop")
        on_figure = prog.to_screen(*GRIP)
        self.desk.click(*on_figure)
        time.sleep(PACE)
        self.assertNotIn((1,) + on_figure, backdrop.presses(), "a click on the figure reached the desktop")

    def test_position_at_a_pixel_ratio_of_2(self):
        prog = self.start(position(800, 300), env={"QT_SCALE_FACTOR": "2"})
        prog.wait_geometry((800, 300, 2 * WIDTH, 2 * HEIGHT))


class Openbox(DesktopChecks, DesktopTestCase):
    WM = "openbox"


class MutterX11(DesktopChecks, DesktopTestCase):
    WM = "mutter"


class Xfwm4(DesktopChecks, DesktopTestCase):
    WM = "xfwm4"


class IceWM(DesktopChecks, DesktopTestCase):
    WM = "icewm"


class I3(DesktopChecks, DesktopTestCase):
    WM = "i3"


class Fluxbox(DesktopChecks, DesktopTestCase):
    WM = "fluxbox"


class KWinX11(DesktopChecks, DesktopTestCase):
    WM = "kwin_x11"


if __name__ == "__main__":
    unittest.main()
