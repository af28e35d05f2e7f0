"""Ways the desktop ends the program, on a real X server with openbox: the X server going away
under a figure whose marks were changed through the menu, and a log-out through a session manager
(tests' own, speaking XSMP) that is first cancelled and then goes through. Each way keeps the marks."""

import os
import select
import signal
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from harness import HarnessError  # noqa: E402
from menu_desktop import MenuTest, parse_ini, position, wait_for  # noqa: E402


class DisplayLost(MenuTest):

    def test_marks_survive_the_x_server_ending(self):
        prog = self.start(position(400, 200), name="display-lost")
        self.choose(prog, "Mirror")
        self.choose(prog, "On Top")
        self.choose(prog, "Scale", "50%")
        prog.wait_geometry((439, 293, 79, 187))
        self.assertEqual(prog.settings(), position(400, 200), "nothing saved before the end")

        server = next(proc for name, proc in self.desk._procs if name == "Xvfb")
        server.kill()
        server.wait()
        prog.wait_exit()
        saved = parse_ini(prog.settings() or "")
        self.assertEqual(saved.get("Reflect"), {"Value": "-1"}, prog.output())
        self.assertEqual(saved.get("WindStyle"), {"OnTop": "0"})
        self.assertEqual(saved.get("Scale"), {"Value": "0.5"})
        self.assertEqual(saved.get("Position"), {"Left": "439", "Top": "293"})
        self.assertEqual(saved.get("AutoRun"), {"Value": "1"}, "the save ran to its last key")


class SessionManager:
    """The test session manager (session_manager.cpp), driven through its stdin and stdout."""

    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.address = self.expect("listening").split(" ", 1)[1]

    def expect(self, prefix, timeout=10.0):
        """The next line it reports, which must start with prefix."""
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        if not ready:
            raise HarnessError(f"the session manager reported nothing within {timeout:g} s (awaiting {prefix!r})")
        line = self.proc.stdout.readline().strip()
        if not line.startswith(prefix):
            raise HarnessError(f"the session manager reported {line!r}, not {prefix!r}")
        return line

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def close(self):
        self.proc.stdin.close()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.proc.stdout.close()


class LogOut(MenuTest):

    def setUp(self):
        path = os.environ.get("FIGURINE_SESSION_MANAGER")
        if not path:
            self.fail("FIGURINE_SESSION_MANAGER is not set (the test session manager's path)")
        self.manager = SessionManager(path)
        self.addCleanup(self.manager.close)

    def test_a_cancelled_log_out_saves_and_keeps_the_figure_a_real_one_ends_it(self):
        prog = self.desk.start_program(position(400, 200), name="log-out",
                                       env={"SESSION_MANAGER": self.manager.address})
        self.addCleanup(self.stop, prog)
        self.settled(prog)
        self.drawn(prog)
        self.manager.expect("registered")
        self.choose(prog, "Mirror")

        self.manager.send("save")
        self.assertEqual(self.manager.expect("save-done"), "save-done 1")
        self.assertEqual(parse_ini(prog.settings() or "").get("Reflect"), {"Value": "-1"}, "saved for the log-out")
        self.manager.send("cancel")
        # Still there and still obeying the menu after the cancel.
        self.choose(prog, "Scale", "50%")
        prog.wait_geometry((439, 293, 79, 187))
        self.assertTrue(prog.running())

        self.manager.send("save")
        self.manager.expect("save-done 1")
        self.manager.send("die")
        self.assertEqual(prog.wait_exit(), 0, prog.output())
        saved = parse_ini(prog.settings())
        self.assertEqual(saved["Reflect"], {"Value": "-1"})
        self.assertEqual(saved["Scale"], {"Value": "0.5"})
        self.assertEqual(saved["Position"], {"Left": "439", "Top": "293"})


if __name__ == "__main__":
    unittest.main()
