"""A clean picture: no grab of the figure's area ever shows a pure-black pixel, with or without a
compositor, also while a compositor starts and stops under the running figure."""

import unittest

from flashes import count_black
from harness import DesktopTestCase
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


if __name__ == "__main__":
    unittest.main()
