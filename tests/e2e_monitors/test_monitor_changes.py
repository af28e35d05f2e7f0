"""Two monitors on Xorg's dummy driver (DUMMY0 1920 x 1080 primary at 0,0; DUMMY1 1280 x 720 at
1920,0), with no window manager, openbox and mutter: a place on the second monitor is restored
while that monitor is there and replaced by one on the primary monitor while it is not; with the
figure on it, the second monitor is removed, made smaller, moved and added again. Each time the
figure ends up wholly on the monitors (with no window manager exactly where the pull-back rule
puts it; a window manager may move it first, as openbox and mutter do, and the rule then leaves
it where it is), the screen shows it there, and the settings file holds the place that is shown.
How long each change took until then is printed.
"""

import signal
import sys
import time
import unittest

from workspace_desktop import figure_shown
from harness import Desktop, Geometry, HarnessError, wait_for
from test_placement import saved_position
from test_window import HEIGHT, WIDTH, position

BOTH = ["--output", "DUMMY0", "--mode", "1920x1080", "--pos", "0x0", "--primary",
        "--output", "DUMMY1", "--mode", "1280x720", "--pos", "1920x0"]


class MonitorChecks:
    @classmethod
    def setUpClass(cls):
        try:
            cls.desk = cls.enterClassContext(Desktop(server="Xorg-dummy", wm=cls.WM))
        except HarnessError as e:
            raise unittest.SkipTest(f"Xorg with the dummy driver and {cls.WM or 'no window manager'} do not start here: {e}")
        for mode in ("1280x720", "800x600"):
            cls.desk.x("xrandr", "--addmode", "DUMMY1", mode)

    def setUp(self):
        self.xrandr(*BOTH)

    def xrandr(self, *argv):
        asked = self.asked(argv)
        self.desk.x("xrandr", *argv)
        wait_for(lambda: self.monitors() == asked, what=f"xrandr {' '.join(argv)}")

    def asked(self, argv):
        """The monitors (x, y, width, height) that xrandr is asked for, from the current ones."""
        now = {m[0]: m[1:] for m in self.monitors(named=True)}
        i = 0
        output = None
        for i, arg in enumerate(argv):
            if arg == "--output":
                output = argv[i + 1]
            elif arg == "--off":
                now.pop(output, None)
            elif arg == "--mode":
                w, h = map(int, argv[i + 1].split("x"))
                x, y = now.get(output, (0, 0, 0, 0))[:2]
                now[output] = (x, y, w, h)
            elif arg == "--pos":
                x, y = map(int, argv[i + 1].split("x"))
                now[output] = (x, y) + now.get(output, (0, 0, 0, 0))[2:]
        return sorted(now.values())

    def monitors(self, named=False):
        """The active monitors as xrandr reports them: [(x, y, width, height)] in root pixels."""
        found = []
        for line in self.desk.x("xrandr", "--listactivemonitors").splitlines()[1:]:
            name, geometry = line.split()[-1], line.split()[2]
            size, x, y = geometry.split("+")
            w, h = (int(v.split("/")[0]) for v in size.split("x"))
            found.append((name, int(x), int(y), w, h) if named else (int(x), int(y), w, h))
        return sorted(found)

    def start(self, settings):
        prog = self.desk.start_program(settings)
        self.addCleanup(lambda: prog.running() and prog.signal(signal.SIGKILL))
        return prog

    def end_and_read_saved(self, prog):
        prog.signal(signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 0)
        return saved_position(prog)

    def wholly_on_the_monitors(self, g):
        covered = 0
        for x, y, w, h in self.monitors():  # they do not overlap
            covered += max(0, min(g.x + g.width, x + w) - max(g.x, x)) * max(0, min(g.y + g.height, y + h) - max(g.y, y))
        return covered == g.width * g.height

    def settled(self, prog, expected, what):
        """Waits until the window is wholly on the monitors and shown there (with no window manager:
        at `expected`, in root pixels), and stays so; prints how long that took.

        A window manager answers a monitor change as the figure does, each at its own moment: the
        window may pass through the window manager's place on its way to the rule's (mutter: at
        253,1426 for a few milliseconds before 1762,260 when DUMMY1 goes below DUMMY0), or be moved
        by the window manager just after the figure has been shown where it was. So a place counts
        once it is still the window's half a second after it was read, wholly on the monitors, with
        the figure shown there; a window that kept moving never comes to rest."""
        began = time.monotonic()
        shown_at = None  # when the place was read
        if self.WM:
            def at_rest():
                nonlocal shown_at
                g = prog.geometry()
                if not (self.wholly_on_the_monitors(g) and figure_shown(self.desk, g)):
                    return None
                shown_at = time.monotonic()
                time.sleep(0.5)
                return prog.geometry() == g and g

            g = wait_for(at_rest, what=f"{what}: the window at rest, wholly on {self.monitors()} and shown there")
        else:
            g = prog.wait_geometry(expected, what)
            wait_for(lambda: figure_shown(self.desk, g), what=f"the figure shown at {tuple(g)}")
            shown_at = time.monotonic()
            time.sleep(0.5)
            self.assertEqual(prog.geometry(), g, "nothing else moves")
        print(f"\n  {self.WM or 'no window manager'}: {what}: {shown_at - began:.2f} s, at {tuple(g)}",
              file=sys.stderr, end="")
        return g

    def test_restore_onto_the_second_monitor_only_while_it_is_there(self):
        prog = self.start(position(2300, 260))
        self.settled(prog, (2300, 260, WIDTH, HEIGHT), "restored onto DUMMY1")
        self.assertEqual(self.end_and_read_saved(prog), (2300, 260))
        self.xrandr("--output", "DUMMY1", "--off")
        prog = self.start(position(2300, 260))
        self.settled(prog, (1762, 260, WIDTH, HEIGHT), "restored without DUMMY1: onto DUMMY0's right edge")
        self.assertEqual(self.end_and_read_saved(prog), (1762, 260))

    def test_the_second_monitor_removed_and_added_again(self):
        prog = self.start(position(2300, 260))
        self.settled(prog, (2300, 260, WIDTH, HEIGHT), "on DUMMY1")
        self.xrandr("--output", "DUMMY1", "--off")
        g = self.settled(prog, (1762, 260, WIDTH, HEIGHT), "DUMMY1 removed")
        self.xrandr(*BOTH)
        g = self.settled(prog, g, "DUMMY1 added again")
        self.assertEqual(self.end_and_read_saved(prog), (g.x, g.y))

    def test_the_second_monitor_made_smaller(self):
        prog = self.start(position(2900, 200))
        self.settled(prog, (2900, 200, WIDTH, HEIGHT), "on DUMMY1")
        self.xrandr("--output", "DUMMY1", "--mode", "800x600")
        g = self.settled(prog, (2562, 200, WIDTH, HEIGHT), "DUMMY1 made 800 x 600")
        self.assertEqual(self.end_and_read_saved(prog), (g.x, g.y))

    def test_the_second_monitor_moved_away(self):
        prog = self.start(position(2300, 260))
        self.settled(prog, (2300, 260, WIDTH, HEIGHT), "on DUMMY1")
        # DUMMY1 below DUMMY0: the figure's centre is on neither; DUMMY0 is the nearer.
        self.xrandr("--output", "DUMMY1", "--pos", "0x1080")
        g = self.settled(prog, (1762, 260, WIDTH, HEIGHT), "DUMMY1 moved below DUMMY0")
        self.assertEqual(self.end_and_read_saved(prog), (g.x, g.y))

    def test_the_monitors_swapped(self):
        prog = self.start(position(2300, 260))
        self.settled(prog, (2300, 260, WIDTH, HEIGHT), "on DUMMY1")
        # DUMMY1 left of DUMMY0: the figure at the same root place now lies on the primary monitor,
        # 1280 pixels right of its corner.
        self.xrandr("--output", "DUMMY1", "--pos", "0x0", "--output", "DUMMY0", "--pos", "1280x0")
        g = self.settled(prog, (2300, 260, WIDTH, HEIGHT), "DUMMY1 moved left of DUMMY0")
        self.assertEqual(self.end_and_read_saved(prog), (g.x - 1280, g.y))


class NoWindowManager(MonitorChecks, unittest.TestCase):
    WM = False


class Openbox(MonitorChecks, unittest.TestCase):
    WM = "openbox"


class MutterX11(MonitorChecks, unittest.TestCase):
    WM = "mutter"


if __name__ == "__main__":
    unittest.main()
