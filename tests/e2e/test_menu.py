"""The context menu's view commands, chosen the way a keyboard user does (arrow keys from the opened
menu), read back from the window: stay on top, opacity, scale, mirror, autostart and exit.

The keyboard path also pins the order of the items: On Top, Opacity >, Scale >, Mirror, (separator),
Shortcut For >, Autostart, About..., (separator), Exit.
"""

import signal
import unittest

from harness import DesktopTestCase, Sheet, wait_for

WIDTH, HEIGHT = 158, 374
GRIP = (79, 210)  # figure in every frame at 100 %
ON_TOP, OPACITY, SCALE, MIRROR, SHORTCUT_FOR, AUTOSTART, ABOUT, EXIT = range(1, 9)
DESKTOP, DESKTOP_RGB = "3070a0", (0x30, 0x70, 0xA0)


def item(n, sub=None):
    """Keys that choose the n-th item of the menu (1-based), or the sub-th item of its submenu."""
    keys = ["Down"] * n
    if sub:
        keys += ["Right"] + ["Down"] * (sub - 1)
    return keys + ["Return"]


def position(left, top):
    return f"[Position]\nLeft={left}\nTop={top}\n"


class ViewCommands(DesktopTestCase):

    def test_on_top_toggles_the_same_window_in_place(self):
        prog = self.start(position(500, 300))
        g = prog.wait_geometry((500, 300, WIDTH, HEIGHT))
        self.drawn(prog, GRIP)
        window = prog.window
        for above in (False, True):
            prog.choose(GRIP, *item(ON_TOP))
            wait_for(lambda: ("ABOVE" in prog.state()) == above, what=f"ABOVE {'set' if above else 'cleared'}")
            self.assertLessEqual({"SKIP_TASKBAR", "SKIP_PAGER"}, prog.state())
            self.assertEqual(self.desk.windows_of(prog.pid), [(window, False)], "the window was re-created")
            self.assertEqual(prog.geometry(), g)

    def test_opacity_steps(self):
        prog = self.start(position(500, 300))
        self.drawn(prog, GRIP)
        # submenu item -> AlphaBlendValue; choosing the checked item again keeps it
        for sub, value in [(5, 55), (4, 105), (3, 155), (3, 155), (2, 205), (1, 255), (5, 55)]:
            with self.subTest(item=sub):
                prog.choose(GRIP, *item(OPACITY, sub))
                wait_for(lambda: prog.opacity() == value * 0x01010101,
                         what=f"_NET_WM_WINDOW_OPACITY {value * 0x01010101:#x} (now {prog.opacity()!r})")
        prog.signal(signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 0)
        self.assertIn("[Transparent]\nValue=55\n", prog.settings())

    def test_scale_keeps_the_centre(self):
        prog = self.start(position(500, 300))
        prog.wait_geometry((500, 300, WIDTH, HEIGHT))
        # submenu item -> the window afterwards; halves of size differences truncate toward zero
        steps = [(1, 2.0, (421, 113, 316, 748)), (2, 1.5, (460, 206, 237, 561)),
                 (1, 2.0, (421, 113, 316, 748)), (4, 0.5, (539, 393, 79, 187)),
                 (5, 0.25, (558, 439, 40, 94)), (3, 1.0, (499, 299, WIDTH, HEIGHT))]
        factor = 1.0
        for sub, new_factor, expected in steps:
            with self.subTest(item=sub, factor=new_factor):
                grip = (round(GRIP[0] * factor), round(GRIP[1] * factor))
                self.drawn(prog, grip)
                prog.choose(grip, *item(SCALE, sub))
                prog.wait_geometry(expected)
                factor = new_factor

    def test_mirror_reflects_every_frame(self):
        backdrop = self.desk.desktop_backdrop(DESKTOP)
        self.addCleanup(backdrop.close)
        prog = self.start(position(500, 300))
        g = prog.wait_geometry((500, 300, WIDTH, HEIGHT))
        sheet = Sheet()
        for mirrored in (False, True, False):
            wait_for(lambda: sheet.frames_matching(self.desk.grab(*g), (g.x, g.y), DESKTOP_RGB, mirrored),
                     what=f"a {'mirrored' if mirrored else 'plain'} frame on the screen")
            self.drawn(prog, GRIP)
            prog.choose(GRIP, *item(MIRROR))

    def test_autostart_mark_and_exit(self):
        prog = self.start(position(500, 300))
        self.drawn(prog, GRIP)
        prog.choose(GRIP, *item(AUTOSTART))
        self.assertTrue(prog.running())
        prog.choose(GRIP, *item(EXIT))
        self.assertEqual(prog.wait_exit(), 0)
        saved = prog.settings()
        self.assertIn("[AutoRun]\nValue=0\n", saved)
        self.assertIn("[Position]\nLeft=500\nTop=300\n", saved)


if __name__ == "__main__":
    unittest.main()
