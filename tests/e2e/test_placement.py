"""Where the window is, whoever moves it: screens with a pixel ratio of 1.5 or 2, a window manager that
answers late, a screen that changes size, a primary monitor that changes. The settings file always
ends up holding the position the window has on the screen, in the screen's own pixels.

Points are given relative to the window's top-left corner at 100 % and a pixel ratio of 1 (see
test_window); at a ratio r they lie at r times those coordinates.
"""

import contextlib
import signal
import time
import unittest

from harness import PACE, Desktop, DesktopTestCase, HarnessError, inside, wait_for
from test_window import DESKTOP, DESKTOP_RGB, GRIP, HEIGHT, MARGIN_RECT, SOLID_RECT, WIDTH, position

SCALE_50 = ("Down", "Down", "Down", "Right", "Down", "Down", "Down", "Return")

# name, environment, X resources, the pixel ratio the program should find
RATIOS = [("QT_SCALE_FACTOR=2", {"QT_SCALE_FACTOR": "2"}, None, 2),
          ("QT_SCALE_FACTOR=1.5", {"QT_SCALE_FACTOR": "1.5"}, None, 1.5),
          ("Xft.dpi 192", {}, "Xft.dpi: 192\n", 2)]


def at(point, ratio):
    return round(point[0] * ratio), round(point[1] * ratio)


def saved_position(prog):
    text = prog.settings() or ""
    values = dict(line.split("=", 1) for line in text.split("[Position]\n", 1)[-1].split("\n[", 1)[0].splitlines())
    return int(values["Left"]), int(values["Top"])


class RatioCase(DesktopTestCase):
    def start_at(self, ratio_case, settings=None, **kwargs):
        _, env, resources, _ = ratio_case
        self.desk.x("xprop", "-root", "-remove", "RESOURCE_MANAGER")
        if resources:
            path = self.desk.tmp / "resources"
            path.write_text(resources)
            self.desk.x("xrdb", "-merge", str(path))
            self.addCleanup(self.desk.x, "xprop", "-root", "-remove", "RESOURCE_MANAGER")
        return self.start(settings, env=env, **kwargs)

    def end(self, prog):
        prog.signal(signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 0)


class HiDpi(RatioCase):
    """At a pixel ratio r the window covers r times as many screen pixels each way, its frames are
    drawn at that resolution, its shape is in screen pixels, and it is pulled wholly onto the screen."""

    def test_size_shape_and_pixels(self):
        backdrop = self.desk.desktop_backdrop(DESKTOP)
        self.addCleanup(backdrop.close)
        # The frames at 200 % on a plain screen: at a ratio of 2 the screen must show the same pixels
        # at 100 %, composed at that size and not a smaller picture blown up.
        prog = self.start(position(800, 300) + "[Scale]\nValue=2\n")
        g = prog.wait_geometry((800, 300, 2 * WIDTH, 2 * HEIGHT))
        self.drawn(prog, at(GRIP, 2))
        frames_at_200 = set()
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            frames_at_200.add(self.desk.grab(*g).rgb)
        self.stop(prog)
        for case in RATIOS:
            name, _, _, r = case
            with self.subTest(name):
                prog = self.start_at(case, position(800, 300))
                g = prog.wait_geometry((800, 300, round(WIDTH * r), round(HEIGHT * r)))
                self.drawn(prog, at(GRIP, r))
                shaped, rects = self.desk.shape(prog.window)
                self.assertTrue(shaped)
                self.assertEqual([p for p in SOLID_RECT if not inside(rects, at(p, r))], [])
                self.assertEqual([p for p in MARGIN_RECT if inside(rects, at(p, r))], [])
                if r == 2:
                    wait_for(lambda: self.desk.grab(*g).rgb in frames_at_200,
                             what="the screen to show one of the frames drawn at 200 % on a plain screen")
                self.stop(prog)

    def test_pulled_wholly_onto_the_screen(self):
        for case in RATIOS:
            name, _, _, r = case
            w, h = round(WIDTH * r), round(HEIGHT * r)
            for restored, expected in [((1800, 900), (1920 - w, 1080 - h)), ((-5000, -5000), (0, 0))]:
                with self.subTest(name, restored=restored):
                    prog = self.start_at(case, position(*restored))
                    prog.wait_geometry(expected + (w, h))
                    self.stop(prog)

    def test_saved_position_is_the_same_place_at_every_ratio(self):
        ratio_1 = ("1", {}, None, 1)
        prog = self.start_at(ratio_1, position(801, 301))
        prog.wait_geometry((801, 301, WIDTH, HEIGHT))
        self.end(prog)
        for case in RATIOS + [ratio_1]:
            name, _, _, r = case
            with self.subTest(name):
                prog = self.start_at(case)  # the file the run before left
                prog.wait_geometry((801, 301, round(WIDTH * r), round(HEIGHT * r)))
                self.end(prog)
                self.assertEqual(saved_position(prog), (801, 301))
                self.assertIn("[Scale]\nValue=1\n", prog.settings())

    def test_drags_move_by_the_pointer_travel(self):
        case = RATIOS[1]
        for button, travel in [(1, (237, 141)), (3, (-151, 173)), (2, (311, -97))]:
            with self.subTest(button=button):
                prog = self.start_at(case, position(400, 300))
                g = prog.wait_geometry((400, 300, 237, 561))
                self.drawn(prog, at(GRIP, 1.5))
                self.desk.drag(prog.to_screen(*at(GRIP, 1.5)), travel, button)
                prog.wait_geometry((g.x + travel[0], g.y + travel[1], g.width, g.height))
                self.end(prog)
                self.assertEqual(saved_position(prog), (g.x + travel[0], g.y + travel[1]))


class LateWindowManager(RatioCase):
    """A window manager that stops answering for two seconds while the program moves the window."""

    def test_moves_while_the_window_manager_is_stopped(self):
        # A stopped openbox also holds every click on its windows, so each move begins before it stops.
        prog = self.start(position(400, 300))
        prog.wait_geometry((400, 300, WIDTH, HEIGHT))
        self.drawn(prog, GRIP)
        prog.open_menu(GRIP)
        self.desk.key(*SCALE_50[:-1])
        with self.window_manager_stopped():
            self.desk.key(SCALE_50[-1])  # 79 x 187 around the same centre
        prog.wait_geometry((439, 393, 79, 187), "the scaled window once the window manager answers")
        self.drawn(prog, (39, 105))

        start = prog.to_screen(39, 105)
        self.desk.move_pointer(*start)
        time.sleep(PACE)
        self.desk.x("xdotool", "mousedown", "3")
        time.sleep(PACE)
        self.desk.move_pointer(start[0] + 30, start[1] - 20)
        time.sleep(PACE)
        with self.window_manager_stopped():
            for step in (2, 3, 4):
                self.desk.move_pointer(start[0] + 30 * step, start[1] - 20 * step)
                time.sleep(PACE)
            self.desk.x("xdotool", "mouseup", "3")
        prog.wait_geometry((559, 313, 79, 187), "the window dragged while the window manager was stopped")
        time.sleep(1)  # nothing undoes it afterwards
        self.assertEqual(prog.geometry(), (559, 313, 79, 187))
        self.end(prog)
        self.assertEqual(saved_position(prog), (559, 313))

    @contextlib.contextmanager
    def window_manager_stopped(self, seconds=2):
        self.desk.signal_process("openbox", signal.SIGSTOP)
        try:
            yield
            time.sleep(seconds)
        finally:
            self.desk.signal_process("openbox", signal.SIGCONT)


class MonitorChanges(unittest.TestCase):
    """Xorg with the dummy driver: two monitors; the primary one made smaller before anyone touched the
    window; the other one made primary, then the first one unplugged. Each time the window stays
    where it is while a monitor holds its centre, and is pulled onto the nearest monitor otherwise,
    flush against the edge its centre left by."""

    @classmethod
    def setUpClass(cls):
        try:
            cls.desk = cls.enterClassContext(Desktop(server="Xorg-dummy"))
        except HarnessError as e:
            raise unittest.SkipTest(f"Xorg with the dummy driver does not start here: {e}") from None
        cls.desk.x("xrandr", "--addmode", "DUMMY1", "1280x720")

    def setUp(self):  # two monitors side by side, the left one primary
        self.desk.x("xrandr", "--output", "DUMMY0", "--mode", "1920x1080", "--pos", "0x0", "--primary",
                    "--output", "DUMMY1", "--mode", "1280x720", "--pos", "1920x0")

    def start(self, settings):
        prog = self.desk.start_program(settings)
        self.addCleanup(lambda: prog.running() and prog.signal(signal.SIGKILL))
        return prog

    def test_primary_monitor_made_smaller_before_the_first_press(self):
        # The centre ends below the smaller monitor, nearest to it: pulled up flush with its bottom.
        # (Part of the window stays on that monitor, so the window manager leaves it where it is.)
        prog = self.start(position(1100, 600))
        prog.wait_geometry((1100, 600, WIDTH, HEIGHT))
        self.desk.x("xrandr", "--output", "DUMMY0", "--mode", "1280x720")
        g = prog.wait_geometry((1100, 720 - HEIGHT, WIDTH, HEIGHT), "the window wholly on the smaller monitor")
        time.sleep(0.5)
        self.assertEqual(prog.geometry(), g, "nothing else moves")
        prog.signal(signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 0)
        self.assertEqual(saved_position(prog), (g.x, g.y))

    def test_primary_monitor_changes(self):
        prog = self.start(position(400, 300))
        prog.wait_geometry((400, 300, WIDTH, HEIGHT))
        self.desk.x("xrandr", "--output", "DUMMY1", "--primary")
        # Still on a monitor (DUMMY0, now left of the primary one): it stays, 1520 pixels left of
        # the new primary monitor's corner.
        time.sleep(1)
        self.assertEqual(prog.geometry(), (400, 300, WIDTH, HEIGHT), "nothing moves")
        self.desk.x("xrandr", "--output", "DUMMY0", "--off")
        # Only DUMMY1 is left, and xrandr puts it at the root's corner, under the window: its corner
        # is the origin again and the window is on it.
        wait_for(lambda: "+0+0" in self.desk.x("xrandr", "--listactivemonitors").split("DUMMY1")[1], what="DUMMY1 alone")
        time.sleep(1)
        self.assertEqual(prog.geometry(), (400, 300, WIDTH, HEIGHT), "nothing moves")
        prog.signal(signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 0)
        self.assertEqual(saved_position(prog), (400, 300))


if __name__ == "__main__":
    unittest.main()
