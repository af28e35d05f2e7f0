"""The figure on a scaled output of headless sway: composed at the output's device size (twice as
many pixels each way, drawn one to one, not scaled up by the compositor), placed and dragged in
device pixels."""

import signal
import unittest

from sway import ALWAYS_FIGURE, Sway, figure_box, parse_ini, wait_for


class OutputScale2(unittest.TestCase):

    def assertInBox(self, prog, origin, sway=None):
        """The figure fills most of the 316 x 748 device pixels at origin and nothing outside them."""
        sway = sway or self.sway

        def placed():
            box = figure_box(sway.picture())
            return box and box[0] >= origin[0] and box[1] >= origin[1] and box[2] <= origin[0] + 316 and \
                box[3] <= origin[1] + 748 and box[2] - box[0] > 230 and box[3] - box[1] > 690 and box
        wait_for(placed, what=f"the figure in the 316 x 748 box at {origin}")

    @classmethod
    def setUpClass(cls):
        cls.sway = cls.enterClassContext(Sway(scale=2))

    def test_composed_at_device_size_and_placed_in_device_pixels(self):
        prog = self.sway.start_program("[Position]\nLeft=400\nTop=200\n", env={"XDG_RUNTIME_DIR": str(self.sway.tmp)})
        self.addCleanup(prog.stop)
        self.assertInBox(prog, (400, 200))
        # The pointer moves in the layout's logical pixels, half the device pixels.
        grip = (400 + 2 * ALWAYS_FIGURE[0], 200 + 2 * ALWAYS_FIGURE[1])
        self.sway.drag((grip[0] // 2, grip[1] // 2), (-50, 30), button=1)
        self.assertInBox(prog, (300, 260))
        prog.signal(signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 0)
        self.assertEqual(parse_ini(prog.settings())["Position"], {"Left": "300", "Top": "260"})


class ScaleChangedWhileRunning(unittest.TestCase):

    def test_the_figure_follows_the_output_to_scale_2(self):
        with Sway() as sway:
            prog = sway.start_program("[Position]\nLeft=400\nTop=200\n", env={"XDG_RUNTIME_DIR": str(sway.tmp)})
            self.addCleanup(prog.stop)
            prog.shown_at((400, 200))
            sway.swaymsg("output", "HEADLESS-1", "scale", "2")
            sway.park_pointer()
            # Twice as many device pixels each way, about the same centre: 316 x 748 at (321, 13).
            left, top = 400 + (158 - 316) // 2, 200 + (374 - 748) // 2
            OutputScale2.assertInBox(self, prog, (left, top), sway)


if __name__ == "__main__":
    unittest.main()
