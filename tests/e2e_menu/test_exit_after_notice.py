"""The X server going away after the program has told something on stderr: the save that runs on
the way out (from an exit handler) still finds everything it uses. ctest runs this module with the
ordinary build and with one built with AddressSanitizer and UndefinedBehaviorSanitizer, where a use
of anything already destroyed is reported."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from menu_desktop import MenuTest, position, wait_for  # noqa: E402

SANITIZER_REPORTS = ("AddressSanitizer", "LeakSanitizer", "runtime error:")


class NoticeThenDisplayLost(MenuTest):

    def test_the_exit_time_save_after_a_notice(self):
        prog = self.start(position(400, 200), name="notice")
        settings = prog.settings_path
        settings.unlink()
        settings.mkdir()  # no settings file any more: a folder in its place
        self.desk.double_click(*self.grip(prog))  # reads the binding: the program tells why it cannot
        wait_for(lambda: f"{settings} is not a regular file" in prog.output(), what="the notice on stderr")

        server = next(proc for name, proc in self.desk._procs if name == "Xvfb")
        server.kill()
        server.wait()
        status = prog.wait_exit()
        output = prog.output()
        self.assertGreaterEqual(status, 0, f"ended by signal {-status}:\n{output}")
        for report in SANITIZER_REPORTS:
            self.assertNotIn(report, output)
        self.assertEqual(output.count(f"{settings} is not a regular file"), 1, output)
        self.assertTrue(settings.is_dir(), "the folder is left as it was")


if __name__ == "__main__":
    unittest.main()
