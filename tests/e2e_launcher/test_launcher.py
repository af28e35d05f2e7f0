"""The figure as a desktop shortcut on a real X server and sound server: binding a file or a folder
through the context menu and the program's own dialogs, the desktop's open request and the click
sound on a double-click, and double-clicks with no sound server at all.

What the desktop is asked to open is read from a recording xdg-open first on PATH; what is heard is
recorded from the null sink of a private PulseAudio.
"""

import signal
import socket
import time
import unittest
import urllib.parse
from pathlib import Path

from launcher_desktop import LauncherDesktop, SoundServer, wav_pcm
from harness import TIMEOUT, HarnessError, wait_for

WIDTH, HEIGHT = 158, 374
GRIP = (79, 210)          # figure in every frame at 100 %
START = (500, 300)
POSITION = f"[Position]\nLeft={START[0]}\nTop={START[1]}\n"
CLICK = wav_pcm(Path(__file__).resolve().parent.parent.parent / "assets" / "click.wav")
SAMPLE = "figurine-click"  # the click's name in the sound server's cache
# Extra pauses (s) after each double-click's own, so that they come some 0.75 to 1 s apart.
PAUSES = [0.0, 0.15, 0.05, 0.2, 0.1, 0.0]


def file_url(path):
    """The URL the desktop must be handed for a path of letters, digits, '/', '-', '_', '.' and spaces."""
    return "file://" + str(path).replace(" ", "%20")


def url_path(url):
    """The local path a file URL names, as xdg-open decodes it."""
    parts = urllib.parse.urlsplit(url)
    if parts.scheme != "file" or parts.netloc or parts.query or parts.fragment:
        return None
    return urllib.parse.unquote(parts.path)


def binding(value):
    return POSITION + ("" if value is None else f"[Execute]\nValue={value}\n")


class LauncherTest(unittest.TestCase):
    """One sound server and one desktop per class; each test starts its own program on them."""

    SOUND = True

    @classmethod
    def setUpClass(cls):
        cls.sound = cls.enterClassContext(SoundServer()) if cls.SOUND else None
        cls.desk = cls.enterClassContext(LauncherDesktop(sound=cls.sound))

    def start(self, settings=POSITION):
        if self.sound:  # a killed program leaves its click behind; the next upload must be seen anew
            self.sound.pactl("remove-sample", SAMPLE, check=False)
        prog = self.desk.start_program(settings)
        self.addCleanup(self.kill, prog)
        prog.wait_geometry(START + (WIDTH, HEIGHT))
        return prog

    def kill(self, prog):
        if prog.running():
            prog.signal(signal.SIGKILL)
            prog.wait_exit()

    def wait_click_ready(self, prog):
        """The program has put its click into the sound server's cache (at its first double-click)."""
        wait_for(lambda: SAMPLE in self.sound.samples(), what="the click sample uploaded")

    def double_click(self, prog):
        self.desk.double_click(*prog.to_screen(*GRIP))

    def wait_opened(self, count):
        """Wait for count calls of xdg-open in all and return them all."""
        return wait_for(lambda: len(calls := self.desk.opened()) >= count and calls,
                        what=f"{count} xdg-open calls (so far {self.desk.opened()})")

    # -- the context menu and the dialogs, by keyboard ----------------------------------------------

    def open_dialog(self, prog, item):
        """Right-click the figure, choose "Shortcut For" > item ("File" or "Directory"); return the
        dialog window once it has the keyboard focus."""
        before = set(self.desk.dialogs_of(prog))
        self.desk.click(*prog.to_screen(*GRIP), button=3)
        wait_for(lambda: self.desk.popups_of(prog.pid), what="the context menu")
        # On Top, Opacity, Scale, Mirror, (separator), Shortcut For; Right opens it at "File".
        self.desk.key(*["Down"] * 5, "Right", *(["Down"] if item == "Directory" else []), "Return")
        dialogs = wait_for(lambda: {w: t for w, t in self.desk.dialogs_of(prog).items() if w not in before},
                           what=f"the dialog of Shortcut For > {item}")
        (window, title), = dialogs.items()
        self.assertEqual(title, "Select Directory" if item == "Directory" else "Open")
        wait_for(lambda: self.desk.focus_window() == window, what="the dialog to have the keyboard focus")
        return window

    def dialog_gone(self, prog, window):
        return window not in self.desk.dialogs_of(prog)

    def cancel(self, prog, window):
        """Escape until the dialog is gone: the first one may only close the name completion's list."""
        for _ in range(3):
            self.desk.key("Escape")
            try:
                wait_for(lambda: self.dialog_gone(prog, window), 1.5, "the dialog to close")
                return
            except HarnessError:
                pass
        self.fail("Escape did not close the dialog")

    def bind(self, prog, item, path):
        """Bind through the dialog: the name box has the focus; type the full path and press Return."""
        window = self.open_dialog(prog, item)
        self.desk.type_text(str(path))
        self.desk.key("Return")
        wait_for(lambda: self.dialog_gone(prog, window), what=f"the dialog to accept {path}")


class Binding(LauncherTest):
    """Shortcut For > File / Directory writes the full path at once; a double-click then hands the desktop
    exactly that path as one file URL. A cancelled dialog leaves the binding as it was."""

    def test_bind_then_open(self):
        folder = self.desk.tmp / "my documents"
        target_file = folder / "holiday plan 2024.txt"
        target_folder = folder / "old photos"
        target_folder.mkdir(parents=True)
        target_file.write_text("plan\n")
        for item, target in [("File", target_file), ("Directory", target_folder)]:
            with self.subTest(item=item):
                prog = self.start()
                calls = len(self.desk.opened())
                self.bind(prog, item, target)
                # On disk at once, long before any close-time save.
                wait_for(lambda: f"[Execute]\nValue={target}\n" in (prog.settings() or ""),
                         what=f"Execute/Value={target} in the settings file (now {prog.settings()!r})")
                g = prog.geometry()
                self.double_click(prog)
                self.assertEqual(self.wait_opened(calls + 1)[calls:], [[file_url(target)]])
                self.assertEqual(prog.geometry(), g, "the double-click moved the window")
                self.kill(prog)
                self.assertIn(f"[Execute]\nValue={target}\n", prog.settings(), "lost when the program was killed")
        self.assertEqual(len(self.desk.opened()), calls + 1, f"extra xdg-open calls: {self.desk.opened()}")

    def test_cancelled_dialogs_keep_the_binding(self):
        folder = self.desk.tmp / "cancel here"
        previous, other_file, other_folder = folder / "bound file.txt", folder / "other file.txt", folder / "other dir"
        other_folder.mkdir(parents=True)
        previous.write_text("bound\n")
        other_file.write_text("other\n")
        prog = self.start(binding(previous))
        saved = prog.settings()
        # dialog, what is typed into its name box (None: nothing), whether Return is pressed before Escape
        cases = [("File", None, False), ("File", other_file, False),
                 ("Directory", None, False), ("Directory", other_folder, False),
                 ("Directory", other_file, True)]  # a file is no folder: Return does not accept it
        for item, typed, enter in cases:
            with self.subTest(item=item, typed=typed, enter=enter):
                window = self.open_dialog(prog, item)
                if typed is not None:
                    self.desk.type_text(str(typed))
                if enter:
                    self.desk.key("Return")
                self.cancel(prog, window)
                self.assertEqual(prog.settings(), saved)
        calls = len(self.desk.opened())
        self.double_click(prog)
        self.assertEqual(self.wait_opened(calls + 1)[calls:], [[file_url(previous)]])

    def test_a_path_too_long_to_keep_is_refused_with_a_message(self):
        folder = self.desk.tmp / "long"
        for _ in range(9):
            folder = folder / ("x" * 250)
        folder.mkdir(parents=True)
        too_long = folder / "file.txt"  # some 2,300 characters: more than a read gives back
        too_long.write_text("x\n")
        previous = self.desk.tmp / "kept binding.txt"
        previous.write_text("kept\n")
        prog = self.start(binding(previous))
        saved = prog.settings()
        window = self.open_dialog(prog, "File")
        text = str(too_long)
        for start in range(0, len(text), 200):  # in pieces: each typing command ends well within its time limit
            self.desk.type_text(text[start:start + 200], delay_ms=2)
        self.desk.key("Return")
        wait_for(lambda: self.dialog_gone(prog, window), what="the dialog to accept the long path")
        boxes = wait_for(lambda: [w for w, title in self.desk.dialogs_of(prog).items() if title == "Figurine"],
                         what="the message box")
        self.assertIn("longer than 2047 characters", prog.output())
        self.assertEqual(prog.settings(), saved, "the old binding stays")
        wait_for(lambda: self.desk.focus_window() == boxes[0], what="the message box to have the keyboard focus")
        self.desk.key("Return")
        wait_for(lambda: self.dialog_gone(prog, boxes[0]), what="the message box to close")
        calls = len(self.desk.opened())
        self.double_click(prog)
        self.assertEqual(self.wait_opened(calls + 1)[calls:], [[file_url(previous)]])


class Sound(LauncherTest):
    """Every double-click is heard once, whatever it opens: the first one too, for which the program
    first connects to the sound server and uploads its click."""

    def test_every_double_click_is_heard(self):
        target = self.desk.tmp / "every click.txt"
        target.write_text("x\n")
        prog = self.start(binding(target))
        g = prog.geometry()
        calls = len(self.desk.opened())
        with self.sound.recording() as rec:
            for i, pause in enumerate(PAUSES):
                self.double_click(prog)
                rec.wait_bursts(i + 1)
                self.wait_opened(calls + i + 1)
                time.sleep(pause)
                heard = rec.bursts()
                self.assertEqual(len(heard), i + 1, f"double-click {i + 1}: bursts {heard}")
            # Each one the whole click, sample for sample.
            self.assertEqual(rec.copies(CLICK), len(PAUSES), f"bursts {rec.bursts()}")
        self.assertEqual(self.desk.opened()[calls:], [[file_url(target)]] * len(PAUSES))
        self.assertEqual(prog.geometry(), g, "double-clicks moved the window")

    def test_what_each_value_opens(self):
        folder = self.desk.tmp / "values"
        odd = folder / "100% sure #1? a;b&c 'q' (ü).txt"
        gone = folder / "deleted meanwhile.txt"
        sentinel = folder / "last.txt"
        folder.mkdir()
        odd.write_text("odd\n")
        sentinel.write_text("last\n")
        # Execute/Value (None: no such key) -> the path the desktop is asked to open
        cases = [(None, None), ("...", None), ("", None), ("relative/name.txt", None),
                 (str(odd), odd), (str(gone), gone), (str(folder), folder)]
        prog = self.start(binding(None))
        calls = len(self.desk.opened())
        expected = []
        with self.sound.recording() as rec:
            for i, (value, opened) in enumerate(cases + [(str(sentinel), sentinel)]):
                with self.subTest(value=value):
                    prog.settings_path.write_text(binding(value))  # read afresh at every double-click
                    self.double_click(prog)
                    heard = rec.wait_bursts(i + 1)
                    self.assertEqual(len(heard), i + 1, f"bursts {heard}")
                    if opened is not None:
                        expected.append(opened)
            self.assertEqual(rec.copies(CLICK), len(cases) + 1, "not the whole click every time")
        # Once the last call has come, every earlier one has too.
        got = self.wait_opened(calls + len(expected))[calls:]
        self.assertEqual([len(args) for args in got], [1] * len(got), f"not one argument each: {got}")
        self.assertEqual([url_path(args[0]) for args in got], [str(p) for p in expected], f"calls: {got}")
        self.assertNotIn(" ", "".join(args[0] for args in got))


    def test_the_click_leaves_the_sound_servers_cache_at_exit(self):
        # A killed program cannot take its click away; the next one uploads over it rather than
        # adding another, and takes it away when it ends.
        first = self.start()
        self.assertEqual(self.sound.samples(), [], "the click is uploaded before anyone asks for it")
        self.double_click(first)
        self.wait_click_ready(first)
        self.kill(first)
        self.assertEqual(self.sound.samples(), [SAMPLE])
        prog = self.desk.start_program(POSITION)
        self.addCleanup(self.kill, prog)
        prog.wait_geometry(START + (WIDTH, HEIGHT))
        with self.sound.recording() as rec:
            wait_for(lambda: self.double_click(prog) or rec.bursts(), interval=1.0,
                     what="a click heard: the second program's upload has gone through")
        self.assertEqual(self.sound.samples(), [SAMPLE])
        prog.signal(signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 0, prog.output())
        self.assertEqual(self.sound.samples(), [], "the click is left in the cache")


class NoSoundServer(LauncherTest):
    """With no sound server to reach, double-clicks still open the binding and the program goes on
    animating and obeying its menu."""

    SOUND = False

    def test_without_a_sound_server(self):
        target = self.desk.tmp / "no sound.txt"
        target.write_text("x\n")
        silent = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)  # accepts, never answers
        self.addCleanup(silent.close)
        silent.bind(str(self.desk.tmp / "silent-pulse"))
        silent.listen(16)
        # PULSE_SERVER (None: unset; the runtime folder holds no pulse socket)
        cases = [None, f"unix:{self.desk.tmp}/nowhere/native", f"unix:{self.desk.tmp}/silent-pulse"]
        for server in cases:
            with self.subTest(PULSE_SERVER=server):
                self.desk.pulse_server = server
                prog = self.start(binding(target))
                g = prog.geometry()
                calls = len(self.desk.opened())
                for i in range(3):
                    self.double_click(prog)
                    self.wait_opened(calls + i + 1)
                self.assertEqual(self.desk.opened()[calls:], [[file_url(target)]] * 3)
                self.assertEqual(prog.geometry(), g)
                first = self.desk.grab(*g)
                wait_for(lambda: self.desk.grab(*g).rgb != first.rgb, what="the next frame on the screen")
                # Scale > 200 %: the window doubles about its centre.
                self.desk.click(*prog.to_screen(*GRIP), button=3)
                wait_for(lambda: self.desk.popups_of(prog.pid), what="the context menu")
                self.desk.key("Down", "Down", "Down", "Right", "Return")
                prog.wait_geometry((g.x - WIDTH // 2, g.y - HEIGHT // 2, 2 * WIDTH, 2 * HEIGHT),
                                   what="the window at 200 %")
                prog.signal(signal.SIGTERM)
                self.assertEqual(prog.wait_exit(TIMEOUT), 0)
                self.assertIn("[Scale]", prog.settings())


class AnyPath(LauncherTest):
    """Whatever bytes the bound path holds, the desktop is handed a file URL with no host that
    names exactly those bytes: a path starting with "//" names no server, and bytes that are not
    UTF-8 stay those bytes."""

    SOUND = False

    def test_the_url_names_exactly_the_path(self):
        # Execute/Value, as bytes -> the URL xdg-open must get
        cases = [(b"//tmp/x", "file:////tmp/x"),
                 (b"//evil.example.org/share/x", "file:////evil.example.org/share/x"),
                 (b"/tmp/bad\xff\xfe name", "file:///tmp/bad%FF%FE%20name"),
                 (b"/tmp/100% #1?.txt", "file:///tmp/100%25%20%231%3F.txt")]
        prog = self.start()
        calls = len(self.desk.opened())
        for i, (value, url) in enumerate(cases):
            with self.subTest(value=value):
                prog.settings_path.write_bytes(POSITION.encode() + b"[Execute]\nValue=" + value + b"\n")
                self.double_click(prog)
                got = self.wait_opened(calls + i + 1)[calls + i]
                self.assertEqual(got, [url])
                parts = urllib.parse.urlsplit(got[0])
                self.assertEqual((parts.scheme, parts.netloc), ("file", ""))
                self.assertEqual(urllib.parse.unquote_to_bytes(parts.path), value)


if __name__ == "__main__":
    unittest.main()
