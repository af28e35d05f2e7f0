"""The Windows program (figurine.exe) under Wine on a private X desktop, read from the X side as the
Linux end-to-end tests read the Linux program.

Each desktop gets a Wine prefix of its own, hard-linked from a booted one ($FIGURINE_WINEPREFIX, else
"wineprefix" beside the program), and so a wineserver of its own: Wine's desktop process stays bound to
the display its wineserver first served. Every test copies the program under a name of its own (the
settings file and the Run value are named after the executable) and removes its Run value at the end:
wineboot starts whatever is left under the Run key.
"""

import getpass
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest
from pathlib import Path

TESTS = Path(__file__).resolve().parent.parent
sys.path += [str(TESTS / "e2e"), str(TESTS / "e2e_menu")]
from harness import PACE, START_TIMEOUT, TIMEOUT, Desktop, HarnessError, Program, Sheet, inside, program_path, wait_for, x11  # noqa: E402,F401
from menu_desktop import menu_lines, read_marks  # noqa: E402

RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
WIDTH, HEIGHT = 158, 374
MENU = {None: ["On Top", "Opacity", "Scale", "Mirror", "Shortcut For", "Autostart", "About...", "Exit"],
        "Opacity": ["100%", "80%", "60%", "40%", "20%"],
        "Scale": ["200%", "150%", "100%", "50%", "25%"],
        "Shortcut For": ["File", "Directory"]}
GRIP = (79, 210)          # figure in every frame
BACKGROUND = (3, 100)     # background in every frame
DESKTOP = "3070a0"
DESKTOP_RGB = (0x30, 0x70, 0xA0)


def booted_prefix():
    path = Path(os.environ.get("FIGURINE_WINEPREFIX") or program_path().parent / "wineprefix")
    if not (path / "drive_c" / "windows" / "system32").is_dir():
        raise HarnessError(f"no booted Wine prefix at {path} (run wineboot -i with WINEPREFIX set)")
    return path


class WineProgram(Program):
    """figurine.exe under Wine: its window is an override-redirect X window titled "Figurine"."""

    def __init__(self, desk, proc, exe, log_path):
        super().__init__(desk, proc, desk.app_data() / (exe.stem + ".ini"), log_path)
        self.exe = exe

    def _find_window(self):
        for wid, override in self.desk.windows_of(self.pid):
            if (self.desk.property(wid, "WM_NAME") or [""])[0] == "Figurine":
                return wid
        if self.proc.poll() is not None:
            raise HarnessError(f"program ended with status {self.proc.returncode}:\n{self.output()}")
        return None

    def menus(self):
        """The program's other viewable override-redirect windows: the context menu and its submenus."""
        return [w for w, override in self.desk.windows_of(self.pid) if override and w != self.window]

    def open_menu(self, at):
        self.desk.click(*self.to_screen(*at), button=3)
        return wait_for(self.menus, TIMEOUT, "the context menu")[0]

    def menu_shot(self, menu):
        g = self.desk.geometry(menu)
        return self.desk.grab(g.x, g.y, g.width, g.height)

    def marks(self, submenu=None):
        """{caption: checked} of the open menu (or of its open submenu)."""
        menu = self.menus()[-1] if submenu else self.menus()[0]
        return read_marks([self.menu_shot(menu)], MENU[submenu])

    def click_item(self, menu, submenu, caption):
        """Click an item of an open menu by the line its caption is drawn on (Wine's menus take no keys
        while the X focus is elsewhere, as it is for an override-redirect window)."""
        shot = self.menu_shot(menu)
        lines = wait_for(lambda: len(menu_lines([shot])) == len(MENU[submenu]) and menu_lines([shot]), TIMEOUT,
                         f"the {len(MENU[submenu])} lines of the menu")
        top, bottom = lines[MENU[submenu].index(caption)]
        self.desk.click(shot.x + shot.width // 2, shot.y + (top + bottom) // 2)

    def choose(self, at, *path):
        """Open the context menu at a point and choose an item by its captions: ("Mirror",), ("Scale", "200%")."""
        root = self.open_menu(at)
        self.click_item(root, None, path[0])
        if len(path) == 2:
            sub = wait_for(lambda: [m for m in self.menus() if m != root], TIMEOUT, f"the {path[0]} submenu")[0]
            self.click_item(sub, path[0], path[1])
        wait_for(lambda: not self.running() or not self.menus(), TIMEOUT, "the menu to close")

    def dialog(self, title):
        """The program's dialog of that title, once it is on the screen, activated: Wine leaves a dialog
        owned by an override-redirect window without the focus, which Windows would give it."""
        window = wait_for(lambda: [w for w, _ in self.desk.windows_of(self.pid)
                                   if (self.desk.property(w, "WM_NAME") or [""])[0] == title], TIMEOUT,
                          f"the {title} dialog")[0]
        self.desk.activate(window)
        return window

    def settings(self):
        try:
            return self.settings_path.read_bytes().decode()
        except FileNotFoundError:
            return None

    def close_request(self):
        """What a close request from the system does (taskkill sends WM_CLOSE)."""
        self.desk.wine("taskkill", "/im", self.exe.name, check=False)


class WineDesktop(Desktop):
    def __init__(self, pulse_server=None, **kwargs):
        super().__init__(**kwargs)
        self.pulse_server = pulse_server

    def client_env(self, **extra):
        env = super().client_env(**extra)
        if self.pulse_server:
            env["PULSE_SERVER"] = self.pulse_server
        return env

    def _start(self):
        super()._start()
        # Hard links cost no space; the registry files are copied, though wineserver replaces them whole.
        self.prefix = self.tmp / "wineprefix"
        subprocess.run(["cp", "-al", str(booted_prefix()), str(self.prefix)], check=True)
        for reg in self.prefix.glob("*.reg"):
            data = reg.read_bytes()
            reg.unlink()
            reg.write_bytes(data)

    def close(self):
        if getattr(self, "prefix", None):
            subprocess.run(["wineserver", "-k"], env={**os.environ, **self.wine_env()}, capture_output=True)
        super().close()

    def wine_env(self):
        return {"WINEPREFIX": str(self.prefix), "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}

    def app_data(self):
        """Wine's CSIDL_APPDATA folder for this user."""
        return self.prefix / "drive_c" / "users" / getpass.getuser() / "AppData" / "Roaming"

    def wine(self, *argv, check=True):
        r = subprocess.run(["wine", *argv], env=self.client_env(**self.wine_env()), stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, timeout=30)
        if check and r.returncode != 0:
            raise HarnessError(f"wine {' '.join(argv)} failed ({r.returncode}): {r.stderr.strip()}")
        return r.stdout.replace("\r", "")

    def helper(self, *argv):
        """Runs wine_helper.exe (built beside the program; see wine_helper.cpp) in this desktop's prefix."""
        return self.wine(str(self.windows_path(program_path().parent / "wine_helper.exe")), *argv)

    @staticmethod
    def windows_path(path):
        """The Windows name of a Linux path (Wine's Z: drive is the root folder)."""
        return "Z:" + str(path).replace("/", "\\")

    def quick_click(self, x, y, button=1):
        """A click as a quick hand makes it: press and release at once, with the pointer already there."""
        self.move_pointer(x, y)
        time.sleep(PACE)
        self.x("xdotool", "click", str(button))
        time.sleep(PACE)

    def unmanaged(self, window):
        """Whether the window is still an override-redirect window that the window manager does not list."""
        clients = [int(c.split("#")[-1], 16) for c in self.root_property("_NET_CLIENT_LIST") or []]
        return self._xwininfo(window).get("Override Redirect State") == "yes" and window not in clients

    def end_session(self):
        """What logging off does: wineboot -e sends every window WM_QUERYENDSESSION and WM_ENDSESSION.
        Started, not run: its helpers would hold an output pipe open."""
        return self.spawn("endsession", ["wine", "wineboot", "-e"], env=self.client_env(**self.wine_env()))

    def run_value(self, name):
        """(type, data) of the Run value `name` as `reg query` shows it, or None when there is none."""
        for line in self.wine("reg", "query", RUN_KEY, "/v", name, check=False).splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) == 3 and parts[0].lower() == name.lower():
                return parts[1], parts[2]
        return None

    def start_wine(self, name, settings=None, program=None):
        exe = self.tmp / f"{name}.exe"
        shutil.copyfile(program or program_path(), exe)
        settings_path = self.app_data() / f"{name}.ini"
        settings_path.unlink(missing_ok=True)
        if settings is not None:
            settings_path.write_bytes(settings.encode())
        # Under load a start under Wine has ended at once, with status 1, no output and nothing
        # written (once in some hundred starts here); one more start tells that apart from a fault.
        for attempt in (1, 2):
            proc = self.spawn(name, ["wine", str(exe)], env=self.client_env(**self.wine_env()))
            prog = WineProgram(self, proc, exe, self.tmp / f"{name}.log")
            try:
                prog.window = wait_for(prog._find_window, START_TIMEOUT, f"the window of {exe.name}")
                wait_for(lambda: self.viewable(prog.window), START_TIMEOUT, "the program's window to be viewable")
                return prog
            except HarnessError as e:
                if attempt == 1 and proc.poll() == 1 and not prog.output() and settings_path.exists() == (settings is not None):
                    continue
                raise HarnessError(f"{e}\nprogram output:\n{prog.output()}") from None


class WineTestCase(unittest.TestCase):
    """One private desktop for the whole class; each test starts its own copy of the program."""

    COMPOSITOR = False
    PULSE_SERVER = None

    @classmethod
    def setUpClass(cls):
        cls.desk = cls.enterClassContext(WineDesktop(wm=True, compositor=cls.COMPOSITOR, pulse_server=cls.PULSE_SERVER))

    def start(self, settings=None, name=None):
        name = name or "fig-" + self.id().rsplit(".", 1)[-1].removeprefix("test_")[:40]
        prog = self.desk.start_wine(name, settings)
        self.addCleanup(self.stop, prog)
        return prog

    def stop(self, prog):
        if prog.running():
            prog.signal(signal.SIGKILL)
            prog.wait_exit()
        self.desk.wine("reg", "delete", RUN_KEY, "/v", prog.exe.name, "/f", check=False)
        prog.settings_path.unlink(missing_ok=True)

    def drawn(self, prog, point=GRIP):
        """Wait until a frame is shown whose shape takes in the point (window coordinates)."""
        wait_for(lambda: inside(self.desk.shape(prog.window)[1], point), TIMEOUT, f"a frame that covers {point}")
