"""The X screen saver under a running figure: while it runs the program draws nothing and hardly wakes
up; when it ends the animation goes on. Figures (wake-ups a second, how long the animation took to go
on) are printed for the record; the bound asserted is one wake-up a second."""

import sys
import time
import unittest

from pause_desktop import SECONDS_COUNTED, Drawing, wakeup_rate, watch
from harness import TIMEOUT, DesktopTestCase, wait_for

POSITION = "[Position]\nLeft=500\nTop=300\n"


class ScreenSaver(DesktopTestCase):
    def test_no_frames_and_hardly_a_wakeup_while_the_screen_saver_runs_then_the_animation_goes_on(self):
        prog = self.start(POSITION)
        drawing = Drawing(self.desk, prog)
        wait_for(drawing.changed, TIMEOUT, "the animation")
        animating = wakeup_rate(prog.pid, 3)

        self.desk.x("xset", "s", "activate")
        wait_for(drawing.stopped, TIMEOUT, "the animation to stop")
        drawn, paused = watch(drawing, prog.pid, SECONDS_COUNTED)
        self.assertEqual(drawn, [], "seconds with a frame drawn while the screen saver ran")
        self.assertLessEqual(paused, SECONDS_COUNTED, f"wake-ups in {SECONDS_COUNTED} s of the screen saver")

        self.desk.x("xset", "s", "reset")
        ended = time.monotonic()
        wait_for(drawing.changed, TIMEOUT, "the animation to go on", interval=0.01)
        resumed = time.monotonic() - ended
        print(f"\n{type(self).__name__}: {animating:.1f} wake-ups/s animating, {paused / SECONDS_COUNTED:.2f}/s while "
              f"the screen saver ran; a new frame {1000 * resumed:.0f} ms after its end", file=sys.stderr)


class ScreenSaverUnderACompositor(ScreenSaver):
    COMPOSITOR = True


if __name__ == "__main__":
    unittest.main()
