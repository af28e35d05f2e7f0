"""A private headless sway for end-to-end tests of the native Wayland front end.

    with Sway() as sway:
        prog = sway.start_program()
        picture = sway.picture()

sway refuses to run as root, so it runs as the unprivileged user `nobody` with a runtime folder of
its own (mode 0700); clients started here as root reach it through the absolute path of its socket
in WAYLAND_DISPLAY, swaymsg through SWAYSOCK. There are no input devices: the pointer is a virtual
pointer of our own (pointer_client), keys come from wtype, pictures from grim (device pixels of the
whole layout). Everything started is ended when the block is left, also when a test fails.
"""

import glob
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.append(str(HERE.parent / "e2e"))
sys.path.append(str(HERE.parent / "e2e_menu"))
from harness import (HarnessError, Probe, Program, Sheet, Started, START_TIMEOUT, TIMEOUT, _detach, _terminate,  # noqa: E402,F401
                     program_path, wait_for)
from menu_desktop import parse_ini  # noqa: E402,F401
import x11  # noqa: E402  (its Image class: pixels as (r, g, b))

BACKGROUND = (0x30, 0x70, 0xa0)
SCREEN = (1920, 1080)
PACE = 0.05  # seconds between pointer events: the compositor takes each one before the next anyway


def read_ppm(data):
    """An x11.Image from a binary PPM (P6, maxval 255)."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b"P6" or maxval != 255:
        raise HarnessError("grim gave no 8-bit PPM")
    pixels = data[pos + 1:pos + 1 + 3 * width * height]
    return x11.Image(0, 0, width, height, pixels)


class Sway(Started):
    """Headless sway with one 1920x1080 output HEADLESS-1 (more through add_output)."""

    def __init__(self, xwayland=False, scale=1, extra_config="", inputs=True):
        """inputs: start the held keyboard and the virtual pointer (a compositor that only hosts
        a nested one needs neither)."""
        self.xwayland, self.scale, self.extra_config, self.inputs = xwayland, scale, extra_config, inputs
        self._procs = []
        self._logs = []
        self.pointer = None

    def output_config(self):
        return f"output HEADLESS-1 resolution {SCREEN[0]}x{SCREEN[1]} position 0 0 scale {self.scale}\n"

    def backend_env(self):
        return {"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1"}

    def _start_outputs(self):
        """More outputs than the backend starts with, once sway runs."""

    def _start(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="figurine-sway-"))
        self.tmp.chmod(0o755)  # sway (as nobody) reads its configuration here
        nobody = pwd.getpwnam("nobody")
        self.uid, self.gid = nobody.pw_uid, nobody.pw_gid
        self.runtime = self.tmp / "sway-run"
        self.runtime.mkdir(mode=0o700)
        os.chown(self.runtime, self.uid, self.gid)
        config = self.tmp / "sway.conf"
        config.write_text(
            self.output_config() +
            "output * bg #3070a0 solid_color\n"
            "default_border none\n"
            "default_floating_border none\n"
            "focus_follows_mouse no\n"
            f"xwayland {'enable' if self.xwayland else 'disable'}\n" + self.extra_config)
        config.chmod(0o644)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.runtime),
               "XDG_RUNTIME_DIR": str(self.runtime), "WLR_RENDERER": "pixman", **self.backend_env()}
        self.sway = self.spawn("sway", ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups",
                                        "sway", "-c", str(config)], env=env)
        self.socket = wait_for(lambda: self._socket(), START_TIMEOUT, "sway's Wayland socket")
        self.ipc = wait_for(lambda: (glob.glob(str(self.runtime / "sway-ipc.*.sock")) or [None])[0],
                            START_TIMEOUT, "sway's IPC socket")
        wait_for(lambda: self.outputs(), START_TIMEOUT, "sway's outputs")
        self._start_outputs()
        if not self.inputs:
            return
        # Each wtype run is a keyboard of its own that comes and goes with it, and a key sent as a
        # keyboard appears reaches no client yet: one keyboard held here keeps the seat's keyboard.
        self.spawn("keyboard", ["wtype", "-s", "86400000", "-k", "Shift_L"])
        self.pointer_box = self.layout_box()  # the pointer's positions count in these until follow_layout
        self.pointer = self.spawn("pointer", [os.environ["FIGURINE_POINTER_CLIENT"], *map(str, self.pointer_box[2:])],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def _socket(self):
        if self.sway.poll() is not None:
            raise HarnessError(f"sway ended with status {self.sway.returncode}:\n{self.log('sway')}")
        names = [p for p in self.runtime.glob("wayland-*") if not p.name.endswith(".lock")]
        return str(names[0]) if names else None

    def close(self):
        if self.pointer and self.pointer.stdin:
            try:
                self.pointer.stdin.close()
            except OSError:
                pass
        for name, proc in reversed(self._procs):
            _terminate(proc)
        if self.pointer and self.pointer.stdout:
            self.pointer.stdout.close()
        for log in self._logs:
            log.close()
        if getattr(self, "tmp", None):
            shutil.rmtree(self.tmp, ignore_errors=True)

    # -- processes --------------------------------------------------------------------------------

    def client_env(self, **extra):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS",
                            "XDG_SESSION_TYPE", "QT_QPA_PLATFORM", "PULSE_SERVER", "FIGURINE_FRONT_END")}
        env.update(WAYLAND_DISPLAY=self.socket, SWAYSOCK=self.ipc, XDG_RUNTIME_DIR=str(self.runtime))
        env.update(extra)
        return env

    def spawn(self, name, argv, env=None, stdin=subprocess.DEVNULL, stdout=None):
        log = open(self.tmp / f"{name}.log", "ab")
        self._logs.append(log)
        proc = subprocess.Popen(argv, env=env or self.client_env(), stdin=stdin, stdout=stdout or log, stderr=log,
                                preexec_fn=_detach)
        self._procs.append((name, proc))
        return proc

    def forget(self, proc):
        self._procs = [(n, p) for n, p in self._procs if p is not proc]

    def log(self, name):
        try:
            return (self.tmp / f"{name}.log").read_text(errors="replace")
        except OSError:
            return ""

    def run(self, *argv, check=True):
        r = subprocess.run(argv, env=self.client_env(), stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
        if check and r.returncode != 0:
            raise HarnessError(f"{' '.join(argv)} failed ({r.returncode}): {r.stderr.decode(errors='replace').strip()}")
        return r.stdout

    def swaymsg(self, *args, check=True):
        return self.run("swaymsg", *args, check=check).decode()

    def outputs(self):
        import json
        return [o for o in json.loads(self.swaymsg("-t", "get_outputs", "-r")) if o.get("active")]

    def xwayland_display(self):
        """The X display that sway's Xwayland serves, as sway hands it to the programs it starts (the
        server itself starts with the first X client); None without one."""
        seen = self.runtime / "exec-environment"
        self.swaymsg("exec", f"env > {seen}")
        text = wait_for(lambda: seen.exists() and "PATH=" in seen.read_text() and seen.read_text(),
                        what="the environment of a program sway starts")
        found = [line.split("=", 1)[1] for line in text.splitlines() if line.startswith("DISPLAY=")]
        return found[0] if found else None

    def layout_box(self):
        """(x, y, width, height) of the box around all outputs, in layout (logical) pixels."""
        rects = [o["rect"] for o in self.outputs()]
        x0, y0 = min(r["x"] for r in rects), min(r["y"] for r in rects)
        return (x0, y0, max(r["x"] + r["width"] for r in rects) - x0, max(r["y"] + r["height"] for r in rects) - y0)

    def follow_layout(self):
        """The virtual pointer's absolute positions span the layout's box, which outputs coming
        and going change: the pointer counts anew in the box of the outputs now there."""
        self.pointer_box = self.layout_box()
        self._pointer("extent {} {}".format(*self.pointer_box[2:]))

    # -- what a user sees and does ------------------------------------------------------------------

    def picture(self, output=None):
        """The output's picture in its device pixels (grim)."""
        argv = ["grim", "-t", "ppm"] + (["-o", output] if output else []) + ["-"]
        return read_ppm(self.run(*argv))

    def _pointer(self, line):
        self.pointer.stdin.write((line + "\n").encode())
        self.pointer.stdin.flush()
        answer = self.pointer.stdout.readline()
        if answer.strip() != b"ok":
            raise HarnessError(f"the virtual pointer did not answer {line!r}:\n{self.log('pointer')}")

    def move_pointer(self, x, y):
        """To layout pixel (x, y)."""
        self._pointer(f"move {x - self.pointer_box[0]} {y - self.pointer_box[1]}")

    def press(self, button=1):
        self._pointer(f"press {button}")

    def release(self, button=1):
        self._pointer(f"release {button}")

    def park_pointer(self):
        """Into the bottom-right corner, where its picture hides nothing of the figure in grim's."""
        x, y, width, height = self.pointer_box
        self.move_pointer(x + width - 1, y + height - 1)

    def click(self, x, y, button=1, park=True):
        self.move_pointer(x, y)
        time.sleep(PACE)
        self.press(button)
        time.sleep(PACE)
        self.release(button)
        if park:
            self.park_pointer()

    def double_click(self, x, y):
        self.click(x, y, park=False)
        time.sleep(PACE)
        self.press(1)
        self.release(1)
        self.park_pointer()

    def drag(self, start, travel, button=1, steps=4):
        """Press at start, move by travel in steps, release there (layout pixels)."""
        x, y = start
        dx, dy = travel
        self.move_pointer(x, y)
        time.sleep(PACE)
        self.press(button)
        for i in range(1, steps + 1):
            time.sleep(PACE)
            self.move_pointer(x + dx * i // steps, y + dy * i // steps)
        time.sleep(PACE)
        self.release(button)
        self.park_pointer()

    def keys(self, *names):
        """Key presses by keysym name, through wtype."""
        for name in names:
            self.run("wtype", "-k", name)
            time.sleep(PACE)

    # -- the program ------------------------------------------------------------------------------

    def start_program(self, settings=None, name="figurine", env=None, args=()):
        binary = program_path()
        if not binary.is_file():
            raise HarnessError(f"program not found: {binary} (set FIGURINE_BIN)")
        home = self.tmp / f"{name}-home"
        folders = {"HOME": home, "XDG_CONFIG_HOME": home / ".config", "XDG_DATA_HOME": home / ".local/share",
                   "XDG_CACHE_HOME": home / ".cache", "XDG_STATE_HOME": home / ".local/state"}
        for path in folders.values():
            path.mkdir(parents=True, exist_ok=True)
        settings_path = folders["XDG_CONFIG_HOME"] / "figurine.ini"
        if settings is not None:
            settings_path.write_text(settings)
        proc = self.spawn(name, [str(binary), *args], env=self.client_env(**{k: str(v) for k, v in folders.items()},
                                                                           **(env or {})))
        return Figure(self, proc, name, settings_path)


class NestedSway(Sway):
    """sway on wlroots' Wayland backend inside a headless host sway, with outputs WL-1, WL-2...
    of the given (width, height, x, y[, scale]): device pixels, and the place in the layout's
    logical pixels. Each output is a window of the host, so one can go away
    for real, as a monitor unplugged does: unplug closes its window. (sway 1.7 can disable no
    output of its headless or Wayland backend, which offer no way to switch one off.)"""

    def __init__(self, outputs, **kwargs):
        super().__init__(**kwargs)
        self.output_places = outputs
        self.host = None

    def output_config(self):
        return "".join(f"output WL-{i} resolution {w}x{h} position {x} {y} scale {scale[0] if scale else 1}\n"
                       for i, (w, h, x, y, *scale) in enumerate(self.output_places, 1))

    def backend_env(self):
        return {"WLR_BACKENDS": "wayland", "WAYLAND_DISPLAY": self.host.socket}

    def _start(self):
        self.host = Sway(inputs=False, extra_config='output HEADLESS-1 resolution 3200x1600\n'
                                                    'for_window [app_id="wlroots"] floating enable\n')
        self.host.__enter__()
        super()._start()

    def _start_outputs(self):
        for _ in self.output_places[1:]:
            self.swaymsg("create_output")
        wait_for(lambda: len(self.outputs()) == len(self.output_places), START_TIMEOUT, "the nested sway's outputs")

    def unplug(self, name):
        """The output goes away: the host closes its window."""
        self.host.swaymsg(f'[title="wlroots - {name}"]', "kill")
        wait_for(lambda: name not in [o["name"] for o in self.outputs()], what=f"{name} gone")

    def close(self):
        super().close()
        if self.host:
            self.host.close()


class Figure(Program):
    """The program running on a Sway."""

    def __init__(self, sway, proc, name, settings_path):
        super().__init__(sway, proc, settings_path, sway.tmp / f"{name}.log")
        self.sway = sway

    def stop(self):
        if self.running():
            self.proc.send_signal(signal.SIGKILL)
            self.proc.wait()
        self.sway.forget(self.proc)

    def shown_at(self, origin, pixel_size=1, mirrored=False, opacity=255, timeout=START_TIMEOUT):
        """Wait until the output shows a whole frame of the figure at 100 % with its top-left corner
        at origin (device pixels), blended over the desktop at the opacity; the frames that match."""
        def matches():
            if not self.running():
                raise HarnessError(f"the program ended with status {self.proc.returncode}:\n{self.output()}")
            return frames_shown(self.sway.picture(), origin, mirrored, pixel_size, opacity)
        return wait_for(matches, timeout, f"a frame of the figure at {origin}")


def frames_shown(picture, origin, mirrored=False, pixel_size=1, opacity=255):
    """The cells a picture shows exactly at origin: at full opacity pixel for pixel, below it each
    figure pixel as the figure's colour times the opacity over the desktop's (give or take one of
    rounding), every other pixel the desktop's own."""
    if opacity == 255:
        return SHEET.frames_matching(picture, origin, BACKGROUND, mirrored, pixel_size)
    a = opacity / 255

    def blended(colour):
        return tuple(c * a + b * (1 - a) for c, b in zip(colour, BACKGROUND))
    ox, oy = origin
    found = []
    for index in range(SHEET.COLUMNS * SHEET.ROWS):
        def good(x, y):
            colour = SHEET.cell_pixel(index, x // pixel_size, y // pixel_size, mirrored)
            seen = picture.pixel(ox + x, oy + y)
            if colour is None:
                return seen == BACKGROUND
            return all(abs(s - e) <= 1.5 for s, e in zip(seen, blended(colour)))
        if all(good(x, y) for y in range(SHEET.cell_height * pixel_size) for x in range(SHEET.cell_width * pixel_size)
               if (ox + x, oy + y) in picture):
            found.append(index)
    return found


SHEET = Sheet()


def _figure_points():
    """(always, beside): a cell point that is figure in every frame, and one that is background in
    every frame but lies next to a figure pixel of some frame (a click there must go through)."""
    w, h = SHEET.cell_width, SHEET.cell_height
    cells = range(SHEET.COLUMNS * SHEET.ROWS)
    figure = [{(x, y) for y in range(h) for x in range(w) if SHEET.cell_pixel(i, x, y)} for i in cells]
    always = set.intersection(*figure)
    union = set.union(*figure)
    cx = sum(x for x, _ in always) / len(always)
    cy = sum(y for _, y in always) / len(always)
    inner = min(always, key=lambda p: (p[0] - cx) ** 2 + (p[1] - cy) ** 2)
    beside = sorted((x + 1, y) for x, y in union if (x + 1, y) not in union and x + 1 < w and y == inner[1])[-1]
    return inner, beside


ALWAYS_FIGURE, BESIDE_FIGURE = _figure_points()


class ClickClient(Probe):
    """A plain window (click_client) that logs the presses it gets, in its surface pixels; sway tiles
    it over the output."""

    def __init__(self, sway, colour="3070a0", name="click-client"):
        events_path = sway.tmp / f"{name}.events"
        events_file = open(events_path, "wb")
        sway._logs.append(events_file)
        proc = sway.spawn(name, [os.environ["FIGURINE_CLICK_CLIENT"], colour], stdout=events_file)
        super().__init__(sway, proc, events_path)
        wait_for(lambda: self.events("mapped"), START_TIMEOUT, "the click client's window")


def figure_box(picture):
    """(x0, y0, x1, y1) of every pixel that is not the desktop's, the parked pointer's corner left
    out; None when there is none."""
    xs, ys = [], []
    for y in range(picture.height):
        row = picture.rgb[3 * y * picture.width:3 * (y + 1) * picture.width]
        for x in range(picture.width - 40):
            if tuple(row[3 * x:3 * x + 3]) != BACKGROUND:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None


MENU = (248, 248, 248)  # the context menu's own background


def near(colour, expected):
    """The same colour give or take the rounding of the drawing."""
    return all(abs(a - b) <= 2 for a, b in zip(colour, expected))


def menu_at(sway, point):
    """Whether the context menu shows just below and right of the point where it was opened: a
    point of its first row above the caption and clear of the pointer's picture."""
    return near(sway.picture().pixel(point[0] + 100, point[1] + 4), MENU)
