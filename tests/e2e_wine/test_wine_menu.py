"""The context menu of figurine.exe under Wine: scale, opacity, mirror, on top and autostart by menu, and
Exit, which saves, removes the Run value when autostart is off and leaves no process behind."""

import subprocess
import unittest

from wine_desktop import (DESKTOP, DESKTOP_RGB, GRIP, HEIGHT, RUN_KEY, TIMEOUT, WIDTH, Sheet, WineTestCase,
                          wait_for)

FIGURE_AT_GRIP = (88, 188, 196)  # the same in every frame, plain or mirrored


class MenuCommands(WineTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.desk.desktop_backdrop(DESKTOP)

    def colour_at(self, prog, point):
        x, y = prog.to_screen(*point)
        return self.desk.grab(x, y, 1, 1).pixel(x, y)

    def test_scale_resizes_about_the_centre(self):
        prog = self.start("[Position]\nLeft=500\nTop=300\n")
        prog.wait_geometry((500, 300, WIDTH, HEIGHT))
        self.drawn(prog)
        prog.choose(GRIP, "Scale", "200%")
        prog.wait_geometry((421, 113, 316, 748), "the window at 200 %")
        self.drawn(prog, (158, 420))
        prog.choose((158, 420), "Scale", "25%")
        prog.wait_geometry((559, 440, 40, 94), "the window at 25 %")

    def test_opacity_blends_the_figure_and_keeps_white_cut_out(self):
        prog = self.start()
        self.drawn(prog)
        self.assertEqual(self.colour_at(prog, GRIP), FIGURE_AT_GRIP)
        prog.choose(GRIP, "Opacity", "60%")
        if self.desk.compositing():
            want = tuple(round((f * 155 + d * 100) / 255) for f, d in zip(FIGURE_AT_GRIP, DESKTOP_RGB))
        else:  # Wine blends against black where no compositor can show the desktop through
            want = tuple(round(f * 155 / 255) for f in FIGURE_AT_GRIP)
        wait_for(lambda: all(abs(a - b) <= 2 for a, b in zip(self.colour_at(prog, GRIP), want)), TIMEOUT,
                 f"the figure at 60 % ({want})")
        self.assertEqual(self.colour_at(prog, (3, 100)), DESKTOP_RGB, "white stays see-through")
        prog.close_request()
        self.assertEqual(prog.wait_exit(), 0)
        self.assertIn("[Transparent]\nValue=155\n", prog.settings())

    def test_mirror_shows_the_reflected_frames(self):
        prog = self.start()
        self.drawn(prog)
        prog.choose(GRIP, "Mirror")
        sheet = Sheet()
        g = prog.geometry()

        def mirrored_frame():
            shot = self.desk.grab(g.x, g.y, g.width, g.height)
            return sheet.frames_matching(shot, (g.x, g.y), DESKTOP_RGB, mirrored=True)
        wait_for(mirrored_frame, TIMEOUT, "a mirrored frame on the screen")

    def test_on_top_and_autostart_marks_follow_the_clicks_and_exit_saves_them(self):
        prog = self.start()
        self.drawn(prog)
        self.desk.wine("reg", "add", RUN_KEY, "/v", prog.exe.name, "/t", "REG_SZ", "/d", "left over", "/f")
        prog.choose(GRIP, "On Top")
        prog.choose(GRIP, "Autostart")
        prog.open_menu(GRIP)
        marks = prog.marks()
        self.assertFalse(marks["On Top"])
        self.assertFalse(marks["Autostart"])
        self.desk.click(100, 100)
        wait_for(lambda: not prog.menus(), TIMEOUT, "the menu to close")
        prog.choose(GRIP, "Exit")
        self.assertEqual(prog.wait_exit(), 0)
        self.assertIn("[WindStyle]\nOnTop=0\n", prog.settings())
        self.assertIn("[AutoRun]\nValue=0\n", prog.settings())
        self.assertIsNone(self.desk.run_value(prog.exe.name), "autostart off removes the Run value")
        left = subprocess.run(["pgrep", "-f", str(prog.exe)], capture_output=True, text=True).stdout.split()
        self.assertEqual(left, [], "no process of the program is left")

    def test_shift_f10_and_the_menu_key_open_the_menu_at_the_figure(self):
        prog = self.start("[Position]\nLeft=400\nTop=300\n")
        self.drawn(prog)
        prog.open_menu(GRIP)  # after the menu the program has the keyboard, as after a click on Windows
        self.desk.click(100, 100)
        wait_for(lambda: not prog.menus(), TIMEOUT, "the menu to close")
        for key in ("shift+F10", "Menu"):
            self.desk.x("xdotool", "key", "--window", str(prog.window), key)
            menu = wait_for(prog.menus, TIMEOUT, f"the menu of {key}")[0]
            g = self.desk.geometry(menu)
            self.assertEqual((g.x, g.y), (400 + WIDTH // 2, 300 + HEIGHT // 2), f"{key}: the menu at the figure's centre")
            self.desk.click(100, 100)
            wait_for(lambda: not prog.menus(), TIMEOUT, f"the menu of {key} to close")


class MenuCommandsComposited(MenuCommands):
    COMPOSITOR = True


if __name__ == "__main__":
    unittest.main()
