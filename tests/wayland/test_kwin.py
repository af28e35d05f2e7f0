"""A smoke run of the native Wayland front end on KWin (Plasma 5.27) with its virtual backend: the
figure comes up as a layer surface, its frames are shown (the compositor answers their frame
callbacks), and SIGTERM saves; on an output scaled by 1.5 it is composed at device size through
the fractional scale and a viewport. KWin offers neither a virtual pointer nor screen copies to a client
here, so input and pictures are left to the sway tests. Skipped where kwin_wayland is missing.

kwin_wayland carries file capabilities that this kind of machine refuses to run; a copy has none.
Its platform plugin only serves a program named kwin_wayland, so the copy keeps the name.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.append(str(HERE.parent / "e2e"))
from harness import START_TIMEOUT, _detach, _terminate, program_path, wait_for  # noqa: E402

from sway import parse_ini  # noqa: E402


@unittest.skipUnless(shutil.which("kwin_wayland") and shutil.which("dbus-run-session"), "kwin_wayland is not installed")
class KWinSmoke(unittest.TestCase):
    scale = "1"

    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="figurine-kwin-"))
        self.addCleanup(shutil.rmtree, self.tmp, True)
        (self.tmp / "bin").mkdir()
        shutil.copy(shutil.which("kwin_wayland"), self.tmp / "bin" / "kwin_wayland")
        self.runtime = self.tmp / "run"
        self.runtime.mkdir(mode=0o700)
        self.home = self.tmp / "home"
        (self.home / ".config").mkdir(parents=True)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        self.env = dict(env, XDG_RUNTIME_DIR=str(self.runtime), HOME=str(self.home),
                        XDG_CONFIG_HOME=str(self.home / ".config"))
        self.kwin_log = open(self.tmp / "kwin.log", "wb")
        self.addCleanup(self.kwin_log.close)
        kwin = subprocess.Popen(["dbus-run-session", "--", str(self.tmp / "bin" / "kwin_wayland"), "--virtual",
                                 "--width", "1920", "--height", "1080", "--scale", self.scale, "--socket", "figurine-kwin"],
                                env=self.env, stdin=subprocess.DEVNULL, stdout=self.kwin_log, stderr=self.kwin_log,
                                preexec_fn=_detach)
        self.addCleanup(_terminate, kwin)
        wait_for(lambda: (self.runtime / "figurine-kwin").exists() or kwin.poll() is not None, START_TIMEOUT,
                 "KWin's Wayland socket")
        if kwin.poll() is not None:
            self.fail(f"kwin_wayland ended: {(self.tmp / 'kwin.log').read_text(errors='replace')}")

    def run_until_shown(self):
        """The program's wire log from its start to its exit on SIGTERM after ten frames shown."""
        log_path = self.tmp / "figurine.log"
        with open(log_path, "wb") as log:
            prog = subprocess.Popen([str(program_path())], env=dict(self.env, WAYLAND_DISPLAY="figurine-kwin",
                                                                    WAYLAND_DEBUG="1"),
                                    stdin=subprocess.DEVNULL, stdout=log, stderr=log, preexec_fn=_detach)
            self.addCleanup(_terminate, prog)
            shown = re.compile(r"wl_callback@\d+\.done")
            wait_for(lambda: len(shown.findall(log_path.read_text(errors="replace"))) >= 10, START_TIMEOUT,
                     "ten frames shown")
            prog.send_signal(signal.SIGTERM)
            self.assertEqual(prog.wait(10), 0)
        return log_path.read_text(errors="replace")

    def test_a_layer_surface_whose_frames_are_shown(self):
        output = self.run_until_shown()
        self.assertIn("figurine: front end wayland: the compositor offers zwlr_layer_shell_v1", output)
        self.assertRegex(output, r"zwlr_layer_surface_v1@\d+\.configure\(")
        self.assertEqual(parse_ini((self.home / ".config" / "figurine.ini").read_text())["Position"],
                         {"Left": "908", "Top": "488"})


class KWinFractionalScale(KWinSmoke):
    """KWin's output at 1.5: 158 x 374 logical pixels for the figure at 100 %, as large as at
    scale 1, its buffers 237 x 561 device pixels at buffer scale 1, so nothing is scaled up."""
    scale = "1.5"

    def test_a_layer_surface_whose_frames_are_shown(self):
        output = self.run_until_shown()
        self.assertRegex(output, r"wp_fractional_scale_v1@\d+\.preferred_scale\(180\)")
        after = output[re.search(r"preferred_scale\(180\)", output).end():]
        sizes = set(re.findall(r"create_buffer\(new id wl_buffer@\d+, \d+, (\d+), (\d+), \d+, \d+\)", after))
        self.assertEqual(sizes, {("237", "561")})
        self.assertEqual(re.findall(r"wp_viewport@\d+\.set_destination\((\d+), (\d+)\)", output)[-1], ("158", "374"))
        self.assertEqual(re.findall(r"wl_surface@\d+\.set_buffer_scale\((\d+)\)", output)[-1], "1")
        self.assertEqual(re.findall(r"zwlr_layer_surface_v1@\d+\.set_size\((\d+), (\d+)\)", output)[-1], ("158", "374"))


if __name__ == "__main__":
    unittest.main()
