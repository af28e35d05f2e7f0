"""End-to-end harness: a private X desktop, the program running on it, and what a user would see.

    with Desktop(wm=True, compositor=False) as desk:
        prog = desk.start_program(settings="[Position]\\nLeft=100\\nTop=50\\n")
        assert prog.geometry() == (100, 50, 158, 374)

Desktop starts Xvfb on a display number the server picks itself (-displayfd, so parallel runs never
collide), optionally openbox and xcompmgr, and waits until each one is really up (the server answers,
WM_S0 and _NET_WM_CM_S0 have owners, openbox has named its theme). It gives every program it starts a
private HOME and XDG folders in its own temporary folder. Everything started is ended at exit, also when a test fails.

Synchronisation is always a poll with a deadline (wait_for). The only sleeps are the pauses between
input events that a human would leave and that the window manager needs (PACE, DOUBLE_CLICK_GAP).
"""

import collections
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import x11  # noqa: E402

SCREEN = (1920, 1080)
PACE = 0.25             # seconds between press, move and release
DOUBLE_CLICK_GAP = 0.07  # seconds inside a double-click
START_TIMEOUT = 15.0
TIMEOUT = 5.0

Geometry = collections.namedtuple("Geometry", "x y width height")

# Window managers a Desktop can run: the command, whether it owns WM_S0, and a root window
# property it sets once it is ready (None: naming itself is enough). Those that need a session bus
# get one of their own.
WINDOW_MANAGERS = {
    "openbox": (["openbox", "--sm-disable"], True, "_OB_THEME"),
    "mutter": (["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"], True, None),
    "xfwm4": (["dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"], True, None),
    "icewm": (["icewm"], True, None),
    "i3": (["i3", "-c", "$HOME/i3.conf"], True, None),
    "fluxbox": (["fluxbox"], False, None),
    "kwin_x11": (["dbus-run-session", "--", "kwin_x11", "--replace"], True, None),
    "marco": (["dbus-run-session", "--", "marco", "--replace", "--sm-disable", "--no-composite"], True, None),
    "metacity": (["dbus-run-session", "--", "metacity", "--replace", "--sm-disable", "--no-composite"], True, None),
}


class HarnessError(AssertionError):
    pass


def wait_for(predicate, timeout=TIMEOUT, what="condition", interval=0.05):
    """Poll predicate until it returns a true value and return that value; fail after timeout seconds.

    The failure names what was awaited and the last value the predicate returned."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = predicate()
        except x11.XError as e:
            last = e
        else:
            if last:
                return last
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout:g} s waiting for {what}; last seen: {last!r}")
        time.sleep(interval)


def program_path():
    """The program under test: $FIGURINE_BIN, else the default build folder's binary."""
    path = os.environ.get("FIGURINE_BIN") or str(HERE.parent.parent / "build" / "figurine")
    return Path(path)


_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _detach():
    """In a child before exec: its own session (so its whole group can be ended), and SIGTERM when the
    harness dies, so that a killed test run leaves no server behind."""
    os.setsid()
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def _group_members(pgid):
    """The live (not zombie) processes of a process group."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = Path(f"/proc/{entry}/stat").read_bytes()  # a command's name may be any bytes
        except OSError:
            continue
        fields = stat[stat.rindex(b")") + 2:].split()  # after the command's name, which may hold blanks
        if fields[0] != b"Z" and int(fields[2]) == pgid:
            members.append(int(entry))
    return members


def _terminate(proc, timeout=3.0):
    """End a process we started and its whole process group: SIGTERM, then SIGKILL. Returns only
    once no process of the group is left, so that none writes into a folder removed after this
    (kwin, say, saves its configuration after dbus-run-session has ended)."""
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    deadline = time.monotonic() + timeout
    while (proc.poll() is None or _group_members(proc.pid)) and time.monotonic() < deadline:
        time.sleep(0.02)
    if proc.poll() is None or _group_members(proc.pid):
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()
        wait_for(lambda: not _group_members(proc.pid), TIMEOUT, f"process group {proc.pid} to end")
    return proc.returncode


class Started:
    """Started on entry (_start) and ended on exit (close), also when the start fails half-way."""

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()


class Desktop(Started):
    """A private X display with an optional window manager and compositor."""

    def __init__(self, wm=True, compositor=False, screen=SCREEN, server="Xvfb", display=None, xauthority=None):
        """server: "Xvfb" (one fixed monitor), or "Xorg-dummy": Xorg with its dummy video driver,
        whose monitors xrandr can switch on and off, move and make primary (needs root here), or
        None to use the running display named by `display` (a Wayland compositor's Xwayland, whose
        clients need its `xauthority` file)."""
        self.wm, self.compositor, self.screen, self.server = wm, compositor, screen, server
        self.given_display, self.xauthority = display, xauthority
        self.display = None
        self.tmp = None
        self._procs = []     # (name, Popen), ended in reverse order
        self._logs = []

    # -- life cycle -------------------------------------------------------------------------------

    def _start(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="figurine-e2e-"))
        if self.server:
            self._start_server()
        else:
            self.display = self.given_display
        if self.wm:
            self.wm = "openbox" if self.wm is True else self.wm
            argv, owns_wm_s0, ready = WINDOW_MANAGERS[self.wm]
            home = self.tmp / "wm-home"  # the stock configuration, whatever the user's may be
            (home / ".config").mkdir(parents=True)
            (home / "i3.conf").write_text("floating_modifier Mod1\n")
            # A runtime folder of its own too: without one, i3 leaves its error log in /tmp.
            (home / "run").mkdir(mode=0o700)
            argv = [a.replace("$HOME", str(home)) for a in argv]
            self.spawn(self.wm, argv, env=self.client_env(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                                                          XDG_CACHE_HOME=str(home / ".cache"),
                                                          XDG_RUNTIME_DIR=str(home / "run")))
            wait_for(lambda: self._alive(self.wm) and (x11.selection_owner(self.display, "WM_S0") or not owns_wm_s0),
                     START_TIMEOUT, f"{self.wm} to own WM_S0")
            wait_for(lambda: self.root_property("_NET_SUPPORTING_WM_CHECK"), START_TIMEOUT,
                     f"{self.wm} to set _NET_SUPPORTING_WM_CHECK")
            # Both of those can come before it has finished starting, and a window mapped then can
            # stay unmapped for good; openbox names its theme on the root window once it is ready.
            if ready:
                wait_for(lambda: self.root_property(ready), START_TIMEOUT, f"{self.wm} to set {ready}")
        if self.compositor:
            self.spawn("xcompmgr", ["xcompmgr"])
            wait_for(lambda: self._alive("xcompmgr") and x11.selection_owner(self.display, "_NET_WM_CM_S0"),
                     START_TIMEOUT, "xcompmgr to own _NET_WM_CM_S0")

    def _server_argv(self, displayfd):
        w, h = self.screen
        if self.server == "Xvfb":
            return ["Xvfb", "-displayfd", str(displayfd), "-screen", "0", f"{w}x{h}x24", "-nolisten", "tcp", "-noreset"]
        config = self.tmp / "xorg.conf"
        config.write_text('Section "Device"\n Identifier "dummy"\n Driver "dummy"\n VideoRam 256000\nEndSection\n'
                          'Section "Monitor"\n Identifier "monitor"\n HorizSync 5-1000\n VertRefresh 5-200\nEndSection\n'
                          'Section "Screen"\n Identifier "screen"\n Device "dummy"\n Monitor "monitor"\n'
                          ' DefaultDepth 24\n SubSection "Display"\n  Depth 24\n  Virtual 4096 2160\n'
                          f'  Modes "{w}x{h}"\n EndSubSection\nEndSection\n')
        return ["Xorg", "-config", str(config), "-logfile", str(self.tmp / "Xorg.log"), "-displayfd", str(displayfd),
                "-nolisten", "tcp", "-noreset", "-novtswitch", "-sharevts"]

    def _start_server(self):
        read_end, write_end = os.pipe()
        log = open(self.tmp / f"{self.server}.log", "wb")
        self._logs.append(log)
        proc = subprocess.Popen(self._server_argv(write_end), pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                                stdout=log, stderr=log, preexec_fn=_detach)
        os.close(write_end)
        self._procs.append((self.server, proc))
        number = b""
        deadline = time.monotonic() + START_TIMEOUT
        os.set_blocking(read_end, False)
        while not number.endswith(b"\n"):
            if proc.poll() is not None or time.monotonic() > deadline:
                os.close(read_end)
                raise HarnessError(f"{self.server} did not start: "
                                   + (self.tmp / f"{self.server}.log").read_text(errors="replace")[-2000:])
            try:
                chunk = os.read(read_end, 16)
            except BlockingIOError:
                time.sleep(0.02)
                continue
            if not chunk:
                time.sleep(0.02)
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        wait_for(lambda: x11.can_connect(self.display), START_TIMEOUT, f"display {self.display} to answer")

    def close(self):
        for name, proc in reversed(self._procs):
            _terminate(proc)
        self._procs.clear()
        for log in self._logs:
            log.close()
        self._logs.clear()
        if self.tmp and not os.environ.get("FIGURINE_E2E_KEEP"):
            shutil.rmtree(self.tmp, ignore_errors=True)

    def _alive(self, name):
        return any(n == name and p.poll() is None for n, p in self._procs)

    # -- processes --------------------------------------------------------------------------------

    def client_env(self, **extra):
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS",
                            "XDG_SESSION_TYPE", "QT_QPA_PLATFORM", "PULSE_SERVER")}
        env["DISPLAY"] = self.display
        if self.xauthority:
            env["XAUTHORITY"] = self.xauthority
        env.update(extra)
        return env

    def spawn(self, name, argv, env=None, stdout=None):
        """Start a process on this display; it is ended when the desktop closes."""
        log = open(self.tmp / f"{name}.log", "ab")
        self._logs.append(log)
        proc = subprocess.Popen(argv, env=env or self.client_env(), stdin=subprocess.DEVNULL,
                                stdout=stdout or log, stderr=log, preexec_fn=_detach)
        self._procs.append((name, proc))
        return proc

    def signal_process(self, name, signum):
        """Send a signal to a process this desktop started (SIGSTOP and SIGCONT: a window manager that
        stops answering for a while)."""
        for n, proc in self._procs:
            if n == name and proc.poll() is None:
                os.kill(proc.pid, signum)
                return
        raise HarnessError(f"no running {name}")

    def forget(self, proc):
        self._procs = [(n, p) for n, p in self._procs if p is not proc]

    def x(self, *argv, check=True):
        """Run an X command-line tool on this display and return its standard output."""
        r = subprocess.run(argv, env=self.client_env(), stdin=subprocess.DEVNULL, capture_output=True,
                           text=True, timeout=TIMEOUT)
        if check and r.returncode != 0:
            raise HarnessError(f"{' '.join(argv)} failed ({r.returncode}): {r.stderr.strip()}")
        return r.stdout

    def start_program(self, settings=None, binary=None, name="figurine", env=None):
        """Start the program with a private HOME and XDG folders (and settings file, if given) and
        any extra environment variables; return a Program once its window is mapped."""
        binary = Path(binary or program_path())
        if not binary.is_file():
            raise HarnessError(f"program not found: {binary} (set FIGURINE_BIN)")
        home = self.tmp / f"{name}-home"
        folders = {"HOME": home, "XDG_CONFIG_HOME": home / ".config", "XDG_DATA_HOME": home / ".local/share",
                   "XDG_CACHE_HOME": home / ".cache", "XDG_STATE_HOME": home / ".local/state",
                   "XDG_RUNTIME_DIR": self.tmp / f"{name}-run"}
        for path in folders.values():
            path.mkdir(parents=True, exist_ok=True)
        folders["XDG_RUNTIME_DIR"].chmod(0o700)
        settings_path = folders["XDG_CONFIG_HOME"] / "figurine.ini"
        if settings is not None:
            settings_path.write_text(settings)
        proc = self.spawn(name, [str(binary)], env=self.client_env(
            QT_QPA_PLATFORM="xcb", **{k: str(v) for k, v in folders.items()}, **(env or {})))
        prog = Program(self, proc, settings_path, self.tmp / f"{name}.log")
        try:
            prog.window = wait_for(prog._find_window, START_TIMEOUT, f"the window of {binary.name}")
            wait_for(lambda: self.viewable(prog.window), START_TIMEOUT, "the program's window to be viewable")
        except HarnessError as e:
            raise HarnessError(f"{e}\nprogram output:\n{prog.output()}") from None
        return prog

    def probe_window(self, geometry, colour="3070a0", name="probe", kind="normal"):
        """Start a probe window (probe_window.py): a solid window that records the clicks it gets."""
        x_, y_, w, h = geometry
        out = self.tmp / f"{name}.events"
        f = open(out, "wb")
        self._logs.append(f)
        proc = self.spawn(name, [sys.executable, str(HERE / "probe_window.py"), f"{w}x{h}+{x_}+{y_}",
                                 colour, name, kind], stdout=f)
        probe = Probe(self, proc, out)
        line = wait_for(lambda: probe.events("mapped"), START_TIMEOUT, f"probe window {name} to map")
        probe.window = int(line[0].split()[1], 16)
        wait_for(lambda: self.viewable(probe.window), TIMEOUT, f"probe window {name} to be viewable")
        return probe

    def desktop_backdrop(self, colour="3070a0"):
        """A full-screen coloured desktop window at the bottom of the stack."""
        probe = self.probe_window((0, 0) + self.screen, colour, "backdrop", "desktop")
        wait_for(lambda: self.geometry(probe.window) == (0, 0) + self.screen, TIMEOUT, "the backdrop to cover the screen")
        return probe

    # -- reading the screen -----------------------------------------------------------------------

    def geometry(self, window):
        """Absolute position and size of a window (xwininfo)."""
        info = self._xwininfo(window)
        return Geometry(int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
                        int(info["Width"]), int(info["Height"]))

    def viewable(self, window):
        return self._xwininfo(window).get("Map State") == "IsViewable"

    def _xwininfo(self, window):
        out = self.x("xwininfo", "-id", hex(window))
        info = {}
        for line in out.splitlines():
            key, sep, value = line.strip().partition(":")
            if sep:
                info[key] = value.strip()
        return info

    def property(self, window, name):
        """The values of a window property as a list of strings (atoms by name, numbers as text),
        or None when the property is not set."""
        target = ["-root"] if window is None else ["-id", hex(window)]
        out = self.x("xprop", *target, "-notype", name).strip()
        # "NAME = a, b" for most formats, "NAME: window id # 0x..." for windows; "NAME:  not found."
        rest = out[len(name):].lstrip() if out.startswith(name) else ""
        if not rest or rest[:1] not in "=:" or rest.strip(" :") in ("not found.", "no such atom on any window."):
            return None
        value = rest[1:].strip()
        return [v.strip().strip('"') for v in value.split(",")] if value else []

    def root_property(self, name):
        return self.property(None, name)

    def wm_state(self, window):
        """The set of _NET_WM_STATE atoms, without the prefix: {"ABOVE", "SKIP_TASKBAR", ...}."""
        return {s.removeprefix("_NET_WM_STATE_") for s in self.property(window, "_NET_WM_STATE") or []}

    def opacity(self, window):
        """_NET_WM_WINDOW_OPACITY as a number, or None when the property is not set."""
        value = self.property(window, "_NET_WM_WINDOW_OPACITY")
        return int(value[0]) if value else None

    def active_window(self):
        """The window manager's _NET_ACTIVE_WINDOW (0 for none)."""
        value = self.root_property("_NET_ACTIVE_WINDOW")
        if not value:
            return 0
        return int(value[0].split("#")[-1].strip(), 16)

    def focus_window(self):
        """The window holding the X input focus (xdotool getwindowfocus; works without a window manager)."""
        return int(self.x("xdotool", "getwindowfocus", "-f").strip() or 0)

    def grab(self, x, y, width, height):
        """What the screen shows in the rectangle (x11.Image), clipped to the screen."""
        sw, sh = self.screen
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(sw, x + width), min(sh, y + height)
        if x1 <= x0 or y1 <= y0:
            raise HarnessError(f"the rectangle {(x, y, width, height)} lies off the screen")
        return x11.grab(self.display, x0, y0, x1 - x0, y1 - y0)

    def shape(self, window, kind=x11.SHAPE_BOUNDING):
        return x11.shape_rectangles(self.display, window, kind)

    def input_region(self, window):
        """Where clicks land on the window, as a test of a point (window coordinates): inside the
        input shape of the window and of each window around it up to the root (a window manager's
        frame clips its client's input as well)."""
        chain = []  # (window, its offset from `window`)
        info = self._xwininfo(window)
        x0, y0 = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
        current = window
        while True:
            info = self._xwininfo(current)
            chain.append((self.shape(current, x11.SHAPE_INPUT)[1],
                          int(info["Absolute upper-left X"]) - x0, int(info["Absolute upper-left Y"]) - y0))
            out = self.x("xwininfo", "-id", hex(current), "-tree")
            parent = int(out.split("Parent window id: ")[1].split()[0], 16)
            if parent == int(out.split("Root window id: ")[1].split()[0], 16):
                break
            current = parent
        return lambda point: all(inside(rects, (point[0] - dx, point[1] - dy)) for rects, dx, dy in chain)

    def frames_around(self, window):
        """The windows between `window` and the root (a reparenting window manager's frame), inner first."""
        frames = []
        while True:
            out = self.x("xwininfo", "-id", hex(window), "-tree")
            parent = int(out.split("Parent window id: ")[1].split()[0], 16)
            if parent == int(out.split("Root window id: ")[1].split()[0], 16):
                return frames
            frames.append(parent)
            window = parent

    def compositing(self):
        return bool(x11.selection_owner(self.display, "_NET_WM_CM_S0"))

    def pointer(self):
        out = self.x("xdotool", "getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    # -- input, at a human pace -------------------------------------------------------------------

    def move_pointer(self, x, y):
        self.x("xdotool", "mousemove", str(x), str(y))
        wait_for(lambda: self.pointer() == (x, y), TIMEOUT, f"the pointer at {(x, y)}")

    def click(self, x, y, button=1):
        self.move_pointer(x, y)
        time.sleep(PACE)
        self.x("xdotool", "mousedown", str(button))
        time.sleep(PACE)
        self.x("xdotool", "mouseup", str(button))
        time.sleep(PACE)

    def double_click(self, x, y, button=1):
        self.move_pointer(x, y)
        time.sleep(PACE)
        for i in range(2):
            self.x("xdotool", "mousedown", str(button))
            time.sleep(DOUBLE_CLICK_GAP)
            self.x("xdotool", "mouseup", str(button))
            if i == 0:
                time.sleep(DOUBLE_CLICK_GAP)
        time.sleep(PACE)

    def drag(self, start, travel, button=1, steps=4):
        """Press at start, move by travel (dx, dy) in a few paced steps, release."""
        (x0, y0), (dx, dy) = start, travel
        self.move_pointer(x0, y0)
        time.sleep(PACE)
        self.x("xdotool", "mousedown", str(button))
        time.sleep(PACE)
        for i in range(1, steps + 1):
            self.move_pointer(x0 + dx * i // steps, y0 + dy * i // steps)
            time.sleep(PACE)
        self.x("xdotool", "mouseup", str(button))
        time.sleep(PACE)

    def key(self, *keys):
        """Press and release each key (xdotool names, e.g. "Escape", "alt+Tab")."""
        for k in keys:
            self.x("xdotool", "key", k)
            time.sleep(PACE)

    def alt_tab(self, times=1):
        """Hold Alt, press Tab `times` times, release Alt: one round of the window switcher."""
        self.x("xdotool", "keydown", "alt")
        time.sleep(PACE)
        for _ in range(times):
            self.x("xdotool", "key", "Tab")
            time.sleep(PACE)
        self.x("xdotool", "keyup", "alt")
        time.sleep(PACE)

    def activate(self, window):
        """Ask the window manager to activate a window (_NET_ACTIVE_WINDOW) and wait until it is."""
        self.x("xdotool", "windowactivate", hex(window), check=False)
        wait_for(lambda: self.active_window() == window, TIMEOUT, f"window {window:#x} to be active")

    # -- windows of a process ---------------------------------------------------------------------

    def windows_of(self, pid):
        """Viewable windows whose _NET_WM_PID is pid: [(window, override_redirect)]."""
        out = self.x("xdotool", "search", "--pid", str(pid), check=False)
        found = []
        for token in out.split():
            wid = int(token)
            try:
                info = self._xwininfo(wid)
            except HarnessError:
                continue  # gone meanwhile
            if info.get("Map State") == "IsViewable":
                found.append((wid, info.get("Override Redirect State") == "yes"))
        return found

    def popups_of(self, pid):
        """Viewable override-redirect windows of the process (menus, tooltips)."""
        return [w for w, override in self.windows_of(pid) if override]


class Program:
    """The program under test, started by Desktop.start_program."""

    def __init__(self, desk, proc, settings_path, log_path):
        self.desk, self.proc, self.settings_path, self.log_path = desk, proc, settings_path, log_path
        self.window = None

    @property
    def pid(self):
        return self.proc.pid

    def _find_window(self):
        for wid, override in self.desk.windows_of(self.pid):
            if not override and "figurine" in (self.desk.property(wid, "WM_CLASS") or []):
                return wid
        if self.proc.poll() is not None:
            raise HarnessError(f"program ended with status {self.proc.returncode}:\n{self.output()}")
        return None

    def output(self):
        try:
            return self.log_path.read_text(errors="replace")
        except OSError:
            return ""

    def geometry(self):
        return self.desk.geometry(self.window)

    def wait_geometry(self, expected, what=None, timeout=TIMEOUT):
        expected = Geometry(*expected)
        seen = []

        def arrived():
            seen.append(self.geometry())
            return seen[-1] == expected and seen[-1]
        try:
            return wait_for(arrived, timeout, what or f"window geometry {tuple(expected)}")
        except HarnessError as e:
            raise HarnessError(f"{e}\n  expected {tuple(expected)}, the window is at {tuple(seen[-1])}") from None

    def state(self):
        return self.desk.wm_state(self.window)

    def opacity(self):
        return self.desk.opacity(self.window)

    def to_screen(self, cx, cy):
        """Screen coordinates of a point given relative to the window's top-left corner."""
        g = self.geometry()
        return g.x + cx, g.y + cy

    def open_menu(self, at):
        """Right-click at a point of the window (window coordinates) and wait for the context menu."""
        self.desk.click(*self.to_screen(*at), button=3)
        menus = wait_for(lambda: self.desk.popups_of(self.pid), TIMEOUT, "the context menu")
        return menus[0]

    def choose(self, at, *keys):
        """Open the context menu at a point and choose an item by keyboard, e.g. ("Down", "Return") for
        the first item, ("Down", "Down", "Right", "Down", "Return") for the second item of the second
        item's submenu (arrow keys skip separators); wait until every menu has closed."""
        self.open_menu(at)
        self.desk.key(*keys)
        wait_for(lambda: not self.running() or not self.desk.popups_of(self.pid), TIMEOUT, "the menu to close")

    def settings(self):
        """The settings file's text, or None when it does not exist."""
        try:
            return self.settings_path.read_text()
        except FileNotFoundError:
            return None

    def signal(self, signum):
        self.proc.send_signal(signum)

    def wait_exit(self, timeout=TIMEOUT):
        """The exit status once the program has ended (negative: killed by that signal)."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"the program did not end within {timeout:g} s") from None

    def running(self):
        return self.proc.poll() is None


class Sheet:
    """The sprite sheet the program is built from (an 8-bit, bottom-up BMP of 8 x 2 cells)."""

    COLUMNS, ROWS = 8, 2

    def __init__(self, path=HERE.parent.parent / "assets" / "figure.bmp"):
        import struct
        data = Path(path).read_bytes()
        offset, = struct.unpack_from("<I", data, 10)
        _, width, height, _, bpp, compression, _, _, _, colours, _ = struct.unpack_from("<IiiHHIIiiII", data, 14)
        if bpp != 8 or compression != 0:
            raise HarnessError(f"{path}: expected an uncompressed 8-bit BMP")
        palette = [(data[54 + 4 * i + 2], data[54 + 4 * i + 1], data[54 + 4 * i]) for i in range(colours or 256)]
        stride = (width + 3) & ~3
        bottom_up = height > 0
        self.width, self.height = width, abs(height)
        self.rows = []
        for y in range(self.height):
            row = self.height - 1 - y if bottom_up else y
            start = offset + row * stride
            self.rows.append([palette[i] for i in data[start:start + width]])
        self.cell_width = round(self.width / self.COLUMNS)
        self.cell_height = round(self.height / self.ROWS)

    def cell_pixel(self, index, x, y, mirrored=False):
        """Colour of (x, y) in cell index (0..15, reading order); None where the sheet is background."""
        col, row = index % self.COLUMNS, index // self.COLUMNS
        if mirrored:
            x = self.cell_width - 1 - x
        colour = self.rows[row * self.cell_height + y][col * self.cell_width + x]
        return None if colour == (0, 0, 0) else colour

    def frames_matching(self, image, origin, background, mirrored=False, pixel_size=1):
        """The cells that a screen image shows exactly at origin, at 100 %: figure pixels in their own
        colour, background pixels in the background colour; each sheet pixel a square of pixel_size
        screen pixels (2 on a screen of pixel ratio 2)."""
        ox, oy = origin
        matches = []
        for index in range(self.COLUMNS * self.ROWS):
            if all(image.pixel(ox + x, oy + y) == (self.cell_pixel(index, x // pixel_size, y // pixel_size, mirrored)
                                                   or background)
                   for y in range(self.cell_height * pixel_size) for x in range(self.cell_width * pixel_size)
                   if (ox + x, oy + y) in image):
                matches.append(index)
        return matches


class Probe:
    """A probe window started by Desktop.probe_window."""

    def __init__(self, desk, proc, events_path):
        self.desk, self.proc, self.events_path = desk, proc, events_path
        self.window = None

    def events(self, prefix=""):
        """The lines it has written so far that start with prefix."""
        return [line for line in self.events_path.read_text().splitlines() if line.startswith(prefix)]

    def presses(self):
        """[(button, x, y)] of the button presses it has received."""
        return [tuple(int(v) for v in line.split()[1:]) for line in self.events("press")]

    def close(self):
        _terminate(self.proc)
        self.desk.forget(self.proc)


def inside(rects, point):
    """Whether a point lies in one of the (x, y, width, height) rectangles."""
    px, py = point
    return any(x <= px < x + w and y <= py < y + h for x, y, w, h in rects)


class DesktopTestCase(unittest.TestCase):
    """One private desktop for the whole class (WM, COMPOSITOR); each test starts its own program."""

    WM, COMPOSITOR = True, False

    @classmethod
    def setUpClass(cls):
        cls.desk = cls.enterClassContext(Desktop(wm=cls.WM, compositor=cls.COMPOSITOR))

    def start(self, settings=None, **kwargs):
        prog = self.desk.start_program(settings, **kwargs)
        self.addCleanup(self.stop, prog)
        return prog

    def stop(self, prog):
        """End the program at once (SIGKILL: no settings written)."""
        if prog.running():
            prog.signal(signal.SIGKILL)
            prog.wait_exit()

    def drawn(self, prog, point):
        """Wait until a frame is shown whose shape takes in the point (window coordinates): the
        bounding shape, or the input shape under a compositor."""
        if self.desk.compositing():
            wait_for(lambda: self.desk.input_region(prog.window)(point), TIMEOUT, f"a frame that covers {point}")
        else:
            wait_for(lambda: inside(self.desk.shape(prog.window)[1], point), TIMEOUT, f"a frame that covers {point}")
