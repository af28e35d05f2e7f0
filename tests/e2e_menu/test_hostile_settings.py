"""The real program with something at its settings path that is no settings file: a FIFO (a plain
open would wait for a writer for good), a link to /dev/zero (endless), a folder, and a 100 MiB file.
It comes up at once with the defaults, says why on stderr once, and leaves the path as it was."""

import os
import signal
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from menu_desktop import MenuTest  # noqa: E402

DEFAULT_GEOMETRY = (908, 488, 158, 374)


def fingerprint(path):
    info = os.lstat(path)
    link = os.readlink(path) if os.path.islink(path) else None
    return info.st_mode, info.st_size, info.st_mtime_ns, link


def fifo(path):
    os.mkfifo(path)


def link_to_dev_zero(path):
    os.symlink("/dev/zero", path)


def folder(path):
    path.mkdir()


def file_of_100_mib(path):
    with open(path, "wb") as f:
        f.seek(50 << 20)
        f.write(b"\n[Scale]\nValue=2\n")  # past the first MiB: not read
        f.truncate(100 << 20)


class HostileSettingsPath(MenuTest):

    def test_defaults_at_once_and_the_path_left_alone(self):
        for make in (fifo, link_to_dev_zero, folder, file_of_100_mib):
            with self.subTest(path=make.__name__):
                name = make.__name__.replace("_", "-")
                config = self.desk.tmp / f"{name}-home" / ".config"
                config.mkdir(parents=True)
                path = config / "figurine.ini"
                make(path)
                before = fingerprint(path)
                started = time.monotonic()
                prog = self.start(name=name)
                prog.wait_geometry(DEFAULT_GEOMETRY)
                print(f"\n  {name}: drawn {time.monotonic() - started:.2f} s after the start", file=sys.stderr)
                prog.signal(signal.SIGTERM)
                self.assertEqual(prog.wait_exit(), 0, prog.output())
                told = [line for line in prog.output().splitlines() if str(path) in line]
                self.assertEqual(len(told), 1, prog.output())
                self.assertEqual(fingerprint(path), before)


if __name__ == "__main__":
    unittest.main()
