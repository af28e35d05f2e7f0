#!/usr/bin/env python3
"""Whole-program measurement of the pause while nobody can see the figure, on private Xvfb + openbox
desktops without and with xcompmgr: the program's wake-ups a second and the CPU of the program, the X
server, the compositor and the window manager, while the figure animates and while the X screen saver
runs (`xset s activate`), beside the same desktop with the screen saver running and no figure; and how
long after the screen saver's end (`xset s reset`) the next frame comes. Prints a markdown table;
asserts nothing.

    FIGURINE_BIN=build/figurine python3 bench/measure_unseen.py     [MEASURE_SECONDS=10 RUNS=3]

Wake-ups are the voluntary and involuntary context switches of all the program's threads
(/proc/PID/task/*/status, each thread's own difference); CPU is utime + stime from /proc/PID/stat, % of one core.
"""

import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(REPO / "tests" / "e2e"))
sys.path.insert(0, str(REPO / "tests" / "e2e_pause"))
from harness import TIMEOUT, Desktop, wait_for  # noqa: E402
from pause_desktop import Drawing, thread_switches, wakeups_since  # noqa: E402

SECONDS = float(os.environ.get("MEASURE_SECONDS", "10"))
RUNS = int(os.environ.get("RUNS", "3"))
SETTINGS = "[Position]\nLeft=500\nTop=300\n[Scale]\nValue=1\n"
HZ = os.sysconf("SC_CLK_TCK")


def ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def sample(named, program=None):
    """CPU (% of a core) of each named pid over SECONDS, and the program's wake-ups a second."""
    t0, before = time.monotonic(), {n: ticks(p) for n, p in named.items()}
    w0 = thread_switches(program) if program else {}
    time.sleep(SECONDS)
    t1, after = time.monotonic(), {n: ticks(p) for n, p in named.items()}
    result = {n: 100 * (after[n] - before[n]) / HZ / (t1 - t0) for n in named}
    if program:
        result["wakeups"] = wakeups_since(program, w0) / (t1 - t0)
    return result


def one_run(compositor):
    """{condition: {what: value}} for one desktop."""
    out = {}
    with Desktop(wm=True, compositor=compositor) as desk:
        servers = {name: proc.pid for name, proc in desk._procs}
        desk.x("xset", "s", "activate")
        time.sleep(1)
        out["no figure, screen saver"] = sample(servers)
        desk.x("xset", "s", "reset")
        prog = desk.start_program(SETTINGS)
        drawing = Drawing(desk, prog)
        wait_for(drawing.changed, TIMEOUT, "the animation")
        time.sleep(2)
        named = {**servers, "program": prog.pid}
        out["animating"] = sample(named, prog.pid)
        desk.x("xset", "s", "activate")
        wait_for(drawing.stopped, TIMEOUT, "the animation to stop")
        out["screen saver"] = sample(named, prog.pid)
        desk.x("xset", "s", "reset")
        ended = time.monotonic()
        wait_for(drawing.changed, TIMEOUT, "the animation to go on", interval=0.005)
        out["resume"] = {"ms": 1000 * (time.monotonic() - ended)}
    return out


def main():
    results = {c: [one_run(c) for _ in range(RUNS)] for c in (False, True)}
    commit = subprocess.run(["git", "-C", str(REPO), "rev-parse", "--short", "HEAD"], capture_output=True,
                            text=True).stdout.strip()
    print(f"# Silent while unseen: measurements\n\n- commit `{commit}`, {os.cpu_count()} cores, load "
          f"{os.getloadavg()[0]:.1f}; {SECONDS:g} s per window, median of {RUNS} runs\n")
    print("| desktop | condition | program wake-ups/s | program | Xvfb | compositor | openbox |")
    print("|---|---|---|---|---|---|---|")

    def med(runs, condition, what):
        values = [r[condition][what] for r in runs if what in r[condition]]
        return statistics.median(values) if values else None

    def f(value, digits=2):
        return "-" if value is None else f"{value:.{digits}f}"

    for compositor, runs in results.items():
        desktop = "xcompmgr" if compositor else "none"
        for condition in ("animating", "screen saver", "no figure, screen saver"):
            print(f"| {desktop} | {condition} | {f(med(runs, condition, 'wakeups'))} | "
                  f"{f(med(runs, condition, 'program'))} | {f(med(runs, condition, 'Xvfb'))} | "
                  f"{f(med(runs, condition, 'xcompmgr')) if compositor else '-'} | {f(med(runs, condition, 'openbox'))} |")
    print("\n| desktop | next frame after `xset s reset`, ms (each run) |\n|---|---|")
    for compositor, runs in results.items():
        print(f"| {'xcompmgr' if compositor else 'none'} | {' '.join(f(r['resume']['ms'], 0) for r in runs)} |")


if __name__ == "__main__":
    main()
