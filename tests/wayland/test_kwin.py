"""The native Wayland front end on KWin (Plasma 5.27) with its virtual backend, a window of the
desktop's colour maximized beneath: the figure comes up as a layer surface at its place, cut out
exactly, clicks beside it reach the window, drags by every button end where released, a plain
right click opens the menu and a right drag does not, the menu works by keys (Mirror, Opacity 60 %
as the picture shows them), On Top chosen off by pointer puts it below the window (once KWin
restacks), and SIGTERM saves. On an output scaled by 1.5
it is composed at device size through the fractional scale and a viewport, and its first-run or
saved place is the one asked for, although KWin tells the scale only once the first frame is up.
Skipped where kwin_wayland is missing."""

import re
import signal
import unittest

import kwin
from sway import ALWAYS_FIGURE, BESIDE_FIGURE, ClickClient, figure_box, menu_at, parse_ini, wait_for
from test_context_menu import MIRROR, ON_TOP, OPACITY, ROW

FIRST_RUN = (908, 488)  # the designed form centred on a 1920 x 1080 output, in device pixels


def at(origin, cell_point):
    return origin[0] + cell_point[0], origin[1] + cell_point[1]


@unittest.skipUnless(kwin.available(), "kwin_wayland is not installed")
class KWinTest(unittest.TestCase):
    SCALE = "1"

    @classmethod
    def setUpClass(cls):
        cls.kwin = cls.enterClassContext(kwin.KWin(scale=cls.SCALE))
        cls.beneath = ClickClient(cls.kwin)

    def start(self, settings=None, name="figurine"):
        prog = self.kwin.start_program(settings, name=name, env={"WAYLAND_DEBUG": "1"})
        self.addCleanup(prog.stop)
        return prog

    def saved_position(self, prog):
        prog.signal(signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 0)
        position = parse_ini(prog.settings())["Position"]
        return int(position["Left"]), int(position["Top"])


class OnKWin(KWinTest):

    def test_a_layer_surface_at_its_place_cut_out_and_clicked_through(self):
        prog = self.start(name="first")
        # The whole frame matches the sheet pixel for pixel, and every pixel around it shows the
        # window beneath: the cut-out is exact.
        self.assertTrue(prog.shown_at(FIRST_RUN))
        self.assertIn("figurine: front end wayland: the compositor offers zwlr_layer_shell_v1", prog.output())
        self.assertRegex(prog.output(), r"zwlr_layer_surface_v1@\d+\.configure\(")
        before = len(self.beneath.presses())
        self.kwin.click(*at(FIRST_RUN, BESIDE_FIGURE))
        self.kwin.click(*at(FIRST_RUN, ALWAYS_FIGURE))
        self.kwin.click(20, 20)
        wait_for(lambda: len(self.beneath.presses()) >= before + 2, what="the clicks beside the figure")
        # One pixel beside the figure goes through; the figure takes the click on itself.
        self.assertEqual(self.beneath.presses()[before:], [(1, *at(FIRST_RUN, BESIDE_FIGURE)), (1, 20, 20)])
        self.assertEqual(self.saved_position(prog), FIRST_RUN)

    def test_drags_by_every_button_and_the_menu_by_a_plain_right_click(self):
        prog = self.start("[Position]\nLeft=300\nTop=100\n", name="drags")
        place = (300, 100)
        prog.shown_at(place)  # a saved place restores
        for button, travel in [(1, (400, 250)), (3, (-150, 120)), (2, (333, -17))]:
            with self.subTest(button=button):
                self.kwin.drag(at(place, ALWAYS_FIGURE), travel, button=button, steps=6)
                place = (place[0] + travel[0], place[1] + travel[1])
                prog.shown_at(place)
                self.assertFalse(menu_at(self.kwin, at(place, ALWAYS_FIGURE)), "a drag opened the menu")
        with self.subTest("a plain right click"):
            point = at(place, ALWAYS_FIGURE)
            self.kwin.click(*point, button=3)
            wait_for(lambda: menu_at(self.kwin, point), what="the menu beside the pointer")
            self.kwin.click(20, 20)  # a click elsewhere closes it
            wait_for(lambda: not menu_at(self.kwin, point), what="the menu to close")
        self.assertEqual(self.saved_position(prog), place)


    def test_on_top_off_by_the_menu_puts_the_figure_below_the_window(self):
        prog = self.start(name="below")
        prog.shown_at(FIRST_RUN)
        point = at(FIRST_RUN, ALWAYS_FIGURE)
        self.kwin.click(*point, button=3, park=False)
        wait_for(lambda: menu_at(self.kwin, point), what="the menu beside the pointer")
        self.kwin.click(point[0] + 30, point[1] + 1 + (ON_TOP - 1) * ROW + ROW // 2)  # "On Top", by pointer
        # KWin 5.27 moves a layer surface to the layer it asks for only when it next restacks its
        # windows: here when a click raises the window; until then the figure stays above it.
        self.kwin.click(20, 20)
        wait_for(lambda: figure_box(self.kwin.picture()) is None, what="the figure hidden below the window")
        # The window takes the clicks on the figure's place now.
        before = len(self.beneath.presses())
        self.kwin.click(*point)
        wait_for(lambda: self.beneath.presses()[before:] == [(1, *point)], what="the window to get the click")
        prog.signal(signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 0)
        self.assertEqual(parse_ini(prog.settings())["WindStyle"]["OnTop"], "0")


    def test_the_menu_by_keys_mirror_then_opacity_60(self):
        prog = self.start(name="keys")
        prog.shown_at(FIRST_RUN)
        point = at(FIRST_RUN, ALWAYS_FIGURE)

        def choose(*keys):
            self.kwin.click(*point, button=3, park=False)
            wait_for(lambda: menu_at(self.kwin, point), what="the menu beside the pointer")
            self.kwin.keys(*keys)
            self.kwin.park_pointer()
            wait_for(lambda: not menu_at(self.kwin, point), what="the menu to close")
        choose(*["Down"] * MIRROR, "Return")
        prog.shown_at(FIRST_RUN, mirrored=True)
        choose(*["Down"] * OPACITY, "Right", "Down", "Down", "Return")
        prog.shown_at(FIRST_RUN, mirrored=True, opacity=155)  # blended over the window, read from the picture
        prog.signal(signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 0)
        saved = parse_ini(prog.settings())
        self.assertEqual((saved["Reflect"]["Value"], saved["Transparent"]["Value"]), ("-1", "155"))


class OnKWinAtScale1_5(KWinTest):
    """158 x 374 logical pixels for the figure at 100 %, as large as at scale 1, its buffers 237 x
    561 device pixels at buffer scale 1, so nothing is scaled up. KWin first tells the integer scale
    2, then a preferred scale of 1, and 1.5 only once the first frame is committed: the figure's
    corner stays where it was put, in device pixels."""
    SCALE = "1.5"

    def wire(self, prog):
        """The program's wire log once ten frames are shown."""
        shown = re.compile(r"wl_callback@\d+\.done\(\d{4,}\)")  # frame callbacks carry a time
        return wait_for(lambda: len(shown.findall(prog.output())) >= 10 and prog.output(), what="ten frames shown")

    def shown_within(self, left, top):
        """The figure's pixels in the picture (2880 x 1620 device pixels) lie inside its window of
        237 x 561 at (left, top)."""
        box = wait_for(lambda: figure_box(self.kwin.picture()), what="the figure in the picture")
        self.assertTrue(left <= box[0] and top <= box[1] and box[2] <= left + 237 and box[3] <= top + 561, box)

    def margins(self, output):
        top, left = re.findall(r"zwlr_layer_surface_v1@\d+\.set_margin\((-?\d+), 0, 0, (-?\d+)\)", output)[-1]
        return int(left), int(top)

    def test_device_size_through_the_preferred_scale_at_the_first_run_place(self):
        prog = self.start(name="first")
        output = self.wire(prog)
        self.assertRegex(output, r"wp_fractional_scale_v1@\d+\.preferred_scale\(180\)")
        after = output[re.search(r"preferred_scale\(180\)", output).end():]
        sizes = set(re.findall(r"create_buffer\(new id wl_buffer@\d+, \d+, (\d+), (\d+), \d+, \d+\)", after))
        self.assertEqual(sizes, {("237", "561")})
        self.assertEqual(re.findall(r"wp_viewport@\d+\.set_destination\((\d+), (\d+)\)", output)[-1], ("158", "374"))
        self.assertEqual(re.findall(r"wl_surface@\d+\.set_buffer_scale\((\d+)\)", output)[-1], "1")
        self.assertEqual(re.findall(r"zwlr_layer_surface_v1@\d+\.set_size\((\d+), (\d+)\)", output)[-1], ("158", "374"))
        # The designed form centred on the 2880 x 1620 device pixels: 1388, 758, that is 925.3,
        # 505.3 logical pixels.
        self.assertEqual(self.margins(output), (925, 505))
        self.shown_within(1388, 758)
        self.assertEqual(self.saved_position(prog), (1388, 758))

    def test_a_saved_place_restores(self):
        prog = self.start("[Position]\nLeft=1428\nTop=852\n", name="restored")
        self.assertEqual(self.margins(self.wire(prog)), (952, 568))
        self.shown_within(1428, 852)
        self.assertEqual(self.saved_position(prog), (1428, 852))


if __name__ == "__main__":
    unittest.main()
