"""The figure's window on a real X server: placement, hints, see-through parts, dragging, the context
menu, the pull back onto the screen, and the end on a signal.

Points are given relative to the window's top-left corner at 100 %: SOLID is figure in every frame,
MARGIN (within 6 px of an edge) is background in every frame.
"""

import signal
import time
import unittest

from harness import PACE, SCREEN, DesktopTestCase, Sheet, inside, wait_for, x11

WIDTH, HEIGHT = 158, 374
MARGIN = [(x, y) for x, y in [(0, 0), (3, 100), (5, 373), (79, 2), (79, 371), (152, 187), (157, 0), (157, 373)]]
MARGIN_RECT = [(x, y) for y in range(HEIGHT) for x in range(WIDTH)
               if x < 6 or y < 6 or x >= WIDTH - 6 or y >= HEIGHT - 6]
SOLID_RECT = [(x, y) for y in range(190, 231) for x in range(70, 89)]
GRIP = (79, 210)
DESKTOP = "3070a0"
DESKTOP_RGB = (0x30, 0x70, 0xA0)


def position(left, top):
    return f"[Position]\nLeft={left}\nTop={top}\n"


class StartPlacement(DesktopTestCase):
    """Where the window comes up, and that it is pulled onto the screen when it is first shown."""

    def test_first_start_centres_the_frame_around_the_designed_window(self):
        prog = self.start()
        prog.wait_geometry((908, 488, WIDTH, HEIGHT))
        self.assertIsNone(prog.settings(), "nothing is written before the program ends")

    def test_restored_position_and_pull_back_at_first_show(self):
        # (Left, Top) in the settings file -> where the window is once it has been shown
        cases = [((100, 50), (100, 50)),
                 ((300, -200), (300, 0)), ((300, -180), (300, -180)),
                 ((300, 893), (300, 706)), ((300, 892), (300, 892)),
                 ((-79, 400), (0, 400)), ((-78, 400), (-78, 400)),
                 ((1841, 400), (1762, 400)), ((1840, 400), (1840, 400)),
                 ((-5000, -5000), (0, 0))]
        for restored, expected in cases:
            with self.subTest(restored=restored):
                prog = self.start(position(*restored))
                prog.wait_geometry(expected + (WIDTH, HEIGHT))
                self.drawn(prog, GRIP)
                self.assertEqual(prog.geometry(), expected + (WIDTH, HEIGHT), "moved after the first frame")
                self.stop(prog)


class StartPlacementNoWindowManager(StartPlacement):
    WM = False


class Hints(DesktopTestCase):
    """What the window tells the window manager: no frame, stay on top, no taskbar or switcher entry,
    its opacity."""

    def test_window_class_frame_and_states(self):
        prog = self.start()
        self.assertEqual(self.desk.property(prog.window, "WM_CLASS"), ["figurine", "figurine"])
        wait_for(lambda: self.desk.property(prog.window, "_NET_FRAME_EXTENTS"), what="_NET_FRAME_EXTENTS")
        self.assertEqual(self.desk.property(prog.window, "_NET_FRAME_EXTENTS"), ["0"] * 4, "borderless")
        self.assertLessEqual({"ABOVE", "SKIP_TASKBAR", "SKIP_PAGER"}, prog.state())

    def test_on_top_off_restored(self):
        prog = self.start("[WindStyle]\nOnTop=0\n")
        wait_for(lambda: "SKIP_TASKBAR" in prog.state(), what="the window's states")
        self.assertNotIn("ABOVE", prog.state())
        self.assertLessEqual({"SKIP_TASKBAR", "SKIP_PAGER"}, prog.state())

    def test_opacity_restored(self):
        # Transparent/Value -> _NET_WM_WINDOW_OPACITY (out-of-range values fall back to opaque)
        for value, expected in [(255, 0xFFFFFFFF), (205, 205 * 0x01010101), (130, 130 * 0x01010101),
                                (5, 5 * 0x01010101), (4, 0xFFFFFFFF), (300, 0xFFFFFFFF)]:
            with self.subTest(value=value):
                prog = self.start(f"[Transparent]\nValue={value}\n")
                wait_for(lambda: prog.opacity() == expected,
                         what=f"_NET_WM_WINDOW_OPACITY {expected:#x} (now {prog.opacity()!r})")
                self.stop(prog)

    def test_alt_tab_never_reaches_the_figure(self):
        first = self.desk.probe_window((100, 100, 300, 200), "a04040", "first")
        self.addCleanup(first.close)
        second = self.desk.probe_window((1400, 100, 300, 200), "40a040", "second")
        self.addCleanup(second.close)
        prog = self.start()
        self.desk.activate(first.window)
        for times in (1, 2, 1, 3):
            self.desk.alt_tab(times)
            active = wait_for(lambda: self.desk.active_window() in (first.window, second.window, prog.window)
                              and self.desk.active_window(), what="an active window after Alt+Tab")
            self.assertNotEqual(active, prog.window, f"Alt+Tab ({times} x Tab) activated the figure")
        self.assertNotEqual(self.desk.active_window(), first.window)  # the switcher did switch


class SeeThrough(DesktopTestCase):
    """Over a coloured desktop the screen shows the figure's own pixels and, around it, the desktop;
    clicks on the background reach the window beneath, clicks on the figure do not. Under openbox
    here; the subclasses add a compositor or take the window manager away."""

    def test_figure_pixels_and_click_through(self):
        backdrop = self.desk.desktop_backdrop(DESKTOP)
        self.addCleanup(backdrop.close)
        prog = self.start(position(600, 300))
        g = prog.wait_geometry((600, 300, WIDTH, HEIGHT))
        self.assertEqual(self.desk.compositing(), self.COMPOSITOR)

        sheet = Sheet()
        wait_for(lambda: sheet.frames_matching(self.desk.grab(*g), (g.x, g.y), DESKTOP_RGB),
                 what="the screen to show one frame of the sheet, exactly, over the desktop")
        time.sleep(1.2)  # past the first loop: from now on each frame is drawn from what changed
        shown = set()
        for _ in range(4):
            shown.update(wait_for(lambda: sheet.frames_matching(self.desk.grab(*g), (g.x, g.y), DESKTOP_RGB),
                                  what="each later frame to be exactly one of the sheet too"))
            time.sleep(0.3)
        self.assertGreater(len(shown), 1, "the animation runs")
        for _ in range(3):  # whichever frame is showing
            shot = self.desk.grab(*g)
            self.assertEqual({shot.pixel(g.x + x, g.y + y) for x, y in MARGIN_RECT}, {DESKTOP_RGB})
            self.assertNotIn(DESKTOP_RGB, {shot.pixel(g.x + x, g.y + y) for x, y in SOLID_RECT})

        # The shape that decides where input goes: the bounding shape, or the input shapes when composited.
        if self.COMPOSITOR:
            takes_input = self.desk.input_region(prog.window)
        else:
            shaped, rects = self.desk.shape(prog.window)
            self.assertTrue(shaped)
            takes_input = lambda p: inside(rects, p)  # noqa: E731
        self.assertEqual([p for p in SOLID_RECT if not takes_input(p)], [])
        self.assertEqual([p for p in MARGIN_RECT if takes_input(p)], [])

        through = [prog.to_screen(*p) for p in MARGIN[1:4]]
        on_figure = prog.to_screen(*GRIP)
        for point in through:
            self.desk.click(*point)
            wait_for(lambda: (1,) + point in backdrop.presses(), what=f"the click at {point} to reach the desktop")
        self.desk.click(*on_figure)
        sentinel = through[0]
        self.desk.click(*sentinel)
        wait_for(lambda: backdrop.presses().count((1,) + sentinel) == 2, what="the second click on the margin")
        self.assertNotIn((1,) + on_figure, backdrop.presses(), "a click on the figure reached the desktop")
        self.assertEqual(prog.geometry(), g, "a click without movement moved the window")


class SeeThroughComposited(SeeThrough):
    COMPOSITOR = True


class SeeThroughNoWindowManager(SeeThrough):
    WM = False


class Dragging(DesktopTestCase):
    """A press on the figure and a movement move the window by exactly the pointer's travel, with any
    button; a right click without movement opens the context menu instead."""

    def test_drag(self):
        start = (400, 300)
        for button, travel in [(1, (237, 141)), (3, (-151, 173)), (2, (311, -97))]:
            with self.subTest(button=button, travel=travel):
                prog = self.start(position(*start))
                g = prog.wait_geometry(start + (WIDTH, HEIGHT))
                self.drawn(prog, GRIP)
                self.desk.drag(prog.to_screen(*GRIP), travel, button)
                moved = prog.wait_geometry((g.x + travel[0], g.y + travel[1], WIDTH, HEIGHT),
                                           what=f"the window moved by {travel}")
                self.assertEqual(self.desk.popups_of(prog.pid), [], "a drag opened a menu")
                end = self.desk.pointer()
                self.desk.move_pointer(end[0] + 60, end[1] + 40)
                time.sleep(2 * PACE)
                self.assertEqual(prog.geometry(), moved, "the window still follows the pointer after the release")
                self.stop(prog)

    def test_right_click_opens_menu_and_escape_closes_it(self):
        prog = self.start(position(500, 300))
        g = prog.wait_geometry((500, 300, WIDTH, HEIGHT))
        self.drawn(prog, GRIP)
        prog.open_menu(GRIP)
        self.desk.key("Escape")
        wait_for(lambda: not self.desk.popups_of(prog.pid), what="the menu to close on Escape")
        self.assertEqual(prog.geometry(), g)
        self.assertTrue(prog.running())


class DraggingNoWindowManager(Dragging):
    WM = False


class PullBackOnActivation(DesktopTestCase):
    """A window dragged so that its centre leaves the screen stays there until it is next activated;
    then it lies flush against that edge."""

    def test_pull_back(self):
        sw, _ = SCREEN
        # grip point in the window, pointer travel, where the window is pulled to, where to click it again
        cases = [((79, 215), (0, -500), (400, 0), (79, 215)),
                 ((88, 210), (-480, 0), (0, 300), (85, 210)),
                 ((70, 210), (1445, 0), (sw - WIDTH, 300), (72, 210))]
        for grip, travel, expected, click in cases:
            with self.subTest(travel=travel):
                other = self.desk.probe_window((1000, 700, 200, 150), "a04040", "other")
                self.addCleanup(other.close)
                prog = self.start(position(400, 300))
                prog.wait_geometry((400, 300, WIDTH, HEIGHT))
                self.drawn(prog, GRIP)
                self.desk.drag(prog.to_screen(*grip), travel)
                dragged = (400 + travel[0], 300 + travel[1], WIDTH, HEIGHT)
                prog.wait_geometry(dragged, what="the window dragged off the screen")
                self.desk.activate(other.window)
                self.assertEqual(prog.geometry(), dragged, "pulled back without an activation")
                self.desk.click(dragged[0] + click[0], dragged[1] + click[1])
                prog.wait_geometry(expected + (WIDTH, HEIGHT), what=f"the window pulled back to {expected}")
                self.stop(prog)
                other.close()


class Ending(DesktopTestCase):
    """SIGTERM, SIGINT and SIGHUP end the program with status 0 after it has saved its settings."""

    def test_signals(self):
        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=signum.name):
                prog = self.start(position(321, 123))
                prog.wait_geometry((321, 123, WIDTH, HEIGHT))
                prog.signal(signum)
                self.assertEqual(prog.wait_exit(), 0)
                saved = prog.settings()
                self.assertIn("[Position]\nLeft=321\nTop=123\n", saved)

    def test_saved_position_is_where_the_window_is(self):
        # The window manager reparents the window on the way up; the program must still know where
        # its window is. Several starts, since a wrong idea of the position does not show every time.
        wrong = []
        for run in range(8):
            prog = self.start(position(321 + run, 123))
            prog.wait_geometry((321 + run, 123, WIDTH, HEIGHT))
            self.drawn(prog, GRIP)
            prog.signal(signal.SIGTERM)
            self.assertEqual(prog.wait_exit(), 0)
            saved = prog.settings()
            if f"[Position]\nLeft={321 + run}\nTop=123\n" not in saved:
                wrong.append((run, saved.split("\n[", 1)[0].replace("\n", " ")))
        self.assertEqual(wrong, [], "runs whose saved position differs from the window's (Left=321+run, Top=123)")


if __name__ == "__main__":
    unittest.main()
