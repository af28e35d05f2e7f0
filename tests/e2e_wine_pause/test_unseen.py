"""figurine.exe under Wine while its session is locked: no frames until the unlock, then the animation
goes on. The notices come from session_notice.exe, as the system would send them."""

import os
import sys
import unittest
from pathlib import Path

TESTS = Path(__file__).resolve().parent.parent
sys.path += [str(TESTS / "e2e_wine"), str(TESTS / "e2e_pause")]
from wine_desktop import TIMEOUT, WineTestCase, wait_for  # noqa: E402
from pause_desktop import Drawing, wakeup_rate, watch  # noqa: E402

POSITION = "[Position]\nLeft=500\nTop=300\n"


class SessionLock(WineTestCase):
    def notice(self, what):
        self.desk.wine(os.environ["FIGURINE_SESSION_NOTICE"], what)

    def test_a_locked_session_pauses_the_figure_until_the_unlock(self):
        prog = self.start(POSITION)
        drawing = Drawing(self.desk, prog)
        wait_for(drawing.changed, TIMEOUT, "the animation")
        animating = wakeup_rate(prog.pid, 3)
        self.notice("lock")
        wait_for(drawing.stopped, TIMEOUT, "the animation to stop")
        drawn, locked = watch(drawing, prog.pid, 3)
        self.assertEqual(drawn, [], "seconds with a frame drawn while the session was locked")
        print(f"\nfigurine.exe under Wine: {animating:.1f} wake-ups/s animating, {locked / 3:.1f}/s while locked",
              file=sys.stderr)
        self.notice("unlock")
        wait_for(drawing.changed, TIMEOUT, "the animation to go on after the unlock")


if __name__ == "__main__":
    unittest.main()
