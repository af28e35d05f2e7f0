"""The program's own path as the system gives it: a program whose path is not UTF-8 reads and
writes the settings file named after its file name and registers itself for autostart; one whose
path is too long for the system to report says so once on stderr and runs with the defaults."""

import os
import shutil
import signal
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from harness import program_path  # noqa: E402
from menu_desktop import MenuTest, parse_ini, position  # noqa: E402

DEFAULT_GEOMETRY = (908, 488, 158, 374)


class ProgramPath(MenuTest):

    def test_a_path_that_is_not_utf8_keeps_settings_and_autostart(self):
        name = b"fig\xffurine"
        folder = self.desk.tmp / os.fsdecode(b"not utf-8 \xfe\xff")
        folder.mkdir()
        binary = folder / os.fsdecode(name)
        shutil.copy2(program_path(), binary)
        config = self.desk.tmp / "odd-path-home" / ".config"
        config.mkdir(parents=True)
        (config / os.fsdecode(name + b".ini")).write_text(position(300, 200))

        prog = self.start(name="odd-path", binary=binary)
        prog.wait_geometry((300, 200, 158, 374))  # its settings were read
        prog.signal(signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 0, prog.output())
        saved = parse_ini((config / os.fsdecode(name + b".ini")).read_text())
        self.assertEqual(saved.get("Position"), {"Left": "300", "Top": "200"})
        self.assertEqual(saved.get("AutoRun"), {"Value": "1"}, "the save ran to its end")
        entry = config / "autostart" / os.fsdecode(name + b".desktop")
        self.assertTrue(entry.is_file(), sorted(p.name for p in config.rglob("*")))
        checked = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))

    def test_no_path_to_tell_is_said_once(self):
        # A folder chain deeper than the system reports a path of (4096 bytes), made and entered
        # step by step, and the program started from inside by a relative name.
        top = self.desk.tmp / "deep"
        top.mkdir()
        here = os.open(top, os.O_RDONLY | os.O_DIRECTORY)
        step = "d" * 250
        for _ in range(20):
            os.mkdir(step, dir_fd=here)
            deeper = os.open(step, os.O_RDONLY | os.O_DIRECTORY, dir_fd=here)
            os.close(here)
            here = deeper
        with open(program_path(), "rb") as source, \
                open(os.open("figurine", os.O_WRONLY | os.O_CREAT, 0o755, dir_fd=here), "wb") as copy:
            shutil.copyfileobj(source, copy)
        os.close(here)
        saved_cwd = os.open(".", os.O_RDONLY | os.O_DIRECTORY)
        os.chdir(top)
        for _ in range(19):
            os.chdir(step)
        try:
            prog = self.start(name="no-path", binary=Path(step) / "figurine")
        finally:
            os.fchdir(saved_cwd)
            os.close(saved_cwd)
        with self.assertRaises(OSError):
            os.readlink(f"/proc/{prog.pid}/exe")  # the fixture: the system has no path to give
        prog.wait_geometry(DEFAULT_GEOMETRY)
        prog.signal(signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 0, prog.output())
        told = [line for line in prog.output().splitlines() if "own path" in line]
        self.assertEqual(len(told), 1, prog.output())
        config = self.desk.tmp / "no-path-home" / ".config"
        self.assertEqual(sorted(p.name for p in config.rglob("*")), [], "nothing written")


if __name__ == "__main__":
    unittest.main()
