"""The figure on headless sway through the native Wayland front end: where it comes up and comes
back, the cut-out and click-through, drags by every button, and every way out saving."""

import os
import signal
import unittest

from sway import (ALWAYS_FIGURE, BESIDE_FIGURE, SHEET, ClickClient, HarnessError, Sway, parse_ini,  # noqa: F401
                  wait_for)

FIRST_RUN = (908, 488)


class SwayTest(unittest.TestCase):
    XWAYLAND = False

    @classmethod
    def setUpClass(cls):
        cls.sway = cls.enterClassContext(Sway(xwayland=cls.XWAYLAND))

    def start(self, settings=None, name="figurine", **kwargs):
        prog = self.sway.start_program(settings, name=name, env={"XDG_RUNTIME_DIR": str(self.sway.tmp)}, **kwargs)
        self.addCleanup(prog.stop)
        return prog

    def at(self, origin, cell_point):
        return origin[0] + cell_point[0], origin[1] + cell_point[1]


class Placement(SwayTest):

    def test_first_run_then_restored_after_a_restart(self):
        prog = self.start(name="first")
        # The whole frame matches the sheet pixel for pixel, and every pixel around the figure
        # shows the desktop: the cut-out is exact.
        self.assertTrue(prog.shown_at(FIRST_RUN))
        self.assertIn("figurine: front end wayland: the compositor offers zwlr_layer_shell_v1", prog.output())
        self.sway.drag(self.at(FIRST_RUN, ALWAYS_FIGURE), (-608, -388))
        prog.shown_at((300, 100))
        prog.signal(signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 0)
        saved = parse_ini(prog.settings())
        self.assertEqual((saved["Position"]["Left"], saved["Position"]["Top"]), ("300", "100"))
        again = self.start(prog.settings(), name="again")
        again.shown_at((300, 100))

    def test_negative_margins_hang_off_the_top_left_corner(self):
        # An enlarged figure's window may start above and left of the output.
        prog = self.start("[Position]\nLeft=-20\nTop=-30\n", name="corner")
        picture_origin = (-20, -30)
        # The part on the output is the frame's part at that offset.
        def shown():
            picture = self.sway.picture()
            return SHEET.frames_matching(picture, picture_origin, (0x30, 0x70, 0xa0))
        self.assertTrue(wait_for(shown, what="the figure hanging off the corner"))


class Input(SwayTest):

    def test_clicks_beside_the_figure_reach_the_window_beneath(self):
        beneath = ClickClient(self.sway)
        self.addCleanup(beneath.close)
        prog = self.start(name="click-through")
        prog.shown_at(FIRST_RUN)
        self.sway.click(*self.at(FIRST_RUN, BESIDE_FIGURE))
        self.sway.click(*self.at(FIRST_RUN, ALWAYS_FIGURE))
        self.sway.click(20, 20)
        wait_for(lambda: len(beneath.presses()) >= 2, what="the clicks beside the figure")
        # One pixel beside the figure goes through; the figure takes the click on itself.
        self.assertEqual(beneath.presses(), [(1, *self.at(FIRST_RUN, BESIDE_FIGURE)), (1, 20, 20)])

    def test_drags_by_every_button_end_where_released(self):
        origin = FIRST_RUN
        for button, travel in [(1, (-300, -200)), (3, (250, 120)), (2, (-17, 333)), (1, (401, -3))]:
            with self.subTest(button=button, travel=travel):
                prog = self.start(f"[Position]\nLeft={origin[0]}\nTop={origin[1]}\n", name=f"drag-{button}")
                try:
                    prog.shown_at(origin)
                    self.sway.drag(self.at(origin, ALWAYS_FIGURE), travel, button=button, steps=6)
                    moved = (origin[0] + travel[0], origin[1] + travel[1])
                    prog.shown_at(moved)
                    prog.signal(signal.SIGTERM)
                    prog.wait_exit()
                    saved = parse_ini(prog.settings())["Position"]
                    self.assertEqual((int(saved["Left"]), int(saved["Top"])), moved)
                finally:
                    prog.stop()


class Endings(SwayTest):

    def test_every_way_out_saves_and_leaves_no_process(self):
        for ending in ["SIGTERM", "SIGINT", "SIGHUP"]:
            with self.subTest(ending=ending):
                prog = self.start("[Position]\nLeft=100\nTop=50\n[Transparent]\nValue=205\n", name=f"end-{ending}")
                prog.shown_at((100, 50), opacity=205)
                prog.signal(getattr(signal, ending))
                self.assertEqual(prog.wait_exit(), 0)
                saved = parse_ini(prog.settings())
                self.assertEqual(saved["Position"], {"Left": "100", "Top": "50"})
                self.assertEqual(saved["Transparent"]["Value"], "205")


class CompositorGone(unittest.TestCase):

    def test_killing_the_compositor_saves_and_ends_the_program(self):
        with Sway() as sway:
            prog = sway.start_program("[Position]\nLeft=120\nTop=70\n", env={"XDG_RUNTIME_DIR": str(sway.tmp)})
            prog.shown_at((120, 70))
            os.kill(sway.sway.pid, signal.SIGKILL)
            self.assertEqual(prog.wait_exit(), 0)
            self.assertEqual(parse_ini(prog.settings())["Position"], {"Left": "120", "Top": "70"})


if __name__ == "__main__":
    unittest.main()
