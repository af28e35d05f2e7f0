"""The context menu and its commands on headless sway through the native Wayland front end: opened
by a plain right click (a right drag moves the figure instead), used by pointer and by keys, every
command as the picture shows it, On Top as the layer above or below the windows, the figure on every
workspace, and the bound file opened by a double-click with the click heard."""

import json
import os
import signal
import sys
import unittest
from pathlib import Path

from sway import MENU, ALWAYS_FIGURE, ClickClient, Sway, figure_box, menu_at, near, parse_ini, wait_for

sys.path.append(str(Path(__file__).resolve().parent.parent / "e2e_launcher"))
from launcher_desktop import XDG_OPEN, SoundServer, wav_pcm  # noqa: E402

START = (908, 488)
LIT = (61, 122, 214)    # the row under the pointer or the keys
ROW = 24                # a menu row, in surface pixels
# Rows from the top, as Down presses reach them from a menu with none lit.
ON_TOP, OPACITY, SCALE, MIRROR, SHORTCUT, AUTOSTART, ABOUT, EXIT = range(1, 9)


def grip(origin):
    return origin[0] + ALWAYS_FIGURE[0], origin[1] + ALWAYS_FIGURE[1]


class MenuTest(unittest.TestCase):
    XWAYLAND = False

    @classmethod
    def setUpClass(cls):
        cls.sway = cls.enterClassContext(Sway(xwayland=cls.XWAYLAND))

    def start(self, settings=f"[Position]\nLeft={START[0]}\nTop={START[1]}\n", name="figurine", env=None, shown=True):
        prog = self.sway.start_program(settings, name=name, env={"XDG_RUNTIME_DIR": str(self.sway.tmp), **(env or {})})
        self.addCleanup(prog.stop)
        if shown:
            prog.shown_at(START)
        return prog

    def menu_at(self, point):
        return menu_at(self.sway, point)

    def open_menu(self, at):
        self.sway.click(*at, button=3, park=False)
        wait_for(lambda: self.menu_at(at), what=f"the menu at {at}")

    def choose(self, *keys, at=None):
        at = at or grip(START)
        self.open_menu(at)
        self.sway.keys(*keys)
        self.sway.park_pointer()
        wait_for(lambda: not self.menu_at(at), what="the menu to close")

    def saved(self, prog):
        prog.signal(signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 0)
        return parse_ini(prog.settings())

    def figure_box(self):
        return figure_box(self.sway.picture())


class Opening(MenuTest):

    def test_a_plain_right_click_opens_the_menu_and_a_right_drag_does_not(self):
        prog = self.start()
        self.sway.drag(grip(START), (120, 40), button=3)
        prog.shown_at((START[0] + 120, START[1] + 40))
        self.assertFalse(self.menu_at((grip(START)[0] + 120, grip(START)[1] + 40)))
        moved = (START[0] + 120, START[1] + 40)
        self.open_menu(grip(moved))
        self.sway.keys("Escape")
        wait_for(lambda: not self.menu_at(grip(moved)), what="Escape to close the menu")
        self.sway.park_pointer()
        prog.shown_at(moved)

    def test_by_pointer_scale_then_200_percent(self):
        prog = self.start()
        at = grip(START)
        self.open_menu(at)
        scale_row = (at[0] + 30, at[1] + 1 + (SCALE - 1) * ROW + ROW // 2)
        self.sway.move_pointer(*scale_row)
        # Its submenu opens beside it with "200%" level with "Scale"; the button comes up over it.
        item = (scale_row[0] + 170, scale_row[1])
        above_caption = (item[0], item[1] - 9)
        wait_for(lambda: near(self.sway.picture().pixel(*above_caption), MENU), what="the Scale submenu")
        self.sway.move_pointer(*item)
        wait_for(lambda: near(self.sway.picture().pixel(*above_caption), LIT), what="200% lit under the pointer")
        self.sway.press(1)
        self.sway.release(1)
        self.sway.park_pointer()
        # 316 x 748 about the same centre: the figure fills that box and goes nowhere else.
        left, top = START[0] - 79, START[1] - 187
        box = wait_for(lambda: (b := self.figure_box()) and b[2] - b[0] > 200 and b, what="the figure at 200 %")
        self.assertTrue(left <= box[0] and top <= box[1] and box[2] <= left + 316 and box[3] <= top + 748, box)
        self.assertGreater(box[3] - box[1], 650)
        self.assertEqual(self.saved(prog)["Scale"]["Value"], "2")


class Commands(MenuTest):

    def test_every_view_command_as_the_picture_shows_it(self):
        prog = self.start()
        with self.subTest("Mirror"):
            self.choose(*["Down"] * MIRROR, "Return")
            prog.shown_at(START, mirrored=True)
            self.choose(*["Down"] * MIRROR, "Return")
            prog.shown_at(START)
        with self.subTest("Opacity 60%, then 80%"):
            self.choose(*["Down"] * OPACITY, "Right", "Down", "Down", "Return")
            prog.shown_at(START, opacity=155)
            self.choose(*["Down"] * OPACITY, "Right", "Down", "Return")
            prog.shown_at(START, opacity=205)
            self.choose(*["Down"] * OPACITY, "Right", "Return")
            prog.shown_at(START)
        with self.subTest("Scale 25%"):
            self.choose(*["Down"] * SCALE, "Right", *["Down"] * 4, "Return")
            # 40 x 94 about the same centre: the figure lies inside that box and nowhere else.
            left, top = START[0] + (158 - 40) // 2, START[1] + (374 - 94) // 2
            box = wait_for(lambda: (b := self.figure_box()) and b[2] - b[0] < 60 and b, what="the figure at 25 %")
            self.assertTrue(left <= box[0] and top <= box[1] and box[2] <= left + 40 and box[3] <= top + 94, box)
        saved = self.saved(prog)
        self.assertEqual(saved["Scale"]["Value"], "0.253164556962025")
        self.assertEqual(saved["Transparent"]["Value"], "255")
        self.assertEqual(saved["Reflect"]["Value"], "0")

    def test_exit_saves_and_ends(self):
        prog = self.start(name="exit")
        self.sway.drag(grip(START), (-100, -50))
        prog.shown_at((START[0] - 100, START[1] - 50))
        self.choose(*["Down"] * EXIT, "Return", at=grip((START[0] - 100, START[1] - 50)))
        self.assertEqual(prog.wait_exit(), 0)
        self.assertEqual(parse_ini(prog.settings())["Position"], {"Left": "808", "Top": "438"})
        # Autostart is checked from the start: the close wrote the entry that runs the program.
        entry = prog.settings_path.parent / "autostart" / "figurine.desktop"
        self.assertIn(f'Exec="{os.environ["FIGURINE_BIN"]}"', entry.read_text())


class Layers(MenuTest):

    def test_on_top_off_puts_the_figure_below_windows_and_on_again_above(self):
        window = ClickClient(self.sway)  # tiled over the whole output, in the desktop's colour
        self.addCleanup(window.close)
        prog = self.start()  # shown above the window
        self.choose(*["Down"] * ON_TOP, "Return")
        wait_for(lambda: self.figure_box() is None, what="the figure hidden below the window")
        # The window takes the clicks on the figure's place now.
        self.sway.click(*grip(START))
        wait_for(lambda: window.presses() == [(1, *grip(START))], what="the window to get the click")
        saved = self.saved(prog)
        self.assertEqual(saved["WindStyle"]["OnTop"], "0")
        # Started below, then On Top: above the window again.
        below = self.start(f"[Position]\nLeft={START[0]}\nTop={START[1]}\n[WindStyle]\nOnTop=0\n", name="below",
                           shown=False)
        wait_for(lambda: "front end wayland" in below.output(), what="the program to start")
        window.close()
        below.shown_at(START)
        self.choose(*["Down"] * ON_TOP, "Return")
        window = ClickClient(self.sway, name="click-client-2")
        self.addCleanup(window.close)
        below.shown_at(START)
        self.assertEqual(self.saved(below)["WindStyle"]["OnTop"], "1")

    def test_visible_on_every_workspace(self):
        prog = self.start()
        self.sway.swaymsg("workspace", "2")
        self.addCleanup(self.sway.swaymsg, "workspace", "1")
        prog.shown_at(START)
        focused = [w["num"] for w in json.loads(self.sway.swaymsg("-t", "get_workspaces", "-r")) if w["focused"]]
        self.assertEqual(focused, [2])


class Launcher(MenuTest):

    def test_double_click_opens_the_bound_file_with_the_click_heard(self):
        sound = self.enterContext(SoundServer())
        bin_dir = self.sway.tmp / "bin"
        bin_dir.mkdir(exist_ok=True)
        log = self.sway.tmp / "xdg-open.calls"
        (bin_dir / "xdg-open").write_text(XDG_OPEN.format(python=sys.executable, log=str(log)))
        (bin_dir / "xdg-open").chmod(0o755)
        target = self.sway.tmp / "my notes.txt"
        target.write_text("notes\n")
        prog = self.start(f"[Position]\nLeft={START[0]}\nTop={START[1]}\n[Execute]\nValue={target}\n",
                          env={"PATH": f"{bin_dir}:{os.environ['PATH']}", "PULSE_SERVER": sound.server})
        with sound.recording() as recording:  # the first click connects, uploads, and is heard
            self.sway.double_click(*grip(START))
            calls = wait_for(lambda: log.exists() and [json.loads(l) for l in log.read_text().splitlines()],
                             what="xdg-open to be called")
            self.assertEqual(calls, [["file://" + str(target).replace(" ", "%20")]])
            # The whole click, sample for sample, once it has been played to its end.
            click = wav_pcm(Path(__file__).resolve().parents[2] / "assets" / "click.wav")
            wait_for(lambda: recording.copies(click) == 1, what="the whole click in the recording")
            self.assertEqual(len(recording.wait_bursts(1)), 1)
        self.assertTrue(prog.running())


if __name__ == "__main__":
    unittest.main()
