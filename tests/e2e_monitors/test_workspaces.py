"""The figure on every workspace and through "show desktop", under each X11 window manager installed
here (each one a test of its own, so that they run side by side): _NET_WM_DESKTOP says every
workspace from the first frame, the screen shows the figure's pixels on workspace 2, no attention
is asked for when it appears, and the open menu takes the keyboard (Escape closes it, the arrow keys
and Return choose).

"Show desktop" hides every window but desktop and dock windows on some window managers; the figure
stays an ordinary utility window there (a dock would change its stacking and dragging), so what each
one does is checked against what was found here.
"""

import shutil
import time
import unittest

from workspace_desktop import ALL_DESKTOPS, WITNESS, WITNESS_COLOUR, figure_shown, supported, witness_shown
from harness import DesktopTestCase, HarnessError, WINDOW_MANAGERS, wait_for
from test_window import GRIP, HEIGHT, WIDTH, position

SCALE_50 = ("Down", "Down", "Down", "Right", "Down", "Down", "Down", "Return")

# name: (window manager, compositor, shows the figure through "show desktop")
MATRIX = {
    "Openbox": ("openbox", False, False),
    "OpenboxXcompmgr": ("openbox", True, False),
    "Xfwm4": ("xfwm4", False, True),
    "KWinX11": ("kwin_x11", False, True),
    "Marco": ("marco", False, False),
    "Metacity": ("metacity", False, False),
    "Fluxbox": ("fluxbox", False, True),
    "IceWM": ("icewm", False, False),
    "I3": ("i3", False, True),
    "MutterX11": ("mutter", False, False),
}


def installed(wm):
    argv = WINDOW_MANAGERS[wm][0]
    return shutil.which(argv[2] if argv[0] == "dbus-run-session" else argv[0])


class WorkspaceChecks:
    @classmethod
    def setUpClass(cls):
        if not installed(cls.WM):
            raise unittest.SkipTest(f"{cls.WM} is not installed")
        super().setUpClass()
        cls.witness = cls.desk.probe_window(WITNESS, WITNESS_COLOUR, "witness", "normal")

    def switch_to(self, index):
        if self.WM == "i3":
            self.desk.x("i3-msg", f"workspace {index + 1}")
        else:
            if int((self.desk.root_property("_NET_NUMBER_OF_DESKTOPS") or ["1"])[0]) <= index:
                self.desk.x("wmctrl", "-n", str(index + 1))
                wait_for(lambda: int(self.desk.root_property("_NET_NUMBER_OF_DESKTOPS")[0]) > index,
                         what="a second workspace")
            self.desk.x("wmctrl", "-s", str(index))
        wait_for(lambda: self.desk.root_property("_NET_CURRENT_DESKTOP") == [str(index)],
                 what=f"workspace {index + 1}")

    def test_on_every_workspace_and_no_attention_asked(self):
        prog = self.start(position(400, 300))
        self.assertEqual(self.desk.property(prog.window, "_NET_WM_DESKTOP"), [ALL_DESKTOPS])
        g = prog.wait_geometry((400, 300, WIDTH, HEIGHT))
        wait_for(lambda: figure_shown(self.desk, g), what="the figure on workspace 1")
        time.sleep(0.5)  # a window manager marks it soon after the map, if at all
        self.assertNotIn("DEMANDS_ATTENTION", prog.state())
        self.switch_to(1)
        self.addCleanup(self.switch_to, 0)
        wait_for(lambda: not witness_shown(self.desk), what="the other window to leave with workspace 1")
        wait_for(lambda: figure_shown(self.desk, g), what="the figure on workspace 2")
        self.assertEqual(self.desk.property(prog.window, "_NET_WM_DESKTOP"), [ALL_DESKTOPS])
        self.assertEqual(prog.geometry(), g)

    def test_show_desktop(self):
        if not supported(self.desk, "_NET_SHOWING_DESKTOP"):
            self.skipTest(f"{self.WM} offers no \"show desktop\"")
        prog = self.start(position(400, 300))
        g = prog.wait_geometry((400, 300, WIDTH, HEIGHT))
        wait_for(lambda: figure_shown(self.desk, g), what="the figure")
        self.desk.x("wmctrl", "-k", "on")
        self.addCleanup(self.desk.x, "wmctrl", "-k", "off")
        try:
            wait_for(lambda: not witness_shown(self.desk), what="the desktop shown")
        except HarnessError:
            self.skipTest(f"{self.WM} keeps an ordinary window on the screen through \"show desktop\" here")
        if self.SHOWN_ON_DESKTOP:
            time.sleep(0.5)
            self.assertTrue(figure_shown(self.desk, g), "the figure went with the other windows")
        else:
            wait_for(lambda: not figure_shown(self.desk, g), what="the figure to go with the other windows, as found")
        self.desk.x("wmctrl", "-k", "off")
        wait_for(lambda: figure_shown(self.desk, g), what="the figure back")

    def test_the_open_menu_takes_the_keyboard(self):
        prog = self.start(position(400, 300))
        prog.wait_geometry((400, 300, WIDTH, HEIGHT))
        self.drawn(prog, GRIP)
        prog.open_menu(GRIP)
        self.desk.key("Escape")
        wait_for(lambda: not self.desk.popups_of(prog.pid), what="Escape to close the menu")
        prog.choose(GRIP, *SCALE_50)
        prog.wait_geometry((439, 393, 79, 187), "the window at 50 %, chosen by the arrow keys and Return")


for _name, (_wm, _compositor, _shown) in MATRIX.items():
    globals()[_name] = type(_name, (WorkspaceChecks, DesktopTestCase),
                            {"WM": _wm, "COMPOSITOR": _compositor, "SHOWN_ON_DESKTOP": _shown})

if __name__ == "__main__":
    unittest.main()
