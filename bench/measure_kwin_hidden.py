#!/usr/bin/env python3
"""Whether KWin (kwin_wayland 5.27, virtual backend) stops showing frames of a figure nobody can
see: the program's wake-ups (context switches of all its threads) while visible above a
maximized window, and while On Top is off and the window covers it wholly (the picture shows no
pixel of it). The front end draws the next frame only once the compositor has shown the last
one, so a compositor that withholds the frame callbacks of a hidden surface brings the wake-ups
down to nearly none. Prints a markdown table and asserts nothing.

    python3 bench/measure_kwin_hidden.py BUILD_DIR

Knobs: MEASURE_SECONDS (10), WARMUP_SECONDS (3), ROUNDS (3).
"""

import os
import statistics
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
BUILD = Path(sys.argv[1] if len(sys.argv) > 1 else REPO / "build").resolve()
sys.path.insert(0, str(REPO / "tests" / "wayland"))
sys.path.insert(0, str(REPO / "bench"))
for name in ("pointer_client", "click_client", "screenshot_client"):
    os.environ.setdefault(f"FIGURINE_{name.upper()}", str(BUILD / "tests" / "wayland" / name))
os.environ.setdefault("FIGURINE_BIN", str(BUILD / "figurine"))
from kwin import KWin  # noqa: E402
from measure_wayland import switches  # noqa: E402
from sway import ClickClient, HarnessError, figure_box, wait_for  # noqa: E402

SECONDS = float(os.environ.get("MEASURE_SECONDS", 10))
WARMUP = float(os.environ.get("WARMUP_SECONDS", 3))
ROUNDS = int(os.environ.get("ROUNDS", 3))
PLACE = "[Position]\nLeft=300\nTop=100\n"


def wakeups(prog):
    time.sleep(WARMUP)
    before = switches(prog.pid)
    time.sleep(SECONDS)
    return (switches(prog.pid) - before) / SECONDS


def main():
    results = {"visible, above the window": [], "On Top off, the window over it": []}
    for _ in range(ROUNDS):
        with KWin() as kwin:
            ClickClient(kwin)
            visible = kwin.start_program(PLACE, name="visible")
            visible.shown_at((300, 100))
            results["visible, above the window"].append(wakeups(visible))
            visible.stop()
            covered = kwin.start_program(PLACE + "[WindStyle]\nOnTop=0\n", name="covered")
            wait_for(lambda: "front end wayland" in covered.output(), what="the program to start")
            results["On Top off, the window over it"].append(wakeups(covered))
            if figure_box(kwin.picture()) is not None:
                raise HarnessError("the window does not cover the figure")
    print(f"kwin_wayland --virtual, 1920 x 1080 at scale 1; {SECONDS:g} s after {WARMUP:g} s, medians of {ROUNDS}\n")
    print("| the figure | wake-ups/s |")
    print("|---|---|")
    for name, values in results.items():
        print(f"| {name} | {statistics.median(values):.1f} |")


if __name__ == "__main__":
    main()
