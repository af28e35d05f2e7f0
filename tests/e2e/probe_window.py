"""A plain X client for the tests: one solid-coloured window that reports the clicks it receives.

    python3 probe_window.py WIDTHxHEIGHT+X+Y RRGGBB NAME {desktop|normal}

It maps a window of that colour at that place (asking for the position the way a user-placed window
does), with WM_CLASS NAME and the window type _NET_WM_WINDOW_TYPE_DESKTOP or _NORMAL, as a desktop window lowers
itself below its siblings, and writes one line per event to standard output:

    mapped 0x<window id>
    press <button> <root x> <root y>
    release <button> <root x> <root y>
    focus in | focus out

As a desktop window it serves as a coloured desktop that a window manager keeps at the bottom and out
of the window switcher; what reaches it through a see-through part of a window above is recorded.
It ends on SIGTERM.
"""

import ctypes
import ctypes.util
import sys

x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XLowerWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]

XA_ATOM, XA_STRING, XA_WM_SIZE_HINTS = 4, 31, 41
BUTTON_PRESS, BUTTON_RELEASE, FOCUS_IN, FOCUS_OUT, MAP_NOTIFY = 4, 5, 9, 10, 19
MASKS = (1 << 2) | (1 << 3) | (1 << 21) | (1 << 17)  # button press/release, focus change, structure


class ButtonEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong), ("x", ctypes.c_int),
                ("y", ctypes.c_int), ("x_root", ctypes.c_int), ("y_root", ctypes.c_int),
                ("state", ctypes.c_uint), ("button", ctypes.c_uint), ("same_screen", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("button", ButtonEvent), ("pad", ctypes.c_long * 24)]


def main():
    geometry, colour, name, kind = sys.argv[1:5]
    size, _, place = geometry.partition("+")
    width, height = (int(v) for v in size.split("x"))
    left, top = (int(v) for v in place.split("+"))
    dpy = x.XOpenDisplay(None)
    if not dpy:
        sys.exit("cannot open display")
    win = x.XCreateSimpleWindow(dpy, x.XDefaultRootWindow(dpy), left, top, width, height, 0, 0,
                                int(colour, 16))

    def prop(name, kind, fmt, data, count):
        x.XChangeProperty(dpy, win, x.XInternAtom(dpy, name, 0), kind, fmt, 0, data, count)

    wm_class = name.encode() + b"\0" + name.encode() + b"\0"
    prop(b"WM_CLASS", XA_STRING, 8, wm_class, len(wm_class))
    prop(b"WM_NAME", XA_STRING, 8, name.encode(), len(name))
    hints = (ctypes.c_long * 18)(1 | 2, left, top, width, height)  # USPosition | USSize
    prop(b"WM_NORMAL_HINTS", XA_WM_SIZE_HINTS, 32, hints, 18)
    window_type = (ctypes.c_ulong * 1)(x.XInternAtom(dpy, b"_NET_WM_WINDOW_TYPE_" + kind.upper().encode(), 0))
    prop(b"_NET_WM_WINDOW_TYPE", XA_ATOM, 32, window_type, 1)
    x.XSelectInput(dpy, win, MASKS)
    x.XMapWindow(dpy, win)
    if kind == "desktop":
        x.XLowerWindow(dpy, win)
    x.XFlush(dpy)
    event = Event()
    while True:
        x.XNextEvent(dpy, ctypes.byref(event))
        if event.type == MAP_NOTIFY:
            print(f"mapped {win:#x}", flush=True)
        elif event.type in (BUTTON_PRESS, BUTTON_RELEASE):
            b = event.button
            what = "press" if event.type == BUTTON_PRESS else "release"
            print(f"{what} {b.button} {b.x_root} {b.y_root}", flush=True)
        elif event.type in (FOCUS_IN, FOCUS_OUT):
            print("focus in" if event.type == FOCUS_IN else "focus out", flush=True)


if __name__ == "__main__":
    main()
