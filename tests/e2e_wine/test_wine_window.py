"""figurine.exe under Wine on Xvfb + openbox: placement, the see-through and click-through parts, dragging
with the left and the right button, the context menu on a plain right click, the save on a close request
and the restore at the next start."""

import unittest

from wine_desktop import (BACKGROUND, DESKTOP, DESKTOP_RGB, GRIP, HEIGHT, TIMEOUT, WIDTH, WineTestCase,
                          wait_for)

FIRST_RUN_INI = ("[Execute]\nValue=...\n[Position]\nLeft={left}\nTop={top}\n[WindStyle]\nOnTop=1\n[Transparent]\n"
                 "Value=255\n[Reflect]\nValue=0\n[Scale]\nValue=1\n[AutoRun]\nValue=1\n")


class FigureWindow(WineTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.backdrop = cls.desk.desktop_backdrop(DESKTOP)

    def colour_at(self, prog, point):
        x, y = prog.to_screen(*point)
        return self.desk.grab(x, y, 1, 1).pixel(x, y)

    def test_first_start_centres_the_frame_around_the_designed_window(self):
        prog = self.start()
        prog.wait_geometry((908, 488, WIDTH, HEIGHT))
        self.assertIsNone(prog.settings(), "nothing is written before the program ends")
        # A tool window: no frame, no taskbar or switcher entry (the window manager never lists it).
        self.assertEqual(self.desk._xwininfo(prog.window).get("Override Redirect State"), "yes")
        clients = self.desk.root_property("_NET_CLIENT_LIST") or []
        self.assertNotIn(prog.window, [int(c.split("#")[-1], 16) for c in clients])

    def test_a_restored_position_off_the_screen_is_pulled_back_when_shown(self):
        cases = [((300, -200), (300, 0)), ((300, -180), (300, -180)), ((300, 893), (300, 706)),
                 ((-79, 400), (0, 400)), ((1841, 400), (1762, 400))]
        for (left, top), expected in cases:
            prog = self.start(f"[Position]\nLeft={left}\nTop={top}\n", name=f"fig-pull-{left}-{top}")
            prog.wait_geometry(expected + (WIDTH, HEIGHT), f"the window restored at {(left, top)}")
            self.stop(prog)

    def test_white_is_see_through_and_click_through_and_the_figure_is_not(self):
        prog = self.start()
        self.drawn(prog)
        wait_for(lambda: self.colour_at(prog, BACKGROUND) == DESKTOP_RGB, TIMEOUT, "the desktop to show through the background")
        self.assertNotEqual(self.colour_at(prog, GRIP), DESKTOP_RGB)
        before = len(self.backdrop.presses())
        self.desk.click(*prog.to_screen(*BACKGROUND))
        wait_for(lambda: len(self.backdrop.presses()) > before, TIMEOUT, "the click to reach the desktop beneath")
        before = len(self.backdrop.presses())
        self.desk.click(*prog.to_screen(*GRIP))
        self.assertEqual(len(self.backdrop.presses()), before, "a click on the figure stays with the figure")

    def test_left_and_right_drags_move_the_window_and_open_no_menu(self):
        prog = self.start("[Position]\nLeft=400\nTop=300\n")
        prog.wait_geometry((400, 300, WIDTH, HEIGHT))
        self.drawn(prog)
        self.desk.drag(prog.to_screen(*GRIP), (160, 80), button=1)
        prog.wait_geometry((560, 380, WIDTH, HEIGHT), "the window after a left drag")
        self.desk.drag(prog.to_screen(*GRIP), (-200, 40), button=3)
        prog.wait_geometry((360, 420, WIDTH, HEIGHT), "the window after a right drag")
        self.assertEqual(prog.menus(), [], "a right drag opens no menu")
        prog.close_request()
        self.assertEqual(prog.wait_exit(), 0)
        self.assertIn("[Position]\nLeft=360\nTop=420\n", prog.settings())

    def test_clicks_drags_and_the_menu_leave_the_window_to_itself(self):
        """Nothing the user does activates the figure's window: an activated window would be mapped
        again as a managed one, whose first menu closes at once, whose left drags become the window
        manager's (which may drop them) and whose every frame re-sends its window-manager state."""
        prog = self.start("[Position]\nLeft=400\nTop=300\n")
        self.drawn(prog)
        self.desk.quick_click(*prog.to_screen(*GRIP), button=3)
        wait_for(prog.menus, TIMEOUT, "the menu of the first right click after the start")
        self.assertEqual(len(prog.marks()), 8, "the menu stays open to be read")
        self.desk.click(100, 100)
        wait_for(lambda: not prog.menus(), TIMEOUT, "the menu to close on a click elsewhere")
        self.desk.quick_click(*prog.to_screen(*GRIP))
        left, top = 400, 300
        for travel in [(120, 40), (-60, 90), (200, -150), (-90, -30), (15, 10), (-185, 40)]:
            self.desk.drag(prog.to_screen(*GRIP), travel, button=1)
            left, top = left + travel[0], top + travel[1]
            prog.wait_geometry((left, top, WIDTH, HEIGHT), f"the window after a left drag by {travel}")
        self.assertTrue(self.desk.unmanaged(prog.window), "still an override-redirect window of its own")

    def test_a_plain_right_click_opens_the_menu_and_a_click_elsewhere_closes_it(self):
        prog = self.start()
        self.drawn(prog)
        for attempt in ("first", "second"):  # a dismissed menu leaves nothing stuck
            prog.open_menu(GRIP)
            self.assertEqual(prog.marks(), {"On Top": True, "Opacity": False, "Scale": False, "Mirror": False,
                                            "Shortcut For": False, "Autostart": True, "About...": False, "Exit": False})
            self.desk.click(100, 100)
            wait_for(lambda: not prog.menus(), TIMEOUT, f"the {attempt} menu to close on a click elsewhere")

    def test_a_close_request_saves_into_app_data_and_registers_the_quoted_path(self):
        prog = self.start()
        self.drawn(prog)
        prog.close_request()
        self.assertEqual(prog.wait_exit(), 0)
        self.assertEqual(prog.settings(), FIRST_RUN_INI.format(left=908, top=488))
        windows_path = "Z:" + str(prog.exe).replace("/", "\\")
        self.assertEqual(self.desk.run_value(prog.exe.name), ("REG_SZ", f'"{windows_path}"'))

    def test_the_end_of_the_session_saves_like_a_close(self):
        prog = self.start("[Position]\nLeft=300\nTop=100\n")
        self.drawn(prog)
        self.desk.end_session()
        prog.wait_exit(3 * TIMEOUT)
        self.assertEqual(prog.settings(), "[Position]\nLeft=300\nTop=100\n" + FIRST_RUN_INI.split("[Position]")[0] +
                         FIRST_RUN_INI.split("Top={top}\n")[1], "existing keys in place, new sections after them")

    def test_a_cancelled_end_of_the_session_runs_on_and_the_next_close_saves(self):
        prog = self.start("[Position]\nLeft=300\nTop=100\n")
        self.drawn(prog)
        self.desk.helper("end-session-cancelled")  # fails unless the figure let the session end
        self.assertIn("[Position]\nLeft=300\nTop=100\n", prog.settings(), "saved when the system asked")
        self.assertTrue(prog.running())
        self.desk.drag(prog.to_screen(*GRIP), (160, 80), button=1)
        prog.wait_geometry((460, 180, WIDTH, HEIGHT), "the window dragged after the log-off was called off")
        prog.close_request()
        self.assertEqual(prog.wait_exit(), 0)
        self.assertIn("[Position]\nLeft=460\nTop=180\n", prog.settings(), "the close after it saves again")

    def test_choices_are_restored_at_the_next_start(self):
        saved = ("[Execute]\nValue=...\n[Position]\nLeft=300\nTop=100\n[WindStyle]\nOnTop=0\n[Transparent]\n"
                 "Value=155\n[Reflect]\nValue=-1\n[Scale]\nValue=1.5\n[AutoRun]\nValue=0\n")
        prog = self.start(saved)
        prog.wait_geometry((300, 100, 237, 561))
        prog.close_request()
        self.assertEqual(prog.wait_exit(), 0)
        self.assertEqual(prog.settings(), saved, "what was restored is saved unchanged")
        self.assertIsNone(self.desk.run_value(prog.exe.name), "autostart off: no Run value")


class FigureWindowComposited(FigureWindow):
    COMPOSITOR = True


if __name__ == "__main__":
    unittest.main()
