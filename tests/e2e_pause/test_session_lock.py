"""The session's lock as logind reports it (LockedHint on the system bus, here a stand-in on a private
bus): while the session is locked the figure draws nothing; after the unlock it goes on. Also when the
session was locked before the program started, when a change only invalidates the value (it is read
again), and the menu of a paused figure."""

import unittest

from pause_desktop import Drawing, FakeLogind, watch
from harness import TIMEOUT, DesktopTestCase, wait_for

POSITION = "[Position]\nLeft=500\nTop=300\n"
GRIP = (79, 210)       # figure in every frame at 100 %
HALF_GRIP = (40, 105)  # and at 50 %
SCALE_50 = ["Down"] * 3 + ["Right"] + ["Down"] * 3 + ["Return"]  # Scale > 50%


class SessionLock(DesktopTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        (cls.desk.tmp / "bus").mkdir()
        cls.login = cls.enterClassContext(FakeLogind(cls.desk.tmp / "bus"))

    def test_a_locked_session_pauses_the_figure_until_the_unlock(self):
        for locked_at_start, with_value in ((False, True), (True, True), (False, False)):
            with self.subTest(locked_at_start=locked_at_start, change_with_value=with_value):
                self.login.announce(True)
                self.login.lock(locked_at_start)
                self.login.announce(with_value)
                prog = self.start(POSITION, env={"DBUS_SYSTEM_BUS_ADDRESS": self.login.address})
                wait_for(lambda: f"GetSessionByPID {prog.pid}" in self.login.asked(), TIMEOUT,
                         "the program to ask for its own session")
                drawing = Drawing(self.desk, prog)
                if not locked_at_start:
                    wait_for(drawing.changed, TIMEOUT, "the animation")
                    self.login.lock(True)
                wait_for(drawing.stopped, TIMEOUT, "the animation to stop")
                drawn, wakeups = watch(drawing, prog.pid, 3)
                self.assertEqual(drawn, [], "seconds with a frame drawn while the session was locked")
                self.assertLessEqual(wakeups, 6, "wake-ups in 3 s of a locked session")
                self.login.lock(False)
                wait_for(drawing.changed, TIMEOUT, "the animation to go on after the unlock")
                self.stop(prog)

    # Say the pause lags behind the screen: the user can reach the figure before the unlock is known.
    def test_a_paused_figure_answers_the_menu_at_once_and_draws_its_new_size(self):
        self.login.announce(True)
        self.login.lock(False)
        prog = self.start(POSITION, env={"DBUS_SYSTEM_BUS_ADDRESS": self.login.address})
        drawing = Drawing(self.desk, prog)
        wait_for(drawing.changed, TIMEOUT, "the animation")
        self.login.lock(True)
        wait_for(drawing.stopped, TIMEOUT, "the animation to stop")
        prog.choose(GRIP, *SCALE_50)
        prog.wait_geometry((539, 393, 79, 187))
        self.drawn(prog, HALF_GRIP)
        self.assertTrue(drawing.stopped(), "one frame at the new size, and no animation")
        self.login.lock(False)
        wait_for(drawing.changed, TIMEOUT, "the animation to go on after the unlock")


if __name__ == "__main__":
    unittest.main()
