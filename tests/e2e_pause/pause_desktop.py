"""What the pause tests read beside the e2e harness: how often the program wakes up, whether it is
drawing frames, and a stand-in for logind on a private system bus.

    thread_switches(pid), wakeups_since(pid, before), wakeup_rate(pid, seconds)
                              how often the program's threads woke up
    watch(drawing, pid, seconds)   frames and wake-ups over some seconds
    Drawing(desk, prog)       .changed(): whether a frame was drawn since the last look;
                              .stopped(): whether none comes for a while (more than four ticks)
    with FakeLogind(tmp) as login: ...   login.address for DBUS_SYSTEM_BUS_ADDRESS, login.lock(True)
"""

import os
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
import x11  # noqa: E402
from harness import START_TIMEOUT, TIMEOUT, HarnessError, _detach, _terminate, wait_for  # noqa: E402

# The distribution's Python, which has GObject introspection (python3-gi) for the stand-in.
SYSTEM_PYTHON = "/usr/bin/python3"
# Every wake-up of a thread is at least one switch away from it when it sleeps again.
SECONDS_COUNTED = 10


def thread_switches(pid):
    """{thread id: its voluntary and involuntary context switches so far} of every thread of the process."""
    counts = {}
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            lines = (task / "status").read_text().splitlines()
        except OSError:
            continue  # a thread that ended meanwhile
        counts[task.name] = sum(int(line.split()[1]) for line in lines
                                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))
    return counts


def wakeups_since(pid, before):
    """The process's wake-ups since `before` (thread_switches then): each thread's own difference, the
    whole count of a thread started since. A thread that ended meanwhile takes its last wake-ups with it."""
    return sum(count - before.get(tid, 0) for tid, count in thread_switches(pid).items())


def wakeup_rate(pid, seconds):
    """The process's wake-ups a second over the next `seconds`."""
    before = thread_switches(pid)
    time.sleep(seconds)
    return wakeups_since(pid, before) / seconds


def watch(drawing, pid, seconds):
    """Looks at the program once a second for `seconds`: (the seconds in which it drew a frame, its
    wake-ups over them)."""
    before = thread_switches(pid)
    drawn = []
    for second in range(seconds):
        time.sleep(1)
        if drawing.changed():
            drawn.append(second)
    return drawn, wakeups_since(pid, before)


class Drawing:
    """Whether the program draws: every frame sets a new shape on the window or on the window manager's
    frame around it (the bounding shape without a compositor, the input shape with one), which the X
    server answers for even while the screen saver covers the screen."""

    def __init__(self, desk, prog):
        self.desk, self.windows = desk, [prog.window] + desk.frames_around(prog.window)
        self.last = self.shapes()

    def shapes(self):
        return tuple(tuple(x11.shape_rectangles(self.desk.display, w, kind)[1])
                     for w in self.windows for kind in (x11.SHAPE_BOUNDING, x11.SHAPE_INPUT))

    def changed(self):
        now = self.shapes()
        changed, self.last = now != self.last, now
        return changed

    def stopped(self, quiet=0.3):
        self.changed()
        time.sleep(quiet)
        return not self.changed()


class FakeLogind:
    """A private bus daemon standing in for the system bus, with fake_logind.py on it: a login manager
    whose only session is the program's, with a LockedHint the test sets."""

    SESSION = "/org/freedesktop/login1/session/_31"

    def __init__(self, tmp):
        self.tmp = Path(tmp)
        self.procs = []

    def __enter__(self):
        try:
            socket = self.tmp / "system_bus_socket"
            self.address = f"unix:path={socket}"
            self.spawn("dbus-daemon", ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address={self.address}"])
            wait_for(socket.exists, START_TIMEOUT, "the private bus")
            self.calls = self.tmp / "logind.calls"
            self.spawn("logind", [SYSTEM_PYTHON, str(HERE / "fake_logind.py"), self.address, str(self.calls)],
                       env={**os.environ, "DBUS_SYSTEM_BUS_ADDRESS": self.address})
            wait_for(lambda: self.calls.exists(), START_TIMEOUT, "the stand-in for logind to own its name")
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        for proc in reversed(self.procs):
            _terminate(proc)

    def spawn(self, name, argv, env=None):
        log = open(self.tmp / f"{name}.log", "ab")
        self.procs.append(subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                           preexec_fn=_detach))
        log.close()

    def lock(self, locked):
        """What the screen locker does: sets the session's LockedHint, which sends PropertiesChanged."""
        self.call("org.freedesktop.login1.Session.SetLockedHint", "true" if locked else "false")

    def announce(self, with_value):
        """Whether PropertiesChanged carries the new value (as logind's does) or only invalidates it."""
        self.call("test.Announce.Announce", "true" if with_value else "false")

    def call(self, method, *args):
        r = subprocess.run(["gdbus", "call", "--address", self.address, "--dest", "org.freedesktop.login1",
                            "--object-path", self.SESSION, "--method", method, *args],
                           capture_output=True, text=True, timeout=TIMEOUT)
        if r.returncode:
            raise HarnessError(f"{method} failed: {r.stderr.strip()}")

    def asked(self):
        """The manager's calls so far, one "Method argument" line each."""
        return self.calls.read_text().splitlines()
