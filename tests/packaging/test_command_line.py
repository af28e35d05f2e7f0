"""The build's program from a terminal: help, version, refusals and no display."""

import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
from harness import program_path  # noqa: E402
from command_line import check_command_line, run  # noqa: E402


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="figurine-cli-")
        self.addCleanup(folder.cleanup)
        self.home = Path(folder.name)

    def test_help_version_refusals_and_no_display(self):
        check_command_line(self, program_path(), self.home)

    def test_the_wayland_front_end_is_refused_until_the_build_has_one(self):
        for args, env in ((["--front-end=wayland"], {}), ([], {"FIGURINE_FRONT_END": "wayland"})):
            with self.subTest(args=args, env=env):
                status, out, err = run(program_path(), args, self.home, **env)
                self.assertEqual((status, out), (1, ""))
                self.assertEqual(err, "figurine: the wayland front end is not available in this build; "
                                      "use --front-end=qt\n")


if __name__ == "__main__":
    unittest.main()
