"""The context menu on a real X server with openbox: what each view command does to the window,
the look of the open menu, and how soon it appears after the right button is released."""

import statistics
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from harness import Sheet  # noqa: E402
from menu_desktop import (ABOUT_URL, MAIN_ITEMS, OPACITY, OUT, PACE, SUBMENUS, MenuTest, position, read_marks,
                          release_and_time_popup, wait_for)  # noqa: E402

BACKDROP_RGB = (0x30, 0x70, 0xA0)
ASYMMETRIC_FRAMES = range(2, 12)  # the wave: these cells differ from their own reflection


def stacking(desk):
    """The managed windows from bottom to top, as the window manager stacks them."""
    return [int(v.split("#")[-1].strip(), 16) for v in desk.root_property("_NET_CLIENT_LIST_STACKING") or []]


class ViewCommands(MenuTest):

    def test_scale_items_set_the_size_and_keep_the_centre(self):
        # (restored scale, item) -> the window, which started at (500, 300); the centre stays, half
        # the change in size truncated toward zero: from 158 x 374 to 237 x 561 the corner moves by
        # (-39, -93), not (-40, -94)
        cases = [((1, "200%"), (421, 113, 316, 748)),
                 ((1, "150%"), (461, 207, 237, 561)),
                 ((1, "100%"), (500, 300, 158, 374)),
                 ((1, "50%"), (539, 393, 79, 187)),
                 ((1, "25%"), (559, 440, 40, 94)),
                 ((1.5, "200%"), (461, 207, 316, 748)),
                 ((0.5, "25%"), (519, 346, 40, 94)),
                 ((2, "25%"), (638, 627, 40, 94))]
        for (scale, item), expected in cases:
            with self.subTest(scale=scale, item=item):
                prog = self.start(position(500, 300) + f"[Scale]\nValue={scale}\n")
                self.assertEqual(prog.geometry()[:2], (500, 300))
                self.choose(prog, "Scale", item)
                prog.wait_geometry(expected, what=f"the window after Scale {item}")
                self.drawn(prog)  # the figure is drawn at the new size, where a click would aim
                self.assertEqual(prog.geometry(), expected, "moved after the first frame at the new size")
                self.stop(prog)

    def test_opacity_items_set_the_window_opacity(self):
        for item, value in OPACITY.items():
            with self.subTest(item=item):
                prog = self.start("[Transparent]\nValue=130\n")  # no menu value, so every item changes it
                wait_for(lambda: prog.opacity() == 130 * 0x01010101, what="the restored opacity")
                self.choose(prog, "Opacity", item)
                expected = value * 0x01010101
                wait_for(lambda: prog.opacity() == expected,
                         what=f"_NET_WM_WINDOW_OPACITY {expected:#x} after {item} (now {prog.opacity()!r})")
                self.stop(prog)

    def test_on_top_off_and_on_again(self):
        prog = self.start(position(500, 300))
        window, g = prog.window, prog.geometry()
        # overlaps the top of the figure and leaves the point a right click aims at free
        other = self.desk.probe_window((400, 250, 400, 200), "a04040", "other")
        self.addCleanup(other.close)
        self.assertIn("ABOVE", prog.state())
        for on_top in (False, True):
            with self.subTest(on_top=on_top):
                self.desk.activate(other.window)
                self.open_menu(prog)
                active = self.desk.active_window()
                print(f"\n  active with the menu open: {'the figure' if active == window else hex(active)}",
                      file=sys.stderr)
                self.desk.key(*self.keys_for("On Top"))
                self.menu_closed(prog)
                wait_for(lambda: ("ABOVE" in prog.state()) == on_top,
                         what=f"_NET_WM_STATE with ABOVE {'set' if on_top else 'removed'} (now {prog.state()})")
                self.assertEqual(prog._find_window(), window, "the same X window")
                self.assertEqual(prog.geometry(), g, "On Top moved or resized the window")
                # the right click itself may activate the figure; the toggle must not change what is active
                self.assertEqual(self.desk.active_window(), active,
                                 f"the active window changed from {active:#x} (figure {window:#x}, other "
                                 f"{other.window:#x}) to {self.desk.active_window():#x}")
                # what the user sees: with the other window active, the figure stays above it or not
                self.desk.activate(other.window)
                order = wait_for(lambda: (lambda s: other.window in s and window in s and s)(stacking(self.desk)),
                                 what="both windows in the stacking order")
                self.assertEqual(order.index(window) > order.index(other.window), on_top,
                                 f"stacking bottom to top: {[hex(w) for w in order]}")

    def test_mirror_reflects_the_figure(self):
        backdrop = self.desk.desktop_backdrop("3070a0")
        self.addCleanup(backdrop.close)
        prog = self.start(position(600, 300))
        g = prog.geometry()
        sheet = Sheet()

        def shows(mirrored):
            shot = self.desk.grab(*g)
            frames = sheet.frames_matching(shot, (g.x, g.y), BACKDROP_RGB, mirrored)
            return (shot, frames) if set(frames) & set(ASYMMETRIC_FRAMES) else None

        wait_for(lambda: shows(mirrored=False), what="an asymmetric frame shown as drawn in the sheet")
        self.choose(prog, "Mirror")
        shot, frames = wait_for(lambda: shows(mirrored=True), what="an asymmetric frame shown mirrored")
        self.assertEqual(sheet.frames_matching(shot, (g.x, g.y), BACKDROP_RGB, mirrored=False), [],
                         f"frames {frames} match both ways")
        self.assertEqual(prog.geometry(), g)

    def test_about_asks_the_desktop_to_open_the_user_guide(self):
        prog = self.start()
        calls = len(self.desk.opened())
        self.choose(prog, "About...")
        wait_for(lambda: len(self.desk.opened()) > calls, what="a call of xdg-open")
        self.assertEqual(self.desk.opened()[calls:], [[ABOUT_URL]])
        self.assertTrue(prog.running())

    def test_exit_ends_the_program_with_status_0(self):
        prog = self.start()
        self.choose(prog, "Exit")
        self.assertEqual(prog.wait_exit(), 0, prog.output())
        self.assertEqual(self.desk.windows_of(prog.pid), [])


class MenuLook(MenuTest):

    def test_opens_at_the_pointer_with_its_items_and_marks(self):
        prog = self.start(position(500, 300))
        times = []
        for _ in range(5):
            x, y = self.grip(prog)
            self.desk.move_pointer(x, y)
            time.sleep(PACE)
            self.desk.x("xdotool", "mousedown", "3")
            time.sleep(PACE)
            self.assertEqual(self.desk.popups_of(prog.pid), [], "the menu opened on the press")
            seconds, popup = release_and_time_popup(self.desk.display)
            times.append(seconds)
            self.assertEqual(self.desk.popups_of(prog.pid), [popup])
            self.assertEqual(self.desk.geometry(popup)[:2], (x, y), "the menu's corner is at the pointer")
            self.desk.key("Escape")
            self.menu_closed(prog)
        print(f"\n  right-button release to menu mapped: median {statistics.median(times) * 1000:.1f} ms, "
              f"all {', '.join(f'{t * 1000:.1f}' for t in times)} ms", file=sys.stderr)

        main = self.open_menu(prog)
        shots = {"main": self.shoot(main)}
        self.assertEqual(read_marks([shots["main"]], MAIN_ITEMS),
                         {"On Top": True, "Opacity": False, "Scale": False, "Mirror": False, "Shortcut For": False,
                          "Autostart": True, "About...": False, "Exit": False})
        for parent, expected in [("Opacity", "100%"), ("Scale", "100%"), ("Shortcut For", None)]:
            sub = self.submenu(prog, parent)
            shots[parent] = self.desk.grab(*self.desk.geometry(main)[:2], *self._span(main, sub))
            first = self.shoot(sub)
            self.desk.key("Down")
            second = wait_for(lambda: (lambda s: s.rgb != first.rgb and s)(self.shoot(sub)), what="the highlight")
            marks = read_marks([first, second], SUBMENUS[parent])
            self.assertEqual([c for c, on in marks.items() if on], [expected] if expected else [], parent)
            self.desk.key("Escape", "Escape")
            self.menu_closed(prog)
            main = self.open_menu(prog)
        self.desk.key("Escape")
        self.menu_closed(prog)
        OUT.mkdir(parents=True, exist_ok=True)
        for part, shot in shots.items():
            path = OUT / f"menu-{part.lower().replace(' ', '-')}.png"
            shot.save_png(path)
            print(f"  menu screenshot: {path}", file=sys.stderr)

    def _span(self, main, sub):
        """Width and height of the area covering the menu and its open submenu."""
        a, b = self.desk.geometry(main), self.desk.geometry(sub)
        return max(a.x + a.width, b.x + b.width) - a.x, max(a.y + a.height, b.y + b.height) - a.y


if __name__ == "__main__":
    unittest.main()
