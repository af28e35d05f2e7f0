"""The double-click of figurine.exe under Wine: the bound file opens in the program Wine associates with
it, and the click from the WAVE resource reaches the sound server (a PulseAudio null sink) every time,
bound or not."""

import subprocess
import sys
import time
import unittest

from wine_desktop import DESKTOP, GRIP, PACE, TESTS, TIMEOUT, WineTestCase, program_path, wait_for

sys.path.append(str(TESTS / "e2e_launcher"))
from launcher_desktop import SoundServer  # noqa: E402


class DoubleClick(WineTestCase):

    @classmethod
    def setUpClass(cls):
        cls.sound = cls.enterClassContext(SoundServer())
        cls.PULSE_SERVER = cls.sound.server
        super().setUpClass()
        cls.desk.desktop_backdrop(DESKTOP)
        # Windows maps .txt to its text editor; a fresh Wine prefix has the editor's verb but not the mapping.
        cls.desk.wine("reg", "add", r"HKCR\.txt", "/ve", "/d", "txtfile", "/f")

    def windows_named(self, text):
        return self.desk.x("xdotool", "search", "--onlyvisible", "--name", text, check=False).split()

    def test_a_bound_text_file_opens_in_its_program_with_the_click(self):
        folder = self.desk.tmp / "My Notes"
        folder.mkdir()
        (folder / "plan for today.txt").write_text("figurine\n")
        target = "Z:" + str(folder / "plan for today.txt").replace("/", "\\")
        prog = self.start(f"[Execute]\nValue={target}\n")
        self.drawn(prog)
        before = prog.geometry()
        with self.sound.recording() as rec:
            self.desk.double_click(*prog.to_screen(*GRIP))
            rec.wait_bursts(1)
        wait_for(lambda: self.windows_named("plan for today"), 3 * TIMEOUT, "the text file's window")
        self.assertEqual(prog.geometry(), before, "a double-click without movement leaves the window where it was")

    def test_a_slow_target_neither_delays_the_click_nor_stops_the_figure(self):
        """A target whose program is slow to answer: its type is opened by a DDE server that the shell
        starts and then waits for (up to 30 s) until it is ready for input, which this one never is
        until it is released."""
        release = self.desk.tmp / "release"
        command = f'"{self.desk.windows_path(program_path().parent / "wine_helper.exe")}" busy "{self.desk.windows_path(release)}"'
        for key, value in ((r"HKCR\.slowtarget", "slowtargetfile"), (r"HKCR\slowtargetfile\shell\open\command", command),
                           (r"HKCR\slowtargetfile\shell\open\ddeexec", '[open("%1")]'),
                           (r"HKCR\slowtargetfile\shell\open\ddeexec\application", "FigurineSlowTarget"),
                           (r"HKCR\slowtargetfile\shell\open\ddeexec\topic", "System")):
            self.desk.wine("reg", "add", key, "/ve", "/d", value, "/f")
        self.addCleanup(self.desk.wine, "reg", "delete", r"HKCR\slowtargetfile", "/f", check=False)
        self.addCleanup(release.touch)
        (self.desk.tmp / "notes.slowtarget").write_text("figurine\n")
        prog = self.start(f"[Execute]\nValue={self.desk.windows_path(self.desk.tmp / 'notes.slowtarget')}\n")
        self.drawn(prog)
        with self.sound.recording() as rec:
            self.desk.double_click(*prog.to_screen(*GRIP))
            rec.wait_bursts(1)
        wait_for(lambda: subprocess.run(["pgrep", "-f", "wine_helper.exe busy"], capture_output=True).returncode == 0,
                 TIMEOUT, "the target's program to be started")
        shapes = set()
        wait_for(lambda: shapes.add(str(self.desk.shape(prog.window)[1])) or len(shapes) >= 3, TIMEOUT,
                 "the figure to go on moving while the target opens")
        release.touch()

    def test_binding_a_file_writes_it_at_once_and_a_cancel_keeps_it(self):
        (self.desk.tmp / "chosen file.txt").write_text("figurine\n")
        target = "Z:" + str(self.desk.tmp / "chosen file.txt").replace("/", "\\")
        prog = self.start()
        self.drawn(prog)
        for keys, stored in ((None, target), ("Escape", target)):
            prog.choose(GRIP, "Shortcut For", "File")
            dialog = prog.dialog("Open")
            if keys:
                self.desk.key(keys)
            else:
                self.desk.x("xdotool", "type", "--delay", "30", target)
                self.desk.key("Return")
            wait_for(lambda: dialog not in [w for w, _ in self.desk.windows_of(prog.pid)], TIMEOUT, "the dialog to close")
            self.assertEqual(prog.settings(), f"[Execute]\nValue={stored}\n")

    def test_binding_a_folder_through_the_browser_and_a_cancel_keeps_the_old_binding(self):
        prog = self.start("[Execute]\nValue=C:\\old.txt\n")
        self.drawn(prog)
        # Escape cancels; Down then Return picks the entry below Desktop in Wine's tree, "/" (Z:\).
        for keys, stored in ((["Escape"], "C:\\old.txt"), (["Down", "Return"], "Z:\\")):
            prog.choose(GRIP, "Shortcut For", "Directory")
            dialog = prog.dialog("Browse for Folder")
            self.desk.key(*keys)
            wait_for(lambda: dialog not in [w for w, _ in self.desk.windows_of(prog.pid)], TIMEOUT, "the browser to close")
            self.assertEqual(prog.settings(), f"[Execute]\nValue={stored}\n")

    def test_a_folder_whose_path_is_longer_than_max_path_binds_whole(self):
        # Folders of 50 letters down to just below MAX_PATH, and a last one that passes it (Wine's
        # browser lists no folder whose own path is longer than that).
        top = deep = self.desk.tmp / "deep"
        for letter in "abcdefgh":
            if len(self.desk.windows_path(deep / (letter * 50))) >= 250:
                break
            deep = deep / (letter * 50)
        deep = deep / ("z" * (270 - len(self.desk.windows_path(deep))))
        deep.mkdir(parents=True)
        target = self.desk.windows_path(deep)
        prog = self.start("[Execute]\nValue=C:\\old.txt\n")
        self.drawn(prog)
        prog.choose(GRIP, "Shortcut For", "Directory")
        dialog = prog.dialog("Browse for Folder")
        # Through Wine's tree by keys: "/" below Desktop, each folder down to "deep" by its name
        # (typed), the ones below it as the only child (Right opens a folder, Right again goes to
        # its first child).
        self.desk.key("Down", "Right")
        for name in top.relative_to("/").parts:
            self.desk.x("xdotool", "type", "--delay", "40", name)
            time.sleep(2 * PACE)  # the tree's search by typed letters ends after a pause
            self.desk.key("Right")
        self.desk.key("Right", *["Right", "Right"] * (len(deep.relative_to(top).parts) - 1), "Return")
        wait_for(lambda: dialog not in [w for w, _ in self.desk.windows_of(prog.pid)], TIMEOUT, "the browser to close")
        self.assertEqual(prog.settings(), f"[Execute]\nValue={target}\n", f"{len(target)} characters")

    def test_nothing_bound_opens_nothing_and_still_clicks(self):
        prog = self.start()
        self.drawn(prog)
        with self.sound.recording() as rec:
            self.desk.double_click(*prog.to_screen(*GRIP))
            self.assertEqual(len(rec.wait_bursts(1)), 1)
        self.assertEqual(prog.menus(), [], "no window of its own")


if __name__ == "__main__":
    unittest.main()
