"""Binding a file or a folder through the native Wayland front end on headless sway without
Xwayland: through the desktop's file-chooser portal where one answers (a recording portal of ours
on a private session bus), else through the program's own dialog run on the Wayland display.
Cancelling binds nothing."""

import json
import os
import subprocess
import unittest
from pathlib import Path

from sway import ALWAYS_FIGURE, START_TIMEOUT, Sway, menu_at, parse_ini, wait_for

START = (908, 488)
GRIP = (START[0] + ALWAYS_FIGURE[0], START[1] + ALWAYS_FIGURE[1])
HERE = Path(__file__).resolve().parent


class FileChooserTest(unittest.TestCase):
    XWAYLAND = False

    @classmethod
    def setUpClass(cls):
        cls.sway = cls.enterClassContext(Sway(xwayland=cls.XWAYLAND))

    def start(self, name, env=None):
        prog = self.sway.start_program(f"[Position]\nLeft={START[0]}\nTop={START[1]}\n[Execute]\nValue=...\n",
                                       name=name, env={"XDG_RUNTIME_DIR": str(self.sway.tmp), **(env or {})})
        self.addCleanup(prog.stop)
        prog.shown_at(START)
        return prog

    def shortcut_for(self, item):
        """Right-click the figure, "Shortcut For" > item by keys."""
        self.sway.click(*GRIP, button=3, park=False)
        wait_for(lambda: menu_at(self.sway, GRIP), what="the menu")
        # On Top, Opacity, Scale, Mirror, (separator), Shortcut For; Right opens it at "File".
        self.sway.keys(*["Down"] * 5, "Right", *(["Down"] if item == "Directory" else []), "Return")
        self.sway.park_pointer()

    def bound(self, prog):
        return parse_ini(prog.settings()).get("Execute", {}).get("Value")


class OwnDialog(FileChooserTest):

    def test_bind_a_file_then_cancel(self):
        target = self.sway.tmp / "my notes.txt"
        target.write_text("notes\n")
        prog = self.start("own-dialog")
        self.shortcut_for("File")
        # The dialog comes up as a window of its own with the keyboard; its name box has the focus.
        wait_for(lambda: "figurine" in self.sway.swaymsg("-t", "get_tree"), START_TIMEOUT, "the dialog's window")
        self.sway.run("wtype", str(target))
        self.sway.keys("Return")
        wait_for(lambda: self.bound(prog) == str(target), what=f"{target} bound")
        self.shortcut_for("File")
        wait_for(lambda: "figurine" in self.sway.swaymsg("-t", "get_tree"), START_TIMEOUT, "the dialog again")
        self.sway.keys("Escape")
        wait_for(lambda: "figurine" not in self.sway.swaymsg("-t", "get_tree"), what="the dialog to close")
        self.assertEqual(self.bound(prog), str(target))
        self.assertTrue(prog.running())


class Portal(FileChooserTest):

    def setUp(self):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL, text=True)
        self.addCleanup(lambda: (bus.terminate(), bus.wait(), bus.stdout.close()))
        self.bus_address = bus.stdout.readline().strip()
        self.log = self.sway.tmp / f"portal-{self.id().rsplit('.', 1)[-1]}.calls"

    def portal(self, answer):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.bus_address, FIGURINE_PORTAL_ANSWER=answer)
        portal = subprocess.Popen(["/usr/bin/python3", str(HERE / "file_chooser_portal.py"), str(self.log)], env=env,
                                  stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        self.addCleanup(lambda: (portal.terminate(), portal.wait(), portal.stdout.close()))
        self.assertEqual(portal.stdout.readline().strip(), "ready")

    def calls(self):
        return [json.loads(line) for line in self.log.read_text().splitlines()] if self.log.exists() else []

    def test_a_folder_through_the_portal(self):
        folder = self.sway.tmp / "old photos"
        folder.mkdir()
        self.portal("file://" + str(folder).replace(" ", "%20"))
        prog = self.start("portal-folder", env={"DBUS_SESSION_BUS_ADDRESS": self.bus_address})
        self.shortcut_for("Directory")
        wait_for(lambda: self.bound(prog) == str(folder), what=f"{folder} bound")
        (call,) = self.calls()
        self.assertEqual((call["title"], call["options"].get("directory")), ("Select Directory", True))

    def test_cancelled_in_the_portal_binds_nothing(self):
        self.portal("")
        prog = self.start("portal-cancel", env={"DBUS_SESSION_BUS_ADDRESS": self.bus_address})
        self.shortcut_for("File")
        wait_for(lambda: len(self.calls()) == 1, what="the portal to be asked")
        (call,) = self.calls()
        self.assertEqual(call["title"], "Open")
        self.assertEqual(call["options"]["filters"], [["All Formats (*.*)", [[0, "*"]]]])
        # No dialog of the program's own follows a cancel in the portal: the figure takes clicks again.
        self.sway.click(*GRIP, button=3, park=False)
        wait_for(lambda: menu_at(self.sway, GRIP), what="the menu after the cancel")
        self.sway.keys("Escape")
        self.assertNotIn("figurine", self.sway.swaymsg("-t", "get_tree"))
        self.assertEqual(self.bound(prog), "...")


if __name__ == "__main__":
    unittest.main()
