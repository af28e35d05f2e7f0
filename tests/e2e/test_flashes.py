"""A clean picture: no grab of the figure's area ever shows a pure-black pixel, with or without a
compositor, also while a compositor starts and stops under the running figure."""

import time
import unittest

from flashes import BackgroundCount, count_black
from harness import DesktopTestCase, wait_for, x11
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


class CompositorComingAndGoing(DesktopTestCase):
    """xcompmgr started and stopped under the running figure while its area, and a strip of
    desktop beside it, is grabbed all the time: within 200 ms of each change of owner of
    _NET_WM_CM_S0 the figure is cut out the other way, and no grab holds a black pixel, but in two
    instants that are not the program's:

    - When xcompmgr takes over, it shows the whole screen black for a moment before its first
      picture: the strip of desktop beside the figure is all black in the same grab. Just before
      that blank screen, while it redirects the windows, a grab can show the window's see-through
      pixels black without their shape; so from the start until the last grab of its blank screen
      the picture is the compositor's.
    - When a compositor exits, the X server shows every 32-bit window's own pixels itself, the
      see-through ones black, until their program has heard of it; this one then cuts the window
      out again within a few milliseconds. Only the see-through pixels show it, never the desktop
      beside. (A bounding shape kept under the compositor would narrow this, at about 0.2 % of a
      core all the time.)"""

    STOP_FLASH_SECONDS = 0.02   # how long after the compositor's exit a grab may still show it
    STOP_FLASH_SHARE = 0.6      # of the window's pixels, at most: the see-through ones
    START_SECONDS = 0.3         # after xcompmgr is started
    BESIDE = 32                 # columns of desktop grabbed left of the figure

    def areas(self, chain, kind):
        return [x11.shape_area(self.desk.display, window, kind) for window in chain]

    def cut(self, chain):
        """"alpha": the input shape is the pose and alpha does the rest; "shape": the bounding shape
        is the pose and clicks land on all of it; "none": nothing is cut out."""
        if x11.cut_by_alpha(self.desk.display, chain):
            return "alpha"
        return "shape" if min(self.areas(chain, x11.SHAPE_BOUNDING)) < WIDTH * HEIGHT else "none"

    def switched(self, chain, cut, owned):
        wait_for(lambda: self.desk.compositing() == owned, what=f"_NET_WM_CM_S0 {'owned' if owned else 'free'}",
                 interval=0.02)
        changed = time.monotonic()
        wait_for(lambda: self.cut(chain) == cut, what=f"the figure cut out by {cut}", interval=0.005)
        return time.monotonic() - changed

    def comings_and_goings(self, cycles, composited_seconds, bare_seconds):
        """Starts and stops xcompmgr `cycles` times while grabbing; asserts every switch within 200
        ms and returns (grabs, unexplained black grabs)."""
        backdrop = self.desk.desktop_backdrop(DESKTOP)
        self.addCleanup(backdrop.close)
        prog = self.start(position(600, 300))
        g = prog.wait_geometry((600, 300, WIDTH, HEIGHT))
        self.drawn(prog, GRIP)
        chain = [prog.window] + self.desk.frames_around(prog.window)
        self.assertEqual(self.cut(chain), "shape")
        # Once every pose has been shown the window holds all of them and the frame only the pose.
        wait_for(lambda: self.areas(chain, x11.SHAPE_BOUNDING)[0] > min(self.areas(chain, x11.SHAPE_BOUNDING)),
                 what="the window to hold every pose")
        grabs = BackgroundCount(self.desk, g, self.BESIDE)
        delays, starts, stops = [], [], []
        for _ in range(cycles):
            starts.append(time.monotonic())
            compositor = self.desk.spawn("xcompmgr", ["xcompmgr"])
            delays.append(self.switched(chain, "alpha", True))
            time.sleep(composited_seconds)
            stops.append(time.monotonic())
            compositor.terminate()
            compositor.wait()
            self.desk.forget(compositor)
            delays.append(self.switched(chain, "shape", False))
            time.sleep(bare_seconds)
        count, black = grabs.finish()
        self.assertLess(max(delays), 0.2, f"seconds from the change of owner to the other cut: {delays}")
        # The server took each picture between its request and its answer: a grab counts as in a
        # moment when the two spans meet.
        def during(asked, answered, moments, seconds):
            return any(asked < moment + seconds and answered >= moment for moment in moments)
        # Each start's takeover: from the start to the answer of the last grab of its blank screen.
        takeovers = []
        for start in starts:
            blank = [answered for asked, answered, _, beside in black
                     if beside == self.BESIDE * HEIGHT and during(asked, answered, [start], self.START_SECONDS)]
            if blank:
                takeovers.append((start, max(blank)))
        def explained(asked, answered, n, beside):
            at_exit = during(asked, answered, stops, self.STOP_FLASH_SECONDS)
            taking_over = any(asked < end and answered >= start for start, end in takeovers)
            return (at_exit and beside == 0 and n <= self.STOP_FLASH_SHARE * WIDTH * HEIGHT) or taking_over
        # Each unexplained grab with the seconds since the stop before it (asked, answered).
        def since_stop(asked):
            return max((stop for stop in stops if stop <= asked), default=stops[0])
        unexplained = [(round(asked - since_stop(asked), 4), round(answered - since_stop(asked), 4), n, beside)
                       for asked, answered, n, beside in black if not explained(asked, answered, n, beside)]
        return count, unexplained

    def test_switches_within_200_ms_without_a_black_grab(self):
        count, unexplained = self.comings_and_goings(2, 0.5, 0.5)
        self.assertGreater(count, 200, "grabs taken")
        self.assertEqual(unexplained, [], f"black grabs (seconds after the stop before: asked, answered; pixels, "
                                          f"beside) of {count}")

    def test_ten_exits_and_the_hull_taken_after_each_without_a_black_grab(self):
        """After an exit the window goes from the exact poses back to the union of poses about a
        second later: each stop is followed by 1.5 s without a compositor, past that switch."""
        count, unexplained = self.comings_and_goings(10, 0.4, 1.5)
        self.assertGreater(count, 2000, "grabs taken")
        self.assertEqual(unexplained, [], f"black grabs (seconds after the stop before: asked, answered; pixels, "
                                          f"beside) of {count}")


if __name__ == "__main__":
    unittest.main()
