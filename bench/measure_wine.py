#!/usr/bin/env python3
"""figurine.exe under Wine beside the Linux program, each on a private Xvfb + openbox desktop (with and
without xcompmgr), all running at the same time: CPU of the program, of Wine's other processes and of
the X server; memory (RSS, and the working set as Windows counts it through bench/working_set.exe);
and the mean frame interval as the X server sees it (the time between the window's shape changes,
one per frame). Prints a markdown table and asserts nothing.

    python3 bench/measure_wine.py LINUX_BUILD WINDOWS_BUILD     (WINDOWS_BUILD holds a booted wineprefix)

MEASURE_SECONDS (20) sets the CPU window, FRAME_SECONDS (10) the frame-interval window.
"""

import ctypes
import os
import subprocess
import sys
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
sys.path[:0] = [str(REPO / "tests" / "e2e"), str(REPO / "tests" / "e2e_wine")]
os.environ.setdefault("FIGURINE_BIN", str(Path(sys.argv[2]) / "figurine.exe"))
os.environ.setdefault("FIGURINE_WINEPREFIX", str(Path(sys.argv[2]) / "wineprefix"))
from harness import Desktop, wait_for  # noqa: E402
from wine_desktop import WineDesktop  # noqa: E402

LINUX_BIN = Path(sys.argv[1]) / "figurine"
PROBE = Path(sys.argv[2]) / "bench" / "working_set.exe"
CPU_SECONDS = float(os.environ.get("MEASURE_SECONDS", 20))
FRAME_SECONDS = float(os.environ.get("FRAME_SECONDS", 10))
WARMUP = 3.0
HZ = os.sysconf("SC_CLK_TCK")

_xlib = ctypes.CDLL("libX11.so.6")
_xext = ctypes.CDLL("libXext.so.6")
_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XPending.argtypes = [ctypes.c_void_p]
_xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xext.XShapeQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
_xext.XShapeSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]


class ShapeEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("kind", ctypes.c_int),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_uint), ("height", ctypes.c_uint),
                ("time", ctypes.c_ulong), ("shaped", ctypes.c_int)]


def frame_interval(display, window, seconds):
    """Mean time in ms between the window's shape changes of its busiest kind, by the server's clock."""
    dpy = _xlib.XOpenDisplay(display.encode())
    base, error = ctypes.c_int(), ctypes.c_int()
    _xext.XShapeQueryExtension(dpy, ctypes.byref(base), ctypes.byref(error))
    _xext.XShapeSelectInput(dpy, window, 1)
    event = (ctypes.c_char * 192)()
    times = {}
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while _xlib.XPending(dpy):
            _xlib.XNextEvent(dpy, event)
            shape = ShapeEvent.from_buffer(event)
            if shape.type == base.value:
                times.setdefault(shape.kind, []).append(shape.time)
        time.sleep(0.002)
    _xlib.XCloseDisplay(dpy)
    # Wine changes the shape in more than one request per frame: a frame is a burst of them.
    stamps = sorted(t for kind in times.values() for t in kind)
    frames = [t for i, t in enumerate(stamps) if i == 0 or t - stamps[i - 1] > 10]
    return (frames[-1] - frames[0]) / (len(frames) - 1) if len(frames) > 2 else None


def ticks(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except OSError:
        return 0


def rss_mib(pid, field="VmRSS"):
    with open(f"/proc/{pid}/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith(field)) / 1024


def floor():
    """RSS and anonymous memory of a bare Wine GUI program (Wine's notepad) on the same kind of desktop."""
    with WineDesktop(wm=True, compositor=False) as desk:
        desk.spawn("notepad", ["wine", "notepad"], env=desk.client_env(**desk.wine_env()))
        window = wait_for(lambda: desk.x("xdotool", "search", "--onlyvisible", "--name", "Notepad", check=False).split(),
                          20, "notepad's window")[0]
        pid = int(desk.property(int(window), "_NET_WM_PID")[0])
        time.sleep(WARMUP)
        return rss_mib(pid), rss_mib(pid, "RssAnon")


def wine_processes(prefix, exclude):
    """Linux processes of a Wine prefix (wineserver, explorer, services...) other than `exclude`."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit() or int(entry.name) == exclude:
            continue
        try:
            if f"WINEPREFIX={prefix}".encode() in (entry / "environ").read_bytes().split(b"\0"):
                found.append(int(entry.name))
        except OSError:
            pass
    return found


def measure(kind, scale, compositor, results):
    settings = f"[Position]\nLeft=700\nTop=150\n[Scale]\nValue={scale}\n"
    cls = WineDesktop if kind == "wine" else Desktop
    with cls(wm=True, compositor=compositor) as desk:
        if kind == "wine":
            prog = desk.start_wine("figurine", settings)
            others = lambda: wine_processes(desk.prefix, prog.pid)  # noqa: E731
        else:
            prog = desk.start_program(settings, binary=LINUX_BIN)
            others = lambda: []  # noqa: E731
        xvfb = next(p.pid for n, p in desk._procs if n == "Xvfb")
        time.sleep(WARMUP)
        interval = frame_interval(desk.display, prog.window, FRAME_SECONDS)
        rest = others()
        t0, before = time.monotonic(), {p: ticks(p) for p in [prog.pid, xvfb, *rest]}
        time.sleep(CPU_SECONDS)
        t1 = time.monotonic()
        share = {p: 100 * (ticks(p) - before[p]) / HZ / (t1 - t0) for p in before}
        row = {"program": share[prog.pid], "x": share[xvfb], "wine": sum(share[p] for p in rest),
               "rss": rss_mib(prog.pid), "anon": rss_mib(prog.pid, "RssAnon"), "interval": interval}
        if kind == "wine":
            row["wine_rss"] = sum(rss_mib(p) for p in rest if Path(f"/proc/{p}").exists())
            probe = desk.tmp / "working_set.exe"
            probe.write_bytes(PROBE.read_bytes())
            out = desk.wine(str(probe), "figurine.exe", check=False)
            row["ws"] = dict(kv.split("=") for kv in out.split()) if out.strip() else {}
        results[(kind, scale, compositor)] = row


def main():
    results = {}
    threads = [threading.Thread(target=measure, args=(k, s, c, results))
               for k in ("linux", "wine") for s in (1, 2) for c in (False, True)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    bare_rss, bare_anon = floor()
    print("| program | desktop | scale | program CPU | Wine's other processes CPU | X server CPU | RSS (MiB) |"
          " anonymous RSS (MiB) | working set (MiB, as Windows counts) | frame interval (ms) |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for (kind, scale, compositor), r in sorted(results.items()):
        ws = r.get("ws") or {}
        memory = ws.get("working_set_mib", "-")
        wine = f"{r['wine']:.2f} % ({r['wine_rss']:.0f} MiB RSS)" if kind == "wine" else "-"
        interval = f"{r['interval']:.1f}" if r["interval"] else "-"
        print(f"| {'figurine.exe (Wine)' if kind == 'wine' else 'figurine (Qt)'} | "
              f"{'xcompmgr' if compositor else 'no compositor'} | {int(scale * 100)} % | {r['program']:.2f} % | "
              f"{wine} | {r['x']:.2f} % | {r['rss']:.1f} | {r['anon']:.1f} | {memory} | {interval} |")
    print(f"\nA bare Wine GUI program (Wine's notepad) on the same desktop: {bare_rss:.1f} MiB RSS, {bare_anon:.1f} MiB of it"
          " anonymous; CPU and working set are sampled over the same seconds on all desktops at once.")


if __name__ == "__main__":
    main()
