#!/usr/bin/env python3
"""figurine.exe under Wine beside the Linux program, each on a private Xvfb + openbox desktop (with and
without xcompmgr), all running at the same time: CPU of the program, of wineserver, of Wine's other
processes, of the X server, of the window manager and of the compositor; memory (RSS, and the working
set as Windows counts it through bench/working_set.exe); and the mean frame interval as the X server
sees it (the time between the window's shape changes, one per frame). Each program is clicked once
(a left click on the figure) before anything is counted, as a user would have done: what a click
changes in the window's handling shows in the figures. Prints a markdown table and asserts nothing.

    python3 bench/measure_wine.py LINUX_BUILD WINDOWS_BUILD     (WINDOWS_BUILD holds a booted wineprefix)

MEASURE_SECONDS (20) sets the CPU window, FRAME_SECONDS (10) the frame-interval window, ROUNDS (1) how
many rounds run one after the other (each figure is the median over them), PROGRAMS ("linux wine")
which programs run. WINE_PROGRAMS ("NAME=PATH NAME=PATH ...") runs those builds of figurine.exe
instead of WINDOWS_BUILD's, side by side in every round (to compare two versions under the same load).
"""

import ctypes
import os
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
sys.path[:0] = [str(REPO / "tests" / "e2e"), str(REPO / "tests" / "e2e_wine")]
os.environ.setdefault("FIGURINE_BIN", str(Path(sys.argv[2]) / "figurine.exe"))
os.environ.setdefault("FIGURINE_WINEPREFIX", str(Path(sys.argv[2]) / "wineprefix"))
from harness import Desktop, inside, wait_for  # noqa: E402
from wine_desktop import GRIP, WineDesktop  # noqa: E402

LINUX_BIN = Path(sys.argv[1]) / "figurine"
PROBE = Path(sys.argv[2]) / "bench" / "working_set.exe"
CPU_SECONDS = float(os.environ.get("MEASURE_SECONDS", 20))
FRAME_SECONDS = float(os.environ.get("FRAME_SECONDS", 10))
ROUNDS = int(os.environ.get("ROUNDS", 1))
PROGRAMS = os.environ.get("PROGRAMS", "linux wine").split()
WINE_PROGRAMS = dict(entry.split("=", 1) for entry in os.environ.get("WINE_PROGRAMS", "").split()) or \
    {"figurine.exe": os.environ["FIGURINE_BIN"]}
WARMUP = 3.0
HZ = os.sysconf("SC_CLK_TCK")

_xlib = ctypes.CDLL("libX11.so.6")
_xlib.XInitThreads()  # every desktop is read from a thread of its own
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


def comm(pid):
    try:
        return Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return ""


def measure(kind, scale, compositor, results):
    """kind: "linux", or the name of one of WINE_PROGRAMS."""
    settings = f"[Position]\nLeft=700\nTop=150\n[Scale]\nValue={scale}\n"
    wine = kind != "linux"
    cls = WineDesktop if wine else Desktop
    with cls(wm=True, compositor=compositor) as desk:
        if wine:
            prog = desk.start_wine("figurine", settings, program=WINE_PROGRAMS[kind])
            others = lambda: wine_processes(desk.prefix, prog.pid)  # noqa: E731
        else:
            prog = desk.start_program(settings, binary=LINUX_BIN)
            others = lambda: []  # noqa: E731
        servers = {n: p.pid for n, p in desk._procs if n in ("Xvfb", "openbox", "xcompmgr")}
        grip = (GRIP[0] * scale, GRIP[1] * scale)
        wait_for(lambda: inside(desk.shape(prog.window)[1], grip), 10, "a frame that covers the grip")
        desk.click(*prog.to_screen(*grip))
        time.sleep(WARMUP)
        interval = frame_interval(desk.display, prog.window, FRAME_SECONDS)
        rest = others()
        wineserver = [p for p in rest if comm(p).startswith("wineserver")]
        t0, before = time.monotonic(), {p: ticks(p) for p in [prog.pid, *servers.values(), *rest]}
        time.sleep(CPU_SECONDS)
        t1 = time.monotonic()
        share = {p: 100 * (ticks(p) - before[p]) / HZ / (t1 - t0) for p in before}
        row = {"program": share[prog.pid], "x": share[servers["Xvfb"]], "wm": share[servers["openbox"]],
               "compositor": share[servers["xcompmgr"]] if compositor else 0.0,
               "wineserver": sum(share[p] for p in wineserver),
               "wine": sum(share[p] for p in rest if p not in wineserver),
               "rss": rss_mib(prog.pid), "anon": rss_mib(prog.pid, "RssAnon"), "interval": interval or 0.0}
        row["total"] = row["program"] + row["x"] + row["wm"] + row["compositor"] + row["wineserver"] + row["wine"]
        if wine:
            row["wine_rss"] = sum(rss_mib(p) for p in rest if Path(f"/proc/{p}").exists())
            probe = desk.tmp / "working_set.exe"
            probe.write_bytes(PROBE.read_bytes())
            out = desk.wine(str(probe), "figurine.exe", check=False)
            ws = dict(kv.split("=") for kv in out.split()) if out.strip() else {}
            row["ws"] = float(ws.get("working_set_mib", 0))
        results.setdefault((kind, scale, compositor), []).append(row)


def median_row(rows):
    return {key: statistics.median(r[key] for r in rows) for key in rows[0]}


def main():
    results = {}
    for _ in range(ROUNDS):
        kinds = (["linux"] if "linux" in PROGRAMS else []) + (list(WINE_PROGRAMS) if "wine" in PROGRAMS else [])
        threads = [threading.Thread(target=measure, args=(k, s, c, results))
                   for k in kinds for s in (1, 2) for c in (False, True)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    bare_rss, bare_anon = floor() if "wine" in PROGRAMS else (0, 0)
    print(f"CPU in % of a core after a left click on the figure, medians of {ROUNDS} round(s) of {CPU_SECONDS:g} s.\n")
    print("| program | desktop | scale | program | wineserver | Wine's other processes | X server | openbox |"
          " xcompmgr | all | RSS (MiB) | anonymous RSS (MiB) | working set (MiB, as Windows counts) | frame interval (ms) |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    order = ["linux", *WINE_PROGRAMS]
    for (kind, scale, compositor), rows in sorted(results.items(), key=lambda e: (e[0][2], e[0][1], order.index(e[0][0]))):
        r = median_row(rows)
        wine = kind != "linux"
        others = f"{r['wine']:.2f} ({r['wine_rss']:.0f} MiB RSS)" if wine else "-"
        composited = f"{r['compositor']:.2f}" if compositor else "-"
        working_set = f"{r['ws']:.1f}" if wine else "-"
        interval = f"{r['interval']:.1f}" if r["interval"] else "-"
        print(f"| {f'{kind} (Wine)' if wine else 'figurine (Qt)'} | {'xcompmgr' if compositor else 'no compositor'} | "
              f"{int(scale * 100)} % | {r['program']:.2f} | {r['wineserver']:.2f} | {others} | {r['x']:.2f} | "
              f"{r['wm']:.2f} | {composited} | {r['total']:.2f} | {r['rss']:.1f} | {r['anon']:.1f} | {working_set} | "
              f"{interval} |")
    if "wine" in PROGRAMS:
        print(f"\nA bare Wine GUI program (Wine's notepad) on the same desktop: {bare_rss:.1f} MiB RSS, {bare_anon:.1f} MiB of it"
              " anonymous; CPU and working set are sampled over the same seconds on all desktops at once.")


if __name__ == "__main__":
    main()
