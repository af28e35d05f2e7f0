"""The few X requests the command-line tools cannot make, through libX11 and libXext with ctypes.

Selection owners (is a window manager or a compositor running), the X shape of a window, the
pixels of a screen area and the server's input devices. Every call opens its own connection and
closes it again, so nothing here holds state between calls. X protocol errors (a window that has just gone away) are raised as
XError instead of ending the process, which is what Xlib's default error handler would do.
"""

import ctypes
import ctypes.util

_xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xext = ctypes.CDLL(ctypes.util.find_library("Xext") or "libXext.so.6")

Window = ctypes.c_ulong
Atom = ctypes.c_ulong

SHAPE_BOUNDING = 0
SHAPE_CLIP = 1
SHAPE_INPUT = 2

_Z_PIXMAP = 2
_ALL_PLANES = ctypes.c_ulong(0xFFFFFFFFFFFFFFFF)


class XError(Exception):
    pass


class _XErrorEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("display", ctypes.c_void_p), ("resourceid", ctypes.c_ulong),
                ("serial", ctypes.c_ulong), ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
                ("minor_code", ctypes.c_ubyte)]


class _XRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_xlib.XDefaultRootWindow.restype = Window
_xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_xlib.XInternAtom.restype = Atom
_xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_xlib.XGetSelectionOwner.restype = Window
_xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, Atom]
_xlib.XGetImage.restype = ctypes.POINTER(_XImage)
_xlib.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_xlib.XFree.argtypes = [ctypes.c_void_p]
_xext.XShapeGetRectangles.restype = ctypes.POINTER(_XRectangle)
_xext.XShapeGetRectangles.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                      ctypes.POINTER(ctypes.c_int)]
_xext.XShapeQueryExtents.argtypes = [ctypes.c_void_p, Window] + [
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)] * 2


class _XDeviceInfo(ctypes.Structure):
    _fields_ = [("id", ctypes.c_ulong), ("type", Atom), ("name", ctypes.c_char_p), ("num_classes", ctypes.c_int),
                ("use", ctypes.c_int), ("inputclassinfo", ctypes.c_void_p)]


_errors = []
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(_XErrorEvent))


@_ERROR_HANDLER
def _record_error(_display, event):
    e = event.contents
    _errors.append((e.error_code, e.request_code, e.resourceid))
    return 0


_xlib.XSetErrorHandler(_record_error)


class _Connection:
    def __init__(self, display_name):
        self.name = display_name
        self.dpy = _xlib.XOpenDisplay(display_name.encode())
        if not self.dpy:
            raise XError(f"cannot open display {display_name}")
        del _errors[:]

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        _xlib.XCloseDisplay(self.dpy)

    def check(self, what):
        _xlib.XSync(self.dpy, 0)
        if _errors:
            code, request, resource = _errors[0]
            del _errors[:]
            raise XError(f"{what}: X error {code} (request {request}, resource {resource:#x})")

    @property
    def root(self):
        return _xlib.XDefaultRootWindow(self.dpy)


def can_connect(display_name):
    """True when the server answers a connection."""
    try:
        with _Connection(display_name):
            return True
    except XError:
        return False


def selection_owner(display_name, selection):
    """The window owning the selection (e.g. "WM_S0", "_NET_WM_CM_S0"), 0 when nobody owns it."""
    with _Connection(display_name) as c:
        owner = _xlib.XGetSelectionOwner(c.dpy, _xlib.XInternAtom(c.dpy, selection.encode(), 0))
        c.check("GetSelectionOwner")
        return owner


def shape_rectangles(display_name, window, kind=SHAPE_BOUNDING):
    """(shaped, rectangles) of the window's shape of that kind, rectangles relative to the window.

    shaped is whether a client set a bounding shape (always True for the input kind, which the server
    cannot tell apart from its default); an unshaped window reports its full extent as one rectangle.
    """
    with _Connection(display_name) as c:
        shaped = ctypes.c_int()
        dummies = [ctypes.c_int(), ctypes.c_int(), ctypes.c_uint(), ctypes.c_uint(),
                   ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_uint(), ctypes.c_uint()]
        _xext.XShapeQueryExtents(c.dpy, window, ctypes.byref(shaped), *(ctypes.byref(d) for d in dummies))
        count, ordering = ctypes.c_int(), ctypes.c_int()
        rects = _xext.XShapeGetRectangles(c.dpy, window, kind, ctypes.byref(count), ctypes.byref(ordering))
        c.check("ShapeGetRectangles")
        result = [(rects[i].x, rects[i].y, rects[i].width, rects[i].height) for i in range(count.value)]
        if rects:
            _xlib.XFree(rects)
        return (bool(shaped.value) if kind == SHAPE_BOUNDING else True), result


def shape_area(display_name, window, kind=SHAPE_BOUNDING):
    """The pixels the window's shape of that kind holds."""
    return sum(w * h for _, _, w, h in shape_rectangles(display_name, window, kind)[1])


def cut_by_alpha(display_name, windows):
    """Whether clicks land on less than the bounding shape shows, along a window and its frames
    (the smallest shape of each kind counts): then a compositor shows the pixels' alpha and the
    input shape is the pose; otherwise a bounding shape cuts the window out, or nothing does."""
    def smallest(kind):
        return min(shape_area(display_name, window, kind) for window in windows)
    return smallest(SHAPE_INPUT) < smallest(SHAPE_BOUNDING)


def input_devices(display_name):
    """The names of the server's input devices (XInput), as `xinput list` shows them."""
    xi = ctypes.CDLL(ctypes.util.find_library("Xi") or "libXi.so.6")
    xi.XListInputDevices.restype = ctypes.POINTER(_XDeviceInfo)
    xi.XListInputDevices.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)]
    xi.XFreeDeviceList.argtypes = [ctypes.POINTER(_XDeviceInfo)]
    with _Connection(display_name) as c:
        count = ctypes.c_int()
        devices = xi.XListInputDevices(c.dpy, ctypes.byref(count))
        c.check("ListInputDevices")
        if not devices:
            return []
        names = [devices[i].name.decode(errors="replace") for i in range(count.value)]
        xi.XFreeDeviceList(devices)
        return names


class Image:
    """Pixels of a screen area as (r, g, b) tuples; x and y are screen coordinates."""

    def __init__(self, x, y, width, height, rgb):
        self.x, self.y, self.width, self.height = x, y, width, height
        self.rgb = rgb  # bytes, 3 per pixel, rows top to bottom

    def pixel(self, x, y):
        i = 3 * ((y - self.y) * self.width + (x - self.x))
        return tuple(self.rgb[i:i + 3])

    def __contains__(self, point):
        x, y = point
        return self.x <= x < self.x + self.width and self.y <= y < self.y + self.height

    def save_png(self, path):
        import struct
        import zlib

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        stride = 3 * self.width
        raw = b"".join(b"\0" + self.rgb[r * stride:(r + 1) * stride] for r in range(self.height))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height,
                                                                       8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def grab(display_name, x, y, width, height):
    """The root window's pixels in the rectangle: what the screen shows, composited or not."""
    with _Connection(display_name) as c:
        image = _xlib.XGetImage(c.dpy, c.root, x, y, width, height, _ALL_PLANES, _Z_PIXMAP)
        c.check("GetImage")
        if not image:
            raise XError("GetImage returned nothing")
        try:
            im = image.contents
            if im.bits_per_pixel != 32 or im.byte_order != 0:
                raise XError(f"unexpected image layout: {im.bits_per_pixel} bpp, byte order {im.byte_order}")
            data = ctypes.string_at(im.data, im.bytes_per_line * im.height)
        finally:
            _xlib.XFree(image.contents.data)
            _xlib.XFree(image)
    rgb = bytearray(3 * width * height)
    stride = im.bytes_per_line
    for row in range(height):
        line = data[row * stride:row * stride + 4 * width]
        out = rgb[3 * width * row:3 * width * (row + 1)]
        out[0::3] = line[2::4]  # little-endian BGRX
        out[1::3] = line[1::4]
        out[2::3] = line[0::4]
        rgb[3 * width * row:3 * width * (row + 1)] = out
    return Image(x, y, width, height, bytes(rgb))
