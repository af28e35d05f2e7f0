"""A private KWin (Plasma 5.27's kwin_wayland, virtual backend) for end-to-end tests of the native
Wayland front end, driven as the sway tests drive sway:

    with KWin(scale="1.5") as kwin:
        prog = kwin.start_program()
        picture = kwin.picture()

KWin offers no virtual pointer and no screen copies to an ordinary client: the pointer and the
keys are our pointer_client over KWin's fake input, pictures come from our screenshot_client over KWin's
screenshot interface on the session bus. KWin grants both only to a program that a desktop entry
names with the interface it asks for, so the private home holds one entry for each. One output,
1920 x 1080 logical pixels, at the scale given.

kwin_wayland carries file capabilities that this kind of machine refuses to run; a copy has none.
Its platform plugin only serves a program named kwin_wayland, so the copy keeps the name.
"""

import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

from sway import PACE, SCREEN, HarnessError, START_TIMEOUT, TIMEOUT, Sway, read_ppm, wait_for

# The keys the tests press, by keysym name: their evdev codes, which KWin's fake input takes.
KEY_CODES = {"Escape": 1, "Return": 28, "Up": 103, "Left": 105, "Right": 106, "Down": 108}


def available():
    return bool(shutil.which("kwin_wayland") and shutil.which("dbus-run-session"))


class KWin(Sway):
    """Sway's processes, logs, pointer and program start, on KWin instead."""

    SOCKET = "figurine-kwin"

    def __init__(self, scale="1"):
        super().__init__()
        self.scale = scale

    def _start(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="figurine-kwin-"))
        (self.tmp / "bin").mkdir()
        shutil.copy(shutil.which("kwin_wayland"), self.tmp / "bin" / "kwin_wayland")
        self.runtime = self.tmp / "run"
        self.runtime.mkdir(mode=0o700)
        self.home = self.tmp / "home"
        applications = self.home / ".local/share/applications"
        applications.mkdir(parents=True)
        (self.home / ".config").mkdir()
        for name, key, interface in [("FIGURINE_POINTER_CLIENT", "X-KDE-Wayland-Interfaces", "org_kde_kwin_fake_input"),
                                     ("FIGURINE_SCREENSHOT_CLIENT", "X-KDE-DBUS-Restricted-Interfaces",
                                      "org.kde.KWin.ScreenShot2")]:
            (applications / f"figurine-test-{interface}.desktop").write_text(
                f"[Desktop Entry]\nType=Application\nName={interface}\nExec={os.environ[name]}\nNoDisplay=true\n"
                f"{key}={interface}\n")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        self.kwin_env = dict(env, XDG_RUNTIME_DIR=str(self.runtime), HOME=str(self.home),
                             XDG_CONFIG_HOME=str(self.home / ".config"), XDG_DATA_HOME=str(self.home / ".local/share"),
                             XDG_CACHE_HOME=str(self.home / ".cache"))
        bus_file = self.tmp / "bus"
        self.kwin = self.spawn("kwin", [
            "dbus-run-session", "--", "sh", "-c", 'printf %s "$DBUS_SESSION_BUS_ADDRESS" > "$0"; exec "$@"', str(bus_file),
            str(self.tmp / "bin" / "kwin_wayland"), "--virtual", "--width", str(SCREEN[0]), "--height", str(SCREEN[1]),
            "--scale", str(self.scale), "--socket", self.SOCKET], env=self.kwin_env)
        self.socket = str(wait_for(lambda: self._socket(), START_TIMEOUT, "KWin's Wayland socket"))
        self.bus = wait_for(lambda: bus_file.exists() and bus_file.read_text(), START_TIMEOUT, "KWin's session bus")
        self.pointer_box = self.layout_box()
        self.pointer = self.spawn("pointer", [os.environ["FIGURINE_POINTER_CLIENT"], *map(str, SCREEN)],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def _socket(self):
        if self.kwin.poll() is not None:
            raise HarnessError(f"kwin_wayland ended with status {self.kwin.returncode}:\n{self.log('kwin')}")
        path = self.runtime / self.SOCKET
        return path if path.exists() else None

    def client_env(self, **extra):
        env = {k: v for k, v in self.kwin_env.items()
               if k not in ("SESSION_MANAGER", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM", "PULSE_SERVER", "FIGURINE_FRONT_END")}
        env.update(WAYLAND_DISPLAY=self.socket)
        env.update(extra)
        return env

    def layout_box(self):
        return (0, 0, *SCREEN)

    def keys(self, *names):
        """Key presses by keysym name, through the fake input's keyboard."""
        for name in names:
            self._pointer(f"key {KEY_CODES[name]}")
            time.sleep(PACE)

    def picture(self, output=None):
        """The workspace in device pixels, without the pointer."""
        r = subprocess.run([os.environ["FIGURINE_SCREENSHOT_CLIENT"]], env=self.client_env(DBUS_SESSION_BUS_ADDRESS=self.bus),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
        if r.returncode != 0:
            raise HarnessError(f"no picture from KWin: {r.stderr.decode(errors='replace').strip()}")
        return read_ppm(r.stdout)
