#!/usr/bin/python3
"""The figure on GNOME's Wayland session: mutter as a headless Wayland compositor, the program on
its Xwayland, the mouse driven through mutter's RemoteDesktop D-Bus interface (XTest does not
reach Wayland input). Checks that a left, right and middle drag each end where the button is
released, that a plain right click opens the menu, that the open menu takes the keyboard (Escape
closes it, the arrow keys and Return choose), the window's states (no attention asked when it
appears), clicks beside the figure reaching the window beneath, a double-click opening the bound
file (a recording xdg-open), SIGTERM and Exit saving the place and the next start restoring it, and
the position at a pixel ratio of 2.

    sudo /usr/bin/python3 tests/desktops/mutter_wayland.py [path/to/figurine]

Needs mutter, xwayland, python3-gi, xdotool and x11-utils. mutter starts Xwayland on the first
display it finds free, so the script runs itself in private mount and network namespaces (its own
/tmp/.X11-unix and abstract sockets) under a session bus of its own: it never meets another X
server. Prints one line per check and ends with status 1 if one failed.
"""

import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
import x11  # noqa: E402
from harness import wait_for  # noqa: E402

BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}  # X button -> evdev code
KEYS = {"Escape": 1, "Return": 28, "Shift_L": 42, "Right": 106, "Down": 108}  # evdev codes
EXIT = ("Down",) * 8 + ("Return",)  # the menu's last item
STAGE = os.environ.get("FIGURINE_MUTTER_STAGE", "")
SKIPPED = 77  # the exit status ctest reads as a skip


def in_private_namespaces():
    """Re-run this script in new mount and network namespaces with a private /tmp/.X11-unix, then
    under dbus-run-session."""
    if STAGE == "":
        unshare = ["unshare", "-mn"] if os.geteuid() == 0 else ["unshare", "-rmn"]
        # Not every system lets a process have namespaces of its own (a chroot, a container).
        tried = subprocess.run(unshare + ["true"], capture_output=True, text=True)
        if tried.returncode != 0:
            print("skipped: no private namespaces here: " + tried.stderr.strip())
            sys.exit(SKIPPED)
        env = dict(os.environ, FIGURINE_MUTTER_STAGE="namespaces")
        sys.exit(subprocess.call(unshare + [sys.executable] + sys.argv, env=env))
    if STAGE == "namespaces":
        # A fresh machine has the socket folder only once an X server has run.
        if not os.path.isdir("/tmp/.X11-unix"):
            os.makedirs("/tmp/.X11-unix")
            os.chmod("/tmp/.X11-unix", 0o1777)
        subprocess.run(["mount", "-t", "tmpfs", "tmpfs", "/tmp/.X11-unix"], check=True)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        env["FIGURINE_MUTTER_STAGE"] = "session"
        sys.exit(subprocess.call(["dbus-run-session", "--", sys.executable] + sys.argv, env=env))


class RemoteInput:
    """A pointer and a keyboard of mutter's RemoteDesktop session: relative motion, buttons, keys.

    Xwayland learns where the pointer is only while it is over one of its windows, so its reading
    says nothing about where mutter has the pointer (it starts near the top left corner while
    Xwayland says the middle of the screen). The pointer is pushed into the top left corner first,
    where the screen's edge stops it; from there relative motion counts exactly (mutter applies no
    acceleration to it).

    mutter adds the session's keyboard to its seat only with the first key, and Xwayland takes up a
    keyboard only once the seat has one: that first press reaches no X client (xev sees its release
    alone). So a Shift is tapped at the start, and the keys count from when Xwayland lists its
    keyboard."""

    def __init__(self, desk):
        from gi.repository import Gio
        self.desk = desk
        bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        desktop = Gio.DBusProxy.new_sync(bus, 0, None, "org.gnome.Mutter.RemoteDesktop",
                                         "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop")
        path = desktop.call_sync("CreateSession", None, 0, -1).unpack()[0]
        self.session = Gio.DBusProxy.new_sync(bus, 0, None, "org.gnome.Mutter.RemoteDesktop", path,
                                              "org.gnome.Mutter.RemoteDesktop.Session")
        self.session.call_sync("Start", None, 0, -1)
        self._call("NotifyPointerMotionRelative", "(dd)", -100000.0, -100000.0)
        self.at = (0, 0)
        self.key("Shift_L")
        wait_for(lambda: any(d.startswith("xwayland-keyboard") for d in x11.input_devices(desk.display)),
                 what="Xwayland to take up the remote keyboard")

    def _call(self, method, signature, *args):
        from gi.repository import GLib
        self.session.call_sync(method, GLib.Variant(signature, args), 0, -1)

    def move_to(self, x, y):
        self._call("NotifyPointerMotionRelative", "(dd)", float(x - self.at[0]), float(y - self.at[1]))
        self.at = (x, y)
        time.sleep(0.1)

    def button(self, button, pressed):
        self._call("NotifyPointerButton", "(ib)", BUTTONS[button], pressed)
        time.sleep(0.25)

    def key(self, *names):
        for name in names:
            for pressed in (True, False):
                self._call("NotifyKeyboardKeycode", "(ub)", KEYS[name], pressed)
                time.sleep(0.1)
            time.sleep(0.15)

    def click(self, x, y, button=1):
        self.move_to(x, y)
        self.button(button, True)
        self.button(button, False)

    def double_click(self, x, y):
        self.move_to(x, y)
        for pressed in (True, False, True, False):
            self._call("NotifyPointerButton", "(ib)", BUTTONS[1], pressed)
            time.sleep(0.03)

    def drag(self, start, travel, button, steps=4):
        self.move_to(*start)
        # Over the figure Xwayland's reading is live: it proves the count.
        wait_for(lambda: self.desk.pointer() == start, what=f"Xwayland to see the pointer at {start}")
        self.button(button, True)
        for i in range(1, steps + 1):
            self.move_to(start[0] + travel[0] * i // steps, start[1] + travel[1] * i // steps)
        self.button(button, False)


def main():
    missing = [tool for tool in ("mutter", "Xwayland", "dbus-run-session", "unshare") if not shutil.which(tool)]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        sys.exit(SKIPPED)
    in_private_namespaces()
    import harness
    from harness import Desktop
    from test_placement import SCALE_50
    from test_window import GRIP, HEIGHT, MARGIN, WIDTH, position

    if len(sys.argv) > 1:
        os.environ["FIGURINE_BIN"] = sys.argv[1]
    run = Path(f"/tmp/figurine-mutter-{os.getpid()}")
    run.mkdir(mode=0o700)
    env = dict(os.environ, XDG_RUNTIME_DIR=str(run))
    mutter = subprocess.Popen(["mutter", "--wayland", "--headless", "--virtual-monitor", "1920x1080"], env=env,
                              stdout=subprocess.DEVNULL, stderr=open(run / "mutter.log", "wb"))
    failures = []

    def check(what, ok):
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            failures.append(what)

    def comes(predicate, what):
        try:
            return bool(wait_for(predicate, what=what))
        except harness.HarnessError:
            return False

    try:
        sockets = wait_for(lambda: sorted(Path("/tmp/.X11-unix").glob("X*")), 20, "mutter's Xwayland")
        display = ":" + sockets[0].name[1:]
        # Xwayland admits only clients with mutter's cookie.
        cookies = wait_for(lambda: sorted(run.glob(".mutter-Xwaylandauth.*")), 20, "mutter's Xauthority file")
        os.environ["XAUTHORITY"] = str(cookies[0])  # for the checks' own connections
        with Desktop(wm=False, server=None, display=display, xauthority=str(cookies[0])) as desk:
            mouse = RemoteInput(desk)
            prog = desk.start_program(position(400, 300))
            g = wait_for(lambda: prog.geometry(), what="the window")
            check(f"placed at (400, 300): {tuple(g)}", tuple(g) == (400, 300, WIDTH, HEIGHT))
            time.sleep(1)
            check(f"no attention asked when it appears: {sorted(prog.state())}", "DEMANDS_ATTENTION" not in prog.state())
            for button, travel in [(1, (237, 141)), (3, (-151, 173)), (2, (311, -97))]:
                g = prog.geometry()
                mouse.drag(prog.to_screen(*GRIP), travel, button)
                time.sleep(0.5)
                moved = prog.geometry()
                mouse.move_to(mouse.at[0] + 60, mouse.at[1] + 40)
                time.sleep(0.5)
                check(f"button {button} drags by {travel}: {(moved.x - g.x, moved.y - g.y)}",
                      (moved.x - g.x, moved.y - g.y) == travel)
                check(f"button {button}: the drag ends on release", prog.geometry() == moved)

            def menu_opened():
                mouse.move_to(*prog.to_screen(*GRIP))
                mouse.button(3, True)
                mouse.button(3, False)
                return comes(lambda: desk.popups_of(prog.pid), "the menu")

            def menu_closed():
                return comes(lambda: not desk.popups_of(prog.pid), "the menu to close")

            check("a right click opens the menu", menu_opened())
            mouse.key("Escape")
            check("Escape closes the menu", menu_closed())
            g = prog.geometry()
            half = (g.x + 39, g.y + 93, 79, 187)  # 50 % around the same centre
            check("the menu opens again", menu_opened())
            mouse.key(*SCALE_50)
            check("the arrow keys and Return choose 50 %", menu_closed() and comes(lambda: prog.geometry() == half, f"the window at {half}"))
            states = prog.state()
            check(f"stays on top, no taskbar entry: {sorted(states)}", {"ABOVE", "SKIP_TASKBAR", "SKIP_PAGER"} <= states)
            prog.signal(9)

            # Clicks beside the figure reach the window beneath; a click on it does not.
            backdrop = desk.desktop_backdrop()
            prog = desk.start_program(position(600, 300), name="through")
            wait_for(lambda: prog.geometry(), what="the window")
            time.sleep(1)
            for point in [prog.to_screen(*p) for p in MARGIN[1:4]]:
                mouse.click(*point)
                check(f"a click at {point} beside the figure reaches the window beneath",
                      comes(lambda: (1,) + point in backdrop.presses(), f"the click at {point}"))
            on_figure = prog.to_screen(*GRIP)
            mouse.click(*on_figure)
            time.sleep(0.5)
            check("a click on the figure stays with it", (1,) + on_figure not in backdrop.presses())

            # A double-click opens the bound file through xdg-open (a recording one first on PATH).
            bound = run / "notes.txt"
            bound.write_text("bound\n")
            opened_log = run / "xdg-open.calls"
            tools = run / "bin"
            tools.mkdir()
            (tools / "xdg-open").write_text(f"#!/bin/sh\nprintf '%s\\n' \"$*\" >> '{opened_log}'\n")
            (tools / "xdg-open").chmod(0o755)
            prog.signal(15)
            prog.wait_exit()
            prog = desk.start_program(position(600, 300) + f"[Execute]\nValue={bound}\n", name="through",
                                      env={"PATH": f"{tools}:{os.environ['PATH']}"})
            wait_for(lambda: prog.geometry(), what="the window")
            time.sleep(1)
            mouse.double_click(*prog.to_screen(*GRIP))
            check("a double-click opens the bound file",
                  comes(lambda: opened_log.exists() and opened_log.read_text() == f"file://{bound}\n", "xdg-open"))

            # What a drag changed is saved on SIGTERM and comes back at the next start; Exit saves too.
            g = prog.geometry()
            mouse.drag(prog.to_screen(*GRIP), (-200, 120), 1)
            time.sleep(0.5)
            prog.signal(15)
            check("SIGTERM ends it", prog.wait_exit() == 0)
            saved = prog.settings() or ""
            check(f"SIGTERM saves the place: {saved.splitlines()[:3]}",
                  f"[Position]\nLeft={g.x - 200}\nTop={g.y + 120}\n" in saved)
            prog = desk.start_program(None, name="through")
            check("the saved place comes back", comes(lambda: tuple(prog.geometry()) == (g.x - 200, g.y + 120, WIDTH, HEIGHT),
                                                      "the saved place"))
            time.sleep(0.5)
            mouse.drag(prog.to_screen(*GRIP), (100, -50), 1)
            time.sleep(0.5)
            mouse.move_to(*prog.to_screen(*GRIP))
            mouse.button(3, True)
            mouse.button(3, False)
            comes(lambda: desk.popups_of(prog.pid), "the menu")
            mouse.key(*EXIT)
            check("Exit ends it", comes(lambda: not prog.running(), "the program to end") and prog.wait_exit() == 0)
            check("Exit saves the place", f"[Position]\nLeft={g.x - 100}\nTop={g.y + 70}\n" in (prog.settings() or ""))
            backdrop.close()
            prog = desk.start_program(position(800, 300), name="hidpi", env={"QT_SCALE_FACTOR": "2"})
            time.sleep(1)
            check(f"at a pixel ratio of 2: {tuple(prog.geometry())}", tuple(prog.geometry()) == (800, 300, 316, 748))
            prog.signal(9)
    finally:
        mutter.terminate()
        mutter.wait()
        shutil.rmtree(run, ignore_errors=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
