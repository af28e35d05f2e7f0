"""The native Wayland front end once more on a sway that runs Xwayland (the other modules run it
without): the figure still comes up as a layer surface, never as an X11 window, and the place,
cut-out, click-through, drags, every way out, menu, commands, layers, the launcher, the program's
own file dialog (still a Wayland window) and the figure's output going away hold."""

import unittest

import test_context_menu as menu
import test_figure as figure
import test_file_chooser as chooser
import test_outputs as outputs


class PlacementWithXwayland(figure.Placement):
    XWAYLAND = True


class InputWithXwayland(figure.Input):
    XWAYLAND = True


class EndingsWithXwayland(figure.Endings):
    XWAYLAND = True


class OpeningWithXwayland(menu.Opening):
    XWAYLAND = True


class LayersWithXwayland(menu.Layers):
    XWAYLAND = True


class LauncherWithXwayland(menu.Launcher):
    XWAYLAND = True


class OwnDialogWithXwayland(chooser.OwnDialog):
    XWAYLAND = True


class OutputRemovedWithXwayland(outputs.OutputRemoved):
    XWAYLAND = True


class CommandsWithXwayland(menu.Commands):
    XWAYLAND = True

    def test_no_x11_window(self):
        prog = self.start(name="no-x11")
        self.assertIn("front end wayland", prog.output())
        self.assertNotIn('"shell": "xwayland"', self.sway.swaymsg("-t", "get_tree", "-r"))
        self.assertTrue(self.sway.xwayland_display())


if __name__ == "__main__":
    unittest.main()
