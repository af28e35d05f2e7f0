"""Counting black flashes: grab the figure's area from the root window thousands of times while it
animates over a coloured desktop and count the grabs that hold pure-black pixels (the figure has
none, the desktop is blue). Used by test_flashes, and on its own for the full counts:

    python3 tests/e2e/flashes.py [--grabs N] [--compositor] WINDOW_MANAGER...

with FIGURINE_BIN and FIGURINE_BLACK_COUNTER naming the program and the count_black_pixels tool
(both default to the build folder).
"""

import argparse
import os
import signal
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from harness import Desktop, program_path  # noqa: E402


def counter_path():
    return Path(os.environ.get("FIGURINE_BLACK_COUNTER") or program_path().parent / "tests/e2e/count_black_pixels")


def _counts(out):
    values = dict(item.split("=") for item in out.split())
    return int(values["grabs"]), int(values["black_grabs"]), int(values["black_pixels"])


def _black_grabs(out):
    """[(monotonic time the grab was asked for, time its picture came back, its black pixels, black
    pixels of the desktop beside)]"""
    listed = dict(item.split("=") for item in out.split())["black_at"]
    return [] if listed == "-" else [(float(s), float(e), int(n), int(d))
                                     for s, e, n, d in (item.split(":") for item in listed.split(","))]


def count_black(desk, geometry, grabs):
    """(grabs with black pixels, black pixels in all) over `grabs` grabs of the rectangle."""
    out = subprocess.run([str(counter_path()), *map(str, geometry), str(grabs)], env=desk.client_env(),
                         capture_output=True, text=True, check=True, timeout=600).stdout
    return _counts(out)[1:]


class BackgroundCount:
    """Grabs the rectangle, and `beside` columns of desktop left of it, again and again while the
    caller changes the desktop; `finish` returns the number of grabs and the black ones as
    [(time.monotonic() it was asked for, time it came back, black pixels in the rectangle, black
    pixels beside it)]: the server took the picture somewhere between the two times."""

    def __init__(self, desk, geometry, beside=0):
        self.proc = subprocess.Popen([str(counter_path()), *map(str, geometry), str(10**9), str(beside)],
                                     env=desk.client_env(), stdout=subprocess.PIPE, text=True)

    def finish(self):
        self.proc.send_signal(signal.SIGTERM)
        out, _ = self.proc.communicate(timeout=60)
        return _counts(out)[0], _black_grabs(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--grabs", type=int, default=4000)
    parser.add_argument("--compositor", action="store_true")
    parser.add_argument("--scale", default="1")
    parser.add_argument("wms", nargs="+")
    args = parser.parse_args()
    for wm in args.wms:
        with Desktop(wm=wm, compositor=args.compositor) as desk:
            # a blue desktop under the figure (some window managers keep room for their panels)
            backdrop = desk.probe_window((0, 0) + desk.screen, "3070a0", "backdrop", "desktop")
            prog = desk.start_program(f"[Position]\nLeft=600\nTop=300\n[Scale]\nValue={args.scale}\n")
            g = prog.geometry()
            black_grabs, black_pixels = count_black(desk, g, args.grabs)
            print(f"{wm}{' + xcompmgr' if args.compositor else ''}: {black_grabs} of {args.grabs} grabs "
                  f"with black pixels ({black_pixels} pixels)", flush=True)
            backdrop.close()


if __name__ == "__main__":
    main()
