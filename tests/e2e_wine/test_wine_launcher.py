"""The double-click of figurine.exe under Wine: the bound file opens in the program Wine associates with
it, and the click from the WAVE resource reaches the sound server (a PulseAudio null sink) every time,
bound or not."""

import sys
import unittest

from wine_desktop import DESKTOP, GRIP, TESTS, TIMEOUT, WineTestCase, wait_for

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

    def test_nothing_bound_opens_nothing_and_still_clicks(self):
        prog = self.start()
        self.drawn(prog)
        with self.sound.recording() as rec:
            self.desk.double_click(*prog.to_screen(*GRIP))
            self.assertEqual(len(rec.wait_bursts(1)), 1)
        self.assertEqual(prog.menus(), [], "no window of its own")


if __name__ == "__main__":
    unittest.main()
