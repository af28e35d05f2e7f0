"""The figure's output on sway: scaled (composed at the output's device size, twice as many pixels
each way, drawn one to one, not scaled up by the compositor, placed and dragged in device pixels),
and going away (the figure moves to an output that remains and lives on there; with none left it
ends and saves)."""

import signal
import unittest

from sway import ALWAYS_FIGURE, NestedSway, Sway, figure_box, frames_shown, menu_at, parse_ini, wait_for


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


# The row of Mirror in the menu, as Down presses reach it from a menu with none lit.
MIRROR_ROW = 4


class OutputRemoved(unittest.TestCase):
    """Outputs of a sway nested in a headless one, removed as a monitor unplugged is."""
    XWAYLAND = False

    def nested_sway(self, outputs):
        return NestedSway(outputs, xwayland=self.XWAYLAND)

    def start(self, sway, settings):
        prog = sway.start_program(settings, env={"XDG_RUNTIME_DIR": str(sway.tmp)})
        self.addCleanup(prog.stop)
        return prog

    def test_the_figure_moves_to_the_output_that_remains_and_lives_on_there(self):
        # WL-1 1600 x 900, the figure's; WL-2 1024 x 600 to its right in the layout.
        with self.nested_sway([(1600, 900, 0, 0), (1024, 600, 1600, 0)]) as sway:
            prog = self.start(sway, "[Position]\nLeft=1000\nTop=420\n[Transparent]\nValue=155\n")
            prog.shown_at((1000, 420), opacity=155)
            sway.unplug("WL-1")
            sway.follow_layout()
            # Same offsets on WL-2, where its centre (1079, 607) lies beyond the right and bottom
            # edges: pulled back flush against both, as translucent as before. The picture is
            # WL-2's alone now.
            prog.shown_at((866, 226), opacity=155)
            pictures = set()

            def animating():
                pictures.add(tuple(frames_shown(sway.picture(), (866, 226), opacity=155)))
                return len(pictures - {()}) >= 3
            wait_for(animating, what="three frames of the figure on WL-2")

            def on_wl2(x, y):
                return x + 1600, y
            sway.drag(on_wl2(866 + ALWAYS_FIGURE[0], 226 + ALWAYS_FIGURE[1]), (-400, -150))
            prog.shown_at((466, 76), opacity=155)
            grip = (466 + ALWAYS_FIGURE[0], 76 + ALWAYS_FIGURE[1])
            sway.click(*on_wl2(*grip), button=3, park=False)
            wait_for(lambda: menu_at(sway, grip), what="the menu on WL-2")
            sway.keys(*["Down"] * MIRROR_ROW, "Return")
            sway.park_pointer()
            prog.shown_at((466, 76), mirrored=True, opacity=155)
            prog.signal(signal.SIGTERM)
            self.assertEqual(prog.wait_exit(), 0)
            saved = parse_ini(prog.settings())
            self.assertEqual((saved["Position"], saved["Reflect"]), ({"Left": "466", "Top": "76"}, {"Value": "-1"}))

    def test_on_a_remaining_output_of_scale_2_the_figure_is_composed_at_its_device_size(self):
        with self.nested_sway([(1280, 800, 0, 0), (2048, 1200, 1280, 0, 2)]) as sway:
            prog = self.start(sway, "[Position]\nLeft=1000\nTop=420\n")
            # (The picture of the whole layout would be at the larger scale.)
            wait_for(lambda: frames_shown(sway.picture("WL-1"), (1000, 420)), what="the figure on WL-1")
            sway.unplug("WL-1")
            # Twice as many device pixels each way, about the same centre: 316 x 748 at (921, 233).
            OutputScale2.assertInBox(self, prog, (921, 233), sway)
            prog.signal(signal.SIGTERM)
            self.assertEqual(prog.wait_exit(), 0)
            self.assertEqual(parse_ini(prog.settings())["Position"], {"Left": "921", "Top": "233"})

    def test_with_no_output_left_the_program_ends_and_saves(self):
        with self.nested_sway([(1280, 800, 0, 0)]) as sway:
            prog = self.start(sway, "[Position]\nLeft=300\nTop=200\n")
            prog.shown_at((300, 200))
            sway.drag((300 + ALWAYS_FIGURE[0], 200 + ALWAYS_FIGURE[1]), (100, 50))
            prog.shown_at((400, 250))
            sway.unplug("WL-1")
            self.assertEqual(prog.wait_exit(), 0)
            self.assertEqual(parse_ini(prog.settings())["Position"], {"Left": "400", "Top": "250"})


if __name__ == "__main__":
    unittest.main()
