"""The session's lock as logind reports it (LockedHint on the system bus, here a stand-in on a private
bus): while the session is locked the figure draws nothing; after the unlock it goes on. Also when the
session was locked before the program started, when a change only invalidates the value (it is read
again), the menu of a paused figure, and a map request lost while the session was locked."""

import sys
import time
import unittest

from pause_desktop import Drawing, FakeLogind, watch
from harness import TIMEOUT, DesktopTestCase, wait_for

POSITION = "[Position]\nLeft=500\nTop=300\n"
GRIP = (79, 210)       # figure in every frame at 100 %
HALF_GRIP = (40, 105)  # and at 50 %
SCALE_50 = ["Down"] * 3 + ["Right"] + ["Down"] * 3 + ["Return"]  # Scale > 50%
SECONDS_LOCKED = 3
LAST_MAP_CHECK = 10  # seconds after the show: the program's last look whether its window was mapped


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
                drawn, wakeups = watch(drawing, prog.pid, SECONDS_LOCKED)
                self.assertEqual(drawn, [], "seconds with a frame drawn while the session was locked")
                self.assertLessEqual(wakeups, SECONDS_LOCKED, f"wake-ups in {SECONDS_LOCKED} s of a locked session")
                print(f"\n{type(self).__name__}: {wakeups} wake-ups in {SECONDS_LOCKED} s of a locked session "
                      f"(locked at start: {locked_at_start})", file=sys.stderr)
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

    # A window manager that is still starting can lose the request to map the window. The program
    # asks again a few seconds after the show; a lock then only puts that off until the unlock.
    def test_a_map_lost_while_the_session_is_locked_is_asked_for_again_after_the_unlock(self):
        self.login.announce(True)
        self.login.lock(True)
        prog = self.start(POSITION, env={"DBUS_SYSTEM_BUS_ADDRESS": self.login.address})
        shown = time.monotonic()  # the program showed its window before this
        wait_for(lambda: f"GetSessionByPID {prog.pid}" in self.login.asked(), TIMEOUT,
                 "the program to ask for its own session")
        self.desk.x("xdotool", "windowunmap", str(prog.window))  # the map the window manager lost
        time.sleep(max(0.0, shown + LAST_MAP_CHECK + 1 - time.monotonic()))  # the lock outlasts every look
        self.login.lock(False)
        wait_for(lambda: self.desk.viewable(prog.window), TIMEOUT, "the window to be mapped again after the unlock")


if __name__ == "__main__":
    unittest.main()
