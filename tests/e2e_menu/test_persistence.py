"""Settings kept across restarts, on a real X server with openbox: a prepared settings file is
restored (the window, and the marks as the real menu shows them), choices made through the menu come
back after "Exit" or SIGTERM and a new start, and the autostart entry follows the Autostart mark."""

import os
import signal
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from harness import program_path  # noqa: E402
from menu_desktop import MenuTest, parse_ini, position, wait_for  # noqa: E402

K = 0x01010101  # _NET_WM_WINDOW_OPACITY of opacity v is v x K

PREPARED = ("[Position]\nLeft=300\nTop=100\n[WindStyle]\nOnTop=0\n[Reflect]\nValue=-1\n[Scale]\nValue=1.5\n"
            "[Transparent]\nValue=105\n[AutoRun]\nValue=0\n")


class Restore(MenuTest):

    def test_settings_file_restored(self):
        # settings file -> window geometry, opacity, stay on top, and the marks
        # (On Top, Mirror, Autostart, Opacity, Scale)
        cases = [("prepared", PREPARED, (300, 100, 237, 561), 105 * K, False, (False, True, False, "40%", "150%")),
                 ("none", None, (908, 488, 158, 374), 255 * K, True, (True, False, True, "100%", "100%"))]
        for name, settings, geometry, opacity, above, marks in cases:
            with self.subTest(settings=name):
                prog = self.start(settings, name=f"restore-{name}")
                prog.wait_geometry(geometry)
                wait_for(lambda: prog.opacity() == opacity, what=f"opacity {opacity:#x} (now {prog.opacity()!r})")
                self.assertEqual("ABOVE" in prog.state(), above, prog.state())
                self.assert_marks(prog, *marks, save_as=f"restored-{name}")
                self.stop(prog)


class RoundTrip(MenuTest):

    def test_menu_choices_come_back_after_a_restart(self):
        # how the program ends, scale chosen, opacity chosen -> the window after the choices, the saved
        # Scale text, the window after the next start (25 % saves 40 / 158 and comes back 40 x 95)
        cases = [("Exit", "50%", "60%", (439, 293, 79, 187), "0.5", (439, 293, 79, 187)),
                 ("SIGTERM", "25%", "20%", (459, 340, 40, 94), "0.253164556962025", (459, 340, 40, 95)),
                 ("SIGTERM", "200%", "80%", (321, 13, 316, 748), "2", (321, 13, 316, 748))]
        for ending, scale, opacity, changed, saved_scale, restored in cases:
            with self.subTest(ending=ending, scale=scale, opacity=opacity):
                name = f"trip-{ending}-{scale[:-1]}"
                prog = self.start(position(400, 200), name=name)
                self.choose(prog, "Scale", scale)
                prog.wait_geometry(changed)
                self.drawn(prog)
                self.choose(prog, "Opacity", opacity)
                self.choose(prog, "Mirror")
                self.choose(prog, "On Top")
                wait_for(lambda: "ABOVE" not in prog.state(), what="ABOVE removed")
                value = {"20%": 55, "60%": 155, "80%": 205}[opacity]
                wait_for(lambda: prog.opacity() == value * K, what="the chosen opacity")

                if ending == "Exit":
                    self.choose(prog, "Exit")
                else:
                    prog.signal(signal.SIGTERM)
                self.assertEqual(prog.wait_exit(), 0, prog.output())
                saved = parse_ini(prog.settings())
                self.assertEqual(saved, {
                    "Execute": {"Value": "..."},
                    "Position": {"Left": str(changed[0]), "Top": str(changed[1])},
                    "WindStyle": {"OnTop": "0"},
                    "Transparent": {"Value": str(value)},
                    "Reflect": {"Value": "-1"},
                    "Scale": {"Value": saved_scale},
                    "AutoRun": {"Value": "1"}}, prog.settings())

                again = self.start(name=name)  # the same HOME: the file just written
                again.wait_geometry(restored)
                wait_for(lambda: again.opacity() == value * K, what=f"opacity {value} restored")
                self.assertNotIn("ABOVE", again.state())
                self.assert_marks(again, on_top=False, mirror=True, autostart=True, opacity=opacity, scale=scale)
                self.stop(again)


class Autostart(MenuTest):

    def entry(self, prog):
        return prog.settings_path.parent / "autostart" / "figurine.desktop"

    def test_entry_follows_the_mark_at_exit(self):
        # a first run exits with the mark on (by design); the next run switches it off through the
        # menu, the third on again; each time the program ends, the entry matches the mark
        steps = [(None, "Exit", True), ("Autostart", "Exit", False), ("Autostart", "SIGTERM", True)]
        for toggle, ending, expected in steps:
            with self.subTest(toggle=toggle, ending=ending):
                prog = self.start(name="autostart")
                if toggle:
                    self.choose(prog, toggle)
                if ending == "Exit":
                    self.choose(prog, "Exit")
                else:
                    prog.signal(signal.SIGTERM)
                self.assertEqual(prog.wait_exit(), 0, prog.output())
                entry = self.entry(prog)
                self.assertEqual(parse_ini(prog.settings())["AutoRun"], {"Value": "1" if expected else "0"})
                self.assertEqual(entry.exists(), expected, f"{entry} exists")
                if expected:
                    check = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
                    self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""), entry.read_text())
                    fields = parse_ini(entry.read_text())["Desktop Entry"]
                    self.assertEqual(fields["Type"], "Application")
                    self.assertEqual(fields["Exec"].strip('"'), os.path.realpath(program_path()))


if __name__ == "__main__":
    unittest.main()
