#!/usr/bin/env python3
"""Screenshots of figurine.exe under Wine for the README: 100 %, 200 %, mirrored, and 60 % opacity under
a compositor, each on a coloured desktop, written to docs/windows-*.png.

    python3 tools/screenshots_windows.py WINDOWS_BUILD     (WINDOWS_BUILD holds figurine.exe and a booted wineprefix)
"""

import os
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
os.environ.setdefault("FIGURINE_BIN", str(Path(sys.argv[1]) / "figurine.exe"))
os.environ.setdefault("FIGURINE_WINEPREFIX", str(Path(sys.argv[1]) / "wineprefix"))
sys.path += [str(REPO / "tests" / "e2e_wine")]
from wine_desktop import DESKTOP, WineDesktop, inside, wait_for  # noqa: E402

SHOTS = {  # name: (compositor, settings)
    "windows-100": (False, ""),
    "windows-200": (False, "[Scale]\nValue=2\n"),
    "windows-mirrored": (False, "[Reflect]\nValue=-1\n"),
    "windows-60-composited": (True, "[Transparent]\nValue=155\n"),
}
MARGIN = 24

for name, (compositor, extra) in SHOTS.items():
    with WineDesktop(wm=True, compositor=compositor) as desk:
        desk.desktop_backdrop(DESKTOP)
        prog = desk.start_wine("figurine", "[Position]\nLeft=200\nTop=120\n" + extra)
        wait_for(lambda: inside(desk.shape(prog.window)[1], (prog.geometry().width // 2, prog.geometry().height // 2)),
                 10, "a frame on the screen")
        time.sleep(0.5)
        g = prog.geometry()
        desk.grab(g.x - MARGIN, g.y - MARGIN, g.width + 2 * MARGIN, g.height + 2 * MARGIN).save_png(REPO / "docs" / f"{name}.png")
        print(f"docs/{name}.png: window {g.width} x {g.height}")
