#!/usr/bin/env python3
"""Pictures of the figure as headless sway shows it through the native Wayland front end, for the
documentation: at 100 %, on an output of scale 2, mirrored and at 60 % opacity, each cut to the
figure's place with a margin of desktop around it.

    python3 tools/wayland_pictures.py BUILD_DIR OUT_DIR
"""

import os
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(REPO / "tests" / "wayland"))
BUILD = Path(sys.argv[1]).resolve()
OUT = Path(sys.argv[2]).resolve()
os.environ.setdefault("FIGURINE_BIN", str(BUILD / "figurine"))
os.environ.setdefault("FIGURINE_POINTER_CLIENT", str(BUILD / "tests" / "wayland" / "pointer_client"))
from sway import Sway, figure_box, wait_for  # noqa: E402
import x11  # noqa: E402

POSITION = "[Position]\nLeft=400\nTop=200\n"
SHOTS = [  # name, output scale, settings, what the picture holds
    ("wayland-100.png", 1, POSITION, (380, 180, 198, 414)),
    ("wayland-200.png", 2, POSITION, (380, 180, 356, 788)),
    ("wayland-mirrored.png", 1, POSITION + "[Reflect]\nValue=-1\n", (380, 180, 198, 414)),
    ("wayland-60.png", 1, POSITION + "[Transparent]\nValue=155\n", (380, 180, 198, 414)),
]


def crop(picture, x, y, width, height):
    rows = [picture.rgb[3 * ((y + r) * picture.width + x):3 * ((y + r) * picture.width + x + width)]
            for r in range(height)]
    return x11.Image(x, y, width, height, b"".join(rows))


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, scale, settings, area in SHOTS:
        with Sway(scale=scale) as sway:
            prog = sway.start_program(settings, env={"XDG_RUNTIME_DIR": str(sway.tmp)})
            picture = wait_for(lambda: (p := sway.picture()) and figure_box(p) and p, what="the figure")
            crop(picture, *area).save_png(OUT / name)
            prog.stop()
        print(OUT / name)


if __name__ == "__main__":
    main()
