"""What the figure shows on a desktop with several workspaces and several monitors, read from the
screen: whether a root grab shows the figure's own pixels, and a normal window that proves a
workspace switch or "show desktop" has taken effect.
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from harness import Sheet, x11  # noqa: E402
from test_window import SOLID_RECT  # noqa: E402

ALL_DESKTOPS = "4294967295"  # _NET_WM_DESKTOP 0xFFFFFFFF
SHEET = Sheet()
# A normal window beside the figure: it leaves with the workspace and with "show desktop".
WITNESS = (1200, 200, 300, 200)
WITNESS_COLOUR = "c03030"
WITNESS_RGB = (0xC0, 0x30, 0x30)


def figure_shown(desk, geometry):
    """Whether the screen shows one of the figure's frames at 100 % where the window is: every pixel
    of the part that is figure in every frame in that frame's own colour."""
    x0, y0 = min(x for x, _ in SOLID_RECT), min(y for _, y in SOLID_RECT)
    x1, y1 = max(x for x, _ in SOLID_RECT) + 1, max(y for _, y in SOLID_RECT) + 1
    image = x11.grab(desk.display, geometry.x + x0, geometry.y + y0, x1 - x0, y1 - y0)
    return any(all(image.pixel(geometry.x + x, geometry.y + y) == SHEET.cell_pixel(cell, x, y) for x, y in SOLID_RECT)
               for cell in range(Sheet.COLUMNS * Sheet.ROWS))


def witness_shown(desk):
    x, y, w, h = WITNESS
    return x11.grab(desk.display, x + w // 2, y + h // 2, 1, 1).pixel(x + w // 2, y + h // 2) == WITNESS_RGB


def supported(desk, atom):
    return atom in (desk.root_property("_NET_SUPPORTED") or [])
