#!/usr/bin/env python3
"""Generates Figurine's built-in assets.

    python3 tools/make_assets.py        (from the repository root)

Writes, deterministically:
  assets/figure.bmp         sprite sheet, 8 x 2 cells of 158 x 374, 8 bpp, black background
  assets/click.wav          the click played on a double-click, 16-bit stereo, 44.1 kHz
  assets/figurine.ico       16 to 256 px (ICO_SIZES), 256 colours, with transparency masks
  assets/figurine.png       96 x 96 palette PNG with a transparent background
  assets/icons/hicolor/NxN/apps/figurine.png   the desktop icon at 16, 24, 32, 48, 64, 128
                            and 256 px, RGBA, the edge's coverage as alpha
  assets/icons/hicolor/scalable/apps/figurine.svg   the same head as filled outlines
  assets/figurine.manifest  Windows application manifest

The character is drawn from vector shapes (ellipses, convex hulls of circles,
strokes of flattened curves) rasterised into a 4 x 4 supersampled buffer of
paint labels. Each label is one flat tone; resolving a pixel averages the tones
of its figure samples only, so interior edges are smooth while the silhouette
against the black background stays hard (a pixel is figure when at least half
of its samples are). Colours are then matched to a fixed palette built from a
ramp per material. Only the standard library is used.
"""

import math
import os
import struct
import zlib

CELL_W, CELL_H = 158, 374
COLS, ROWS = 8, 2
FRAMES = COLS * ROWS
SS = 4  # supersampling factor per axis

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..'))
ASSETS = os.path.join(ROOT, 'assets')

# --------------------------------------------------------------------------
# Tones. Each label of the paint buffer is one of these colours. Label 0 is
# the background. Nothing in the figure may be pure black or pure white.

OUTLINE = (36, 27, 48)

TONES = [
    ('bg', (0, 0, 0)),
    ('out', OUTLINE),
    ('hood_in', (37, 88, 112)),
    ('hood_sh', (52, 136, 158)),
    ('hood', (88, 188, 196)),
    ('hood_hi', (166, 230, 222)),
    ('skin_sh', (234, 168, 144)),
    ('skin', (255, 215, 187)),
    ('skin_hi', (255, 236, 221)),
    ('blush', (247, 152, 148)),
    ('ear_sh', (212, 104, 128)),
    ('ear', (243, 148, 162)),
    ('hair_sh', (72, 42, 42)),
    ('hair', (118, 72, 56)),
    ('hair_hi', (168, 110, 80)),
    ('eye', (42, 30, 64)),
    ('iris', (88, 72, 156)),
    ('eye_hi', (250, 250, 244)),
    ('mouth', (132, 38, 64)),
    ('tongue', (238, 112, 126)),
    ('pants_sh', (40, 44, 88)),
    ('pants', (64, 72, 126)),
    ('pants_hi', (100, 112, 170)),
    ('shoe_sh', (198, 64, 68)),
    ('shoe', (243, 106, 88)),
    ('shoe_hi', (255, 164, 132)),
    ('cream_sh', (208, 194, 180)),
    ('cream', (250, 241, 226)),
    ('tmp', (255, 0, 255)),  # scratch label used while shading, never left behind
]
L = {name: i for i, (name, _) in enumerate(TONES)}
LABEL_RGB = [rgb for _, rgb in TONES] + [(0, 0, 0)] * (256 - len(TONES))
TMP = L['tmp']


def tone(name):
    return TONES[L[name]][1]


# Ramps the palette is built from: (key colours dark to light, entries).
# Anti-aliased edges between two tones land on or near one of these lines.
RAMPS = [
    ([OUTLINE, tone('hood_in'), tone('hood_sh'), tone('hood'), tone('hood_hi')], 30),
    ([OUTLINE, tone('skin_sh'), tone('skin'), tone('skin_hi')], 26),
    ([tone('skin'), tone('blush')], 5),
    ([tone('skin_sh'), tone('blush')], 4),
    ([OUTLINE, tone('ear_sh'), tone('ear')], 14),
    ([tone('ear'), tone('hood')], 4),
    ([OUTLINE, tone('hair_sh'), tone('hair'), tone('hair_hi')], 16),
    ([tone('hair'), tone('skin')], 6),
    ([tone('hair_sh'), tone('skin_sh')], 5),
    ([OUTLINE, tone('eye'), tone('iris'), tone('eye_hi')], 18),
    ([tone('eye'), tone('eye_hi')], 6),
    ([OUTLINE, tone('mouth'), tone('tongue')], 12),
    ([tone('tongue'), tone('skin')], 4),
    ([OUTLINE, tone('pants_sh'), tone('pants'), tone('pants_hi')], 18),
    ([OUTLINE, tone('shoe_sh'), tone('shoe'), tone('shoe_hi')], 20),
    ([tone('shoe'), tone('cream')], 5),
    ([OUTLINE, tone('cream_sh'), tone('cream')], 18),
    ([tone('cream'), tone('hood')], 5),
    ([tone('hood_in'), tone('cream')], 5),
    ([tone('hood_sh'), tone('skin')], 5),
    ([tone('hood'), tone('skin')], 5),
]


def build_palette():
    """Index 0 is the background black; the rest come from the ramps."""
    pal = [(0, 0, 0)]
    seen = set(pal)

    def add(c):
        c = tuple(max(1, min(254, int(round(v)))) for v in c)
        if c not in seen and len(pal) < 256:
            seen.add(c)
            pal.append(c)

    for name, rgb in TONES[1:]:
        if name != 'tmp':
            add(rgb)
    for keys, n in RAMPS:
        segs = [math.dist(keys[i], keys[i + 1]) for i in range(len(keys) - 1)]
        total = sum(segs)
        for k in range(n):
            d = total * k / (n - 1)
            i = 0
            while i < len(segs) - 1 and d > segs[i]:
                d -= segs[i]
                i += 1
            t = d / segs[i] if segs[i] else 0.0
            add(tuple(keys[i][j] + (keys[i + 1][j] - keys[i][j]) * t for j in range(3)))
    while len(pal) < 256:
        pal.append((1, 1, 1))  # unused slots: dark, but not the background colour
    return pal


PALETTE = build_palette()
_nearest_cache = {}


def nearest(rgb):
    """Palette index (never 0) closest to rgb, weighted towards green."""
    got = _nearest_cache.get(rgb)
    if got is not None:
        return got
    r, g, b = rgb
    best, bi = None, 1
    for i in range(1, 256):
        pr, pg, pb = PALETTE[i]
        d = 3 * (pr - r) ** 2 + 4 * (pg - g) ** 2 + 2 * (pb - b) ** 2
        if best is None or d < best:
            best, bi = d, i
    _nearest_cache[rgb] = bi
    return bi


# --------------------------------------------------------------------------
# Geometry helpers. All coordinates are cell pixels, y down.

def ellipse(cx, cy, rx, ry, rot=0.0):
    n = max(16, int(2 * math.pi * max(rx, ry) * SS / 2.5))
    c, s = math.cos(rot), math.sin(rot)
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n
        x, y = rx * math.cos(a), ry * math.sin(a)
        pts.append((cx + x * c - y * s, cy + x * s + y * c))
    return pts


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def convex_hull(pts):
    pts = sorted(set(pts))
    if len(pts) < 3:
        return pts

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def blob(circles, grow=0.0, ellipses=()):
    """Convex hull of circles (x, y, r) and ellipses (x, y, rx, ry), grown by `grow`."""
    pts = []
    for x, y, r in circles:
        pts += circle(x, y, r + grow)
    for x, y, rx, ry in ellipses:
        pts += ellipse(x, y, rx + grow, ry + grow)
    return convex_hull(pts)


def stroke(pts, r):
    """Round-capped, round-joined stroke of a polyline, as convex pieces."""
    polys = [circle(x, y, r) for x, y in pts]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        dx, dy = x1 - x0, y1 - y0
        ln = math.hypot(dx, dy)
        if ln < 1e-9:
            continue
        nx, ny = -dy / ln * r, dx / ln * r
        polys.append([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])
    return polys


def cubic(p0, p1, p2, p3, n=16):
    out = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        out.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                    u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))
    return out


def translate(poly, dx, dy):
    return [(x + dx, y + dy) for x, y in poly]


def lerp(a, b, t):
    return a + (b - a) * t


def smooth(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


# --------------------------------------------------------------------------
# The paint buffer.

class Canvas:
    def __init__(self):
        self.w = CELL_W * SS
        self.h = CELL_H * SS
        self.rows = [bytearray(self.w) for _ in range(self.h)]
        self.solid = [bytes([i]) * self.w for i in range(256)]
        self.xf = None  # optional point transform applied to everything drawn

    def fill(self, polys, label, clip=None):
        """Fills polygons (even-odd per polygon) with `label`. With `clip`, only
        samples currently holding one of the labels in `clip` are repainted."""
        if polys and isinstance(polys[0], tuple):
            polys = [polys]
        table = None
        if clip is not None:
            t = bytearray(range(256))
            for c in clip:
                t[c] = label
            table = bytes(t)
        solid = self.solid[label]
        xf = self.xf
        for poly in polys:
            if xf is not None:
                poly = [xf(x, y) for x, y in poly]
            pts = [(x * SS, y * SS) for x, y in poly]
            edges = []
            n = len(pts)
            for i in range(n):
                x0, y0 = pts[i]
                x1, y1 = pts[(i + 1) % n]
                if y0 == y1:
                    continue
                if y0 > y1:
                    x0, y0, x1, y1 = x1, y1, x0, y0
                edges.append((y0, y1, x0, (x1 - x0) / (y1 - y0)))
            if not edges:
                continue
            edges.sort()
            ymax = max(e[1] for e in edges)
            r0 = max(0, math.ceil(edges[0][0] - 0.5))
            r1 = min(self.h - 1, math.ceil(ymax - 0.5) - 1)
            active = []
            ei = 0
            ne = len(edges)
            for r in range(r0, r1 + 1):
                yc = r + 0.5
                while ei < ne and edges[ei][0] <= yc:
                    active.append(edges[ei])
                    ei += 1
                active = [e for e in active if e[1] > yc]
                xs = sorted(e[2] + (yc - e[0]) * e[3] for e in active if e[0] <= yc)
                row = self.rows[r]
                for i in range(0, len(xs) - 1, 2):
                    a = max(0, math.ceil(xs[i] - 0.5))
                    b = min(self.w, math.ceil(xs[i + 1] - 0.5))
                    if b > a:
                        if table is None:
                            row[a:b] = solid[:b - a]
                        else:
                            row[a:b] = row[a:b].translate(table)

    def part(self, shape, label, outline=2.5):
        """A body part: dark outline (the shape grown), then its fill."""
        self.fill(shape(outline), L['out'])
        self.fill(shape(0.0), label)

    def shade(self, polys, base, shadow, dx, dy):
        """Turns `base` inside polys into `shadow`, except where the polys
        shifted by (dx, dy) still cover: a crescent on the side away from
        the light (light comes from the upper left)."""
        self.fill(polys, TMP, clip=[base])
        if polys and isinstance(polys[0], tuple):
            polys = [polys]
        self.fill([translate(p, dx, dy) for p in polys], base, clip=[TMP])
        self.fill(polys, shadow, clip=[TMP])


def resolve(canvas):
    """Supersampled labels -> palette indices for one cell (row-major, top-down)."""
    out = bytearray(CELL_W * CELL_H)
    cache = {}
    zero = bytes(SS * SS)
    empty_row = bytes(canvas.w)
    half = SS * SS // 2
    for py in range(CELL_H):
        rb = [bytes(r) for r in canvas.rows[py * SS:(py + 1) * SS]]
        if all(r == empty_row for r in rb):
            continue
        base = py * CELL_W
        for px in range(CELL_W):
            a = px * SS
            key = b''.join(r[a:a + SS] for r in rb)
            if key == zero:
                continue
            idx = cache.get(key)
            if idx is None:
                labels = [v for v in key if v]
                if len(labels) < half:
                    idx = 0
                else:
                    n = len(labels)
                    rs = sum(LABEL_RGB[v][0] for v in labels)
                    gs = sum(LABEL_RGB[v][1] for v in labels)
                    bs = sum(LABEL_RGB[v][2] for v in labels)
                    idx = nearest((round(rs / n), round(gs / n), round(bs / n)))
                cache[key] = idx
            out[base + px] = idx
    return out


# --------------------------------------------------------------------------
# The character: a small kid in a mint cat-eared hoodie, coral sneakers.
# Light comes from the upper left; shadows sit on the lower right.

CX = 79.0  # centre line of the cell

# Wave: how far the right-hand arm (viewer's right) is raised, per frame.
RAISE = [0.0, 0.18, 0.52, 0.84, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.84, 0.52, 0.18, 0.0, 0.0, 0.0]
# Eyelid closure per frame: one blink while the arm rests.
BLINK = [0.0] * 16
BLINK[13], BLINK[14], BLINK[15] = 0.55, 1.0, 0.55


def pose(f):
    t = f / FRAMES
    breath = (1 - math.cos(2 * math.pi * t)) / 2  # 0 at frame 0, 1 mid-loop
    wiggle = 0.0
    if 3 <= f <= 11:
        wiggle = math.sin(2 * math.pi * (f - 3) / 4)
    return {
        'bob': 3.0 * breath,
        'breath': breath,
        'raise': RAISE[f],
        'wiggle': wiggle,
        'blink': BLINK[f],
        'tilt': math.radians(4.0) * smooth(RAISE[f] * 1.2),
        'smile': RAISE[f],
    }


def body_xf(bob, breath):
    """Breathing squash: the hoodie compresses towards its hem and widens a little."""
    hem = 300.0

    def xf(x, y):
        k = max(0.0, min(1.0, (hem - y) / 125.0))
        return (CX + (x - CX) * (1 + 0.018 * breath * k), y + bob * k)
    return xf


def head_xf(bob, tilt):
    px, py = CX, 170.0
    c, s = math.cos(tilt), math.sin(tilt)

    def xf(x, y):
        dx, dy = x - px, y - py
        return (px + dx * c - dy * s, py + dx * s + dy * c + bob * 1.1)
    return xf


def draw_legs(cv):
    for sx in (-1, 1):
        x = CX + sx * 17
        leg = lambda g, x=x: blob([(x, 280, 12 + g), (x + sx * 0.5, 340, 12 + g)])
        cv.part(leg, L['pants'])
        cv.shade(leg(0), L['pants'], L['pants_sh'], -5, -2)
        cv.fill(ellipse(x - 5, 310, 2.3, 17), L['pants_hi'], clip=[L['pants']])
    for sx in (-1, 1):
        x = CX + sx * 22
        shoe = lambda g, x=x: blob([], g, ellipses=[(x, 352, 18, 11)])
        cv.part(shoe, L['shoe'])
        cv.shade(shoe(0), L['shoe'], L['shoe_sh'], -4, -3)
        cv.fill([(x - 30, 357.5), (x + 30, 357.5), (x + 30, 372), (x - 30, 372)], L['cream'],
                clip=[L['shoe'], L['shoe_sh']])
        cv.fill([(x - 30, 361), (x + 30, 361), (x + 30, 372), (x - 30, 372)], L['cream_sh'],
                clip=[L['cream']])
        cv.fill(stroke([(x - 15.5, 357.5), (x + 15.5, 357.5)], 0.7), L['out'],
                clip=[L['shoe'], L['shoe_sh'], L['cream'], L['cream_sh']])
        cv.fill(ellipse(x - 6, 346, 6, 3, -0.2), L['shoe_hi'], clip=[L['shoe']])


def torso_shape(g):
    return blob([(CX - 22, 190, 15 + g), (CX + 22, 190, 15 + g),
                 (CX - 33, 279, 12 + g), (CX + 33, 279, 12 + g)], 0,
                ellipses=[(CX, 238, 46 + g, 52 + g), (CX, 180, 30 + g, 20 + g)])


def draw_torso(cv, p):
    cv.part(torso_shape, L['hood'])
    cv.shade(torso_shape(0), L['hood'], L['hood_sh'], -9, -6)
    # soft light on the upper left of the chest
    cv.fill(ellipse(CX - 27, 212, 7, 17, 0.25), L['hood_hi'], clip=[L['hood']])
    # shadow cast by the hood on the chest
    cv.fill(ellipse(CX + 4, 176, 50, 15), L['hood_sh'], clip=[L['hood'], L['hood_hi']])
    # hem rib
    hem = [(CX - 44 + i * 88 / 16, 280 + 2.0 * math.sin(math.pi * i / 16)) for i in range(17)]
    cv.fill(stroke(hem, 1.0), L['hood_in'], clip=[L['hood'], L['hood_sh'], L['hood_hi']])
    # kangaroo pocket
    pocket = cubic((CX - 30, 268), (CX - 27, 254), (CX - 26, 246), (CX - 21, 240), 8) + \
        [(CX + 21, 240)] + cubic((CX + 21, 240), (CX + 26, 246), (CX + 27, 254), (CX + 30, 268), 8)
    cv.fill(pocket + [(CX + 30, 268)], L['hood_sh'], clip=[L['hood'], L['hood_hi']])
    cv.fill(translate(pocket, -1.5, 2.5) + [(CX + 30, 270)], L['hood'], clip=[L['hood_sh']])
    cv.fill(stroke(pocket, 1.0), L['hood_in'], clip=[L['hood'], L['hood_sh'], L['hood_hi']])
    # drawstrings with little tips
    for sx in (-1, 1):
        top = (CX + sx * 10, 168)
        end = (CX + sx * 12, 200 + sx * 3)
        line = cubic(top, (top[0] + sx * 1, 180), (end[0] - sx * 2, 190), end, 8)
        cv.fill(stroke(line, 2.6), L['out'])
        cv.fill(stroke(line, 1.5), L['cream'])
        tip = [(end[0], end[1] - 1), (end[0] + sx * 0.4, end[1] + 5)]
        cv.fill(stroke(tip, 3.5), L['out'])
        cv.fill(stroke(tip, 2.4), L['cream_sh'])


def ear_shape(sx, g):
    # rounded triangle; the base is hidden inside the hood
    pts = [(CX + sx * 49, 74, 7 + g), (CX + sx * 18, 58, 7 + g), (CX + sx * 43, 20, 5.5 + g)]
    return blob(pts)


def draw_head(cv, p):
    # cat ears on the hood
    for sx in (-1, 1):
        cv.part(lambda g, sx=sx: ear_shape(sx, g), L['hood'])
        cv.shade(ear_shape(sx, 0), L['hood'], L['hood_sh'], -4 * sx, -3)
        inner = blob([(CX + sx * 43, 62, 4), (CX + sx * 27, 55, 4), (CX + sx * 41, 32, 2.5)])
        cv.fill(blob([(CX + sx * 43, 62, 5.3), (CX + sx * 27, 55, 5.3), (CX + sx * 41, 32, 3.8)]),
                L['hood_sh'])
        cv.fill(inner, L['ear'])
        cv.shade(inner, L['ear'], L['ear_sh'], 2.0 * sx, 2.5)
    # the hood
    hood = lambda g: ellipse(CX, 110, 58 + g, 55 + g)
    cv.part(hood, L['hood'])
    cv.shade(hood(0), L['hood'], L['hood_sh'], -8, -7)
    cv.fill(ellipse(CX - 34, 74, 13, 6.5, -0.62), L['hood_hi'], clip=[L['hood']])
    cv.fill(ellipse(CX - 47, 98, 3.5, 8, -0.25), L['hood_hi'], clip=[L['hood']])
    # inside of the hood around the face
    cv.fill(ellipse(CX, 116, 49, 43), L['hood_in'])
    # face
    face = lambda g: ellipse(CX, 119, 44 + g, 38 + g)
    cv.part(face, L['skin'], outline=2.0)
    cv.shade(face(0), L['skin'], L['skin_sh'], -6, -5)
    # hair fringe peeking out of the hood, with its shadow on the forehead
    fringe = fringe_shape()
    cv.fill(translate(fringe, 0.5, 3.2), L['skin_sh'], clip=[L['skin']])
    cv.fill(translate(fringe, 0, 1.2), L['hair_sh'], clip=[L['skin'], L['skin_sh']])
    cv.fill(fringe, L['hair'], clip=[L['hair_sh']])
    shine = cubic((CX - 30, 92), (CX - 22, 85), (CX - 12, 83), (CX - 4, 84), 10)
    cv.fill(stroke(shine, 1.3), L['hair_hi'], clip=[L['hair']])
    # blush
    for sx in (-1, 1):
        cv.fill(ellipse(CX + sx * 31, 138, 7.5, 4.3), L['blush'], clip=[L['skin'], L['skin_sh']])
    draw_eyes(cv, p)
    draw_mouth(cv, p)


def fringe_shape():
    """Hair over the forehead: scalloped lower edge, top well inside the hood."""
    bounds = [CX - 46, CX - 29, CX - 10, CX + 8, CX + 27, CX + 46]
    pts = []
    for i in range(len(bounds) - 1):
        a, b = bounds[i], bounds[i + 1]
        for k in range(12):
            u = k / 12
            x = lerp(a, b, u)
            top = 86 + 0.011 * (x - CX) ** 2
            pts.append((x, top + 8.5 * math.sin(math.pi * u) ** 0.6))
    pts.append((bounds[-1], 86 + 0.011 * 46 ** 2))
    pts += [(CX + 50, 60), (CX - 50, 60)]
    return pts


def draw_eyes(cv, p):
    k = p['blink']
    for sx in (-1, 1):
        ex, ey = CX + sx * 18, 121.0
        if k < 0.8:
            cv.fill(ellipse(ex, ey, 8.6, 11.6), L['eye'])
            cv.fill(ellipse(ex, ey + 5.5, 7.0, 6.5), L['iris'], clip=[L['eye']])
            cv.fill(circle(ex - 2.6, ey - 4.3, 3.4), L['eye_hi'])
            cv.fill(circle(ex + 3.0, ey + 4.6, 1.6), L['eye_hi'])
            if k > 0.3:
                # half closed: the upper lid comes down to just above the middle
                lid = [(ex + 9.4 * u, ey - 3.0 - 2.6 * (1 - u * u)) for u in [i / 8 - 1 for i in range(17)]]
                cover = lid + [(ex + 12, ey - 16), (ex - 12, ey - 16)]
                cv.fill(cover, L['skin'], clip=[L['eye'], L['iris'], L['eye_hi']])
                cv.fill(stroke(lid[1:-1], 1.5), L['out'])
        else:
            # closed: a soft downward curve
            arc = [(ex + 8.6 * u, ey + 2.5 + 3.4 * (1 - u * u)) for u in [i / 8 - 1 for i in range(17)]]
            cv.fill(stroke(arc, 1.5), L['out'])


def draw_mouth(cv, p):
    m = p['smile']
    if m < 0.3:
        arc = [(CX + 6 * u, 141 + 2.6 * (1 - u * u)) for u in [i / 6 - 1 for i in range(13)]]
        cv.fill(stroke(arc, 1.3), L['mouth'])
        return
    h = 2.5 + 5.0 * m
    w = 6.0 + 1.5 * m
    upper = [(CX + w * u, 140.5 + 0.8 * (1 - u * u)) for u in [i / 8 - 1 for i in range(17)]]
    lower = [(CX + w * u, 140.5 + h * (1 - u * u) ** 0.8) for u in [1 - i / 8 for i in range(17)]]
    shape = upper + lower
    cv.fill(shape, L['mouth'])
    cv.fill(ellipse(CX + 0.5, 140.5 + h, 4.2, 0.45 * h + 0.6), L['tongue'], clip=[L['mouth']])
    cv.fill(stroke(shape + [shape[0]], 1.05), L['out'])


# Raised amount -> (upper arm, forearm) angles in degrees, 0 = hanging down,
# positive = away from the body.
WAVE_KEYS = [(0.0, 16, 8), (0.18, 30, -50), (0.52, 75, -150), (0.84, 115, -178), (1.0, 138, -187)]


def arm_points(sx, shoulder, p):
    """Shoulder, elbow, hand. sx=+1 is the waving arm on the viewer's right."""
    l1, l2 = 27.0, 29.0
    if sx > 0:
        r = p['raise']
        # the forearm leads: it folds up in front of the chest while the
        # elbow lifts more slowly, then the hand waves from the elbow
        k = 0
        while k < len(WAVE_KEYS) - 2 and r > WAVE_KEYS[k + 1][0]:
            k += 1
        (r0, u0, f0), (r1, u1, f1) = WAVE_KEYS[k], WAVE_KEYS[k + 1]
        t = (r - r0) / (r1 - r0)
        a1 = math.radians(lerp(u0, u1, t))
        a2 = math.radians(lerp(f0, f1, t) - 17.0 * p['wiggle'] * r)
    else:
        a1 = math.radians(16 + 1.5 * p['breath'])
        a2 = math.radians(8 + 2.0 * p['breath'])
    x0, y0 = shoulder
    ex, ey = x0 + sx * l1 * math.sin(a1), y0 + l1 * math.cos(a1)
    hx, hy = ex + sx * l2 * math.sin(a2), ey + l2 * math.cos(a2)
    return (x0, y0), (ex, ey), (hx, hy)


def draw_arm(cv, sx, p, shoulder):
    s, e, h = arm_points(sx, shoulder, p)
    # the sleeve ends a little short of the hand's centre
    dx, dy = h[0] - e[0], h[1] - e[1]
    ln = math.hypot(dx, dy) or 1.0
    ux, uy = dx / ln, dy / ln
    cuff = (h[0] - ux * 11.5, h[1] - uy * 11.5)
    sleeve = lambda g: stroke([s, e, cuff], 9.0 + g)
    palm = lambda g: blob([(h[0] - ux * 1.0, h[1] - uy * 1.0, 8.2 + g), (h[0] + ux * 2.5, h[1] + uy * 2.5, 7.2 + g)])
    # the thumb sits on the side facing the body
    side = -sx if abs(uy) > 0.5 else 1
    nx, ny = -uy * side * sx, ux * side * sx
    thumb = lambda g: blob([(h[0] + nx * 6.5 - ux * 2.5, h[1] + ny * 6.5 - uy * 2.5, 3.4 + g),
                            (h[0] + nx * 4.0 - ux * 2.0, h[1] + ny * 4.0 - uy * 2.0, 3.4 + g)])
    cv.part(thumb, L['skin'], outline=2.2)
    cv.part(palm, L['skin'])
    cv.shade(palm(0), L['skin'], L['skin_sh'], -3, -3)
    cv.part(sleeve, L['hood'])
    cv.shade(sleeve(0), L['hood'], L['hood_sh'], -4, -3)
    cv.fill(stroke([(s[0] - 3, s[1] + 2), (e[0] - 3, e[1])], 1.6), L['hood_hi'], clip=[L['hood']])
    # cuff band
    band = stroke([cuff, (cuff[0] - ux * 3.0, cuff[1] - uy * 3.0)], 9.0)
    cv.fill(band, L['hood_sh'], clip=[L['hood'], L['hood_hi']])


def draw_frame(f):
    p = pose(f)
    cv = Canvas()
    draw_legs(cv)
    cv.xf = body_xf(p['bob'], p['breath'])
    draw_torso(cv, p)
    cv.xf = head_xf(p['bob'], p['tilt'])
    draw_head(cv, p)
    # arms hang from the shoulders, which move with the breathing chest
    bxf = body_xf(p['bob'], p['breath'])
    cv.xf = None
    draw_arm(cv, -1, p, bxf(CX - 28, 193))
    draw_arm(cv, 1, p, bxf(CX + 28, 193))
    return cv


# --------------------------------------------------------------------------
# File writers.

def write(path, data):
    with open(path, 'wb') as fh:
        fh.write(data)


def palette_bgra(pal):
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in pal)


def make_sheet(cells):
    width, height = CELL_W * COLS, CELL_H * ROWS
    stride = (width + 3) & ~3
    img = [bytearray(stride) for _ in range(height)]
    for f, cell in enumerate(cells):
        c, r = f % COLS, f // COLS
        for y in range(CELL_H):
            img[r * CELL_H + y][c * CELL_W:(c + 1) * CELL_W] = cell[y * CELL_W:(y + 1) * CELL_W]
    pixels = b''.join(bytes(row) for row in reversed(img))  # bottom-up
    offset = 14 + 40 + 256 * 4
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    return header + info + palette_bgra(PALETTE) + pixels


def icon_pixels(cv, n=96, x0=0.0, y0=10.5, size=158.0, pad=1):
    """The square (x0, y0, size) of a canvas, area-averaged down to n x n."""
    inner = n - 2 * pad
    step = size * SS / inner
    out = bytearray(n * n)
    rows = cv.rows
    for oy in range(inner):
        sy0 = int(round(y0 * SS + oy * step))
        sy1 = int(round(y0 * SS + (oy + 1) * step))
        for ox in range(inner):
            sx0 = int(round(x0 * SS + ox * step))
            sx1 = int(round(x0 * SS + (ox + 1) * step))
            tot = cnt = 0
            rs = gs = bs = 0
            for sy in range(sy0, sy1):
                if sy < 0 or sy >= cv.h:
                    tot += sx1 - sx0
                    continue
                row = rows[sy]
                for sx in range(sx0, sx1):
                    tot += 1
                    if 0 <= sx < cv.w:
                        v = row[sx]
                        if v:
                            cnt += 1
                            c = LABEL_RGB[v]
                            rs += c[0]
                            gs += c[1]
                            bs += c[2]
            if cnt * 2 >= tot and cnt:
                out[(oy + pad) * n + ox + pad] = nearest((round(rs / cnt), round(gs / cnt), round(bs / cnt)))
    return out


# Sizes of the images in figurine.ico: the shell picks the one that fits, from the small icons of
# lists and title bars up to Explorer's largest view.
ICO_SIZES = (16, 24, 32, 48, 64, 256)


def ico_image(px, n):
    """One image of an icon file: an n x n 256-colour bitmap, bottom-up, then its 1-bit mask
    (set where the background shows through)."""
    xor = b''.join(bytes(px[y * n:(y + 1) * n]) for y in reversed(range(n)))
    mask_stride = ((n + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(n)):
        row = bytearray(mask_stride)
        for x in range(n):
            if px[y * n + x] == 0:
                row[x >> 3] |= 0x80 >> (x & 7)
        mask += row
    info = struct.pack('<IiiHHIIiiII', 40, n, 2 * n, 1, 8, 0, len(xor) + len(mask), 0, 0, 256, 0)
    return info + palette_bgra(PALETTE) + xor + bytes(mask)


def make_ico(images):
    """An icon file holding several images; images is [(n, pixels)]. A size of 256 is written as 0
    in its directory entry, which has one byte per side."""
    bodies = [ico_image(px, n) for n, px in images]
    offset = 6 + 16 * len(images)
    out = struct.pack('<HHH', 0, 1, len(images))
    for (n, _), body in zip(images, bodies):
        out += struct.pack('<BBBBHHII', n % 256, n % 256, 0, 0, 1, 8, len(body), offset)
        offset += len(body)
    return out + b''.join(bodies)


def png_chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)


def make_png(px, n=96):
    raw = b''.join(b'\x00' + bytes(px[y * n:(y + 1) * n]) for y in range(n))
    return (b'\x89PNG\r\n\x1a\n'
            + png_chunk(b'IHDR', struct.pack('>IIBBBBB', n, n, 8, 3, 0, 0, 0))
            + png_chunk(b'PLTE', b''.join(bytes(c) for c in PALETTE))
            + png_chunk(b'tRNS', b'\x00')
            + png_chunk(b'IDAT', zlib.compress(raw, 9))
            + png_chunk(b'IEND', b''))


# --------------------------------------------------------------------------
# The desktop icon set: the head at every size a desktop asks for, and as vectors.

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
ICON_SQUARE = (0.0, 10.5, 158.0)  # x0, y0, size in cell pixels: the square icon_pixels crops


def icon_rgba(cv, n, pad=None):
    """The icon square area-averaged down to n x n RGBA: colour from the figure samples,
    alpha from how many of the samples are figure (straight, not premultiplied)."""
    x0, y0, size = ICON_SQUARE
    pad = max(0, round(n / 96)) if pad is None else pad
    inner = n - 2 * pad
    step = size * SS / inner
    out = bytearray(n * n * 4)
    for oy in range(inner):
        sy0, sy1 = int(round(y0 * SS + oy * step)), int(round(y0 * SS + (oy + 1) * step))
        for ox in range(inner):
            sx0, sx1 = int(round(x0 * SS + ox * step)), int(round(x0 * SS + (ox + 1) * step))
            tot = cnt = rs = gs = bs = 0
            for sy in range(sy0, sy1):
                row = cv.rows[sy] if 0 <= sy < cv.h else None
                for sx in range(sx0, sx1):
                    tot += 1
                    v = row[sx] if row is not None and 0 <= sx < cv.w else 0
                    if v:
                        cnt += 1
                        c = LABEL_RGB[v]
                        rs, gs, bs = rs + c[0], gs + c[1], bs + c[2]
            if cnt:
                i = ((oy + pad) * n + ox + pad) * 4
                out[i:i + 4] = bytes((round(rs / cnt), round(gs / cnt), round(bs / cnt), round(255 * cnt / tot)))
    return out


def make_png_rgba(px, n):
    raw = b''.join(b'\x00' + bytes(px[y * n * 4:(y + 1) * n * 4]) for y in range(n))
    return (b'\x89PNG\r\n\x1a\n'
            + png_chunk(b'IHDR', struct.pack('>IIBBBBB', n, n, 8, 6, 0, 0, 0))
            + png_chunk(b'IDAT', zlib.compress(raw, 9))
            + png_chunk(b'IEND', b''))


def label_outlines(cv):
    """Closed outlines of every paint label inside the icon square, in samples relative to
    the square's corner: {label: [loop of (x, y) corners]}. Each loop runs clockwise around
    its label (y down), a hole's the other way, so the non-zero rule fills them right."""
    x0, y0, size = ICON_SQUARE
    ox, oy, span = int(round(x0 * SS)), int(round(y0 * SS)), int(round(size * SS))

    def label(x, y):
        sx, sy = ox + x, oy + y
        if 0 <= x < span and 0 <= y < span and 0 <= sy < cv.h and 0 <= sx < cv.w:
            return cv.rows[sy][sx]
        return 0

    edges = {}  # label -> {start corner: [end corners]}

    def edge(lab, a, b):
        if lab:
            edges.setdefault(lab, {}).setdefault(a, []).append(b)

    for y in range(-1, span):
        for x in range(-1, span):
            here, right, below = label(x, y), label(x + 1, y), label(x, y + 1)
            if here != right:  # the vertical line between (x, y) and (x + 1, y)
                edge(here, (x + 1, y), (x + 1, y + 1))
                edge(right, (x + 1, y + 1), (x + 1, y))
            if here != below:  # the horizontal line between (x, y) and (x, y + 1)
                edge(here, (x + 1, y + 1), (x, y + 1))
                edge(below, (x, y + 1), (x + 1, y + 1))
    loops = {}
    for lab, out in edges.items():
        found = []
        while out:
            start = next(iter(out))
            loop, at = [start], start
            while True:
                ends = out[at]
                nxt = ends.pop()
                if not ends:
                    del out[at]
                if nxt == start:
                    break
                loop.append(nxt)
                at = nxt
            found.append(loop)
        loops[lab] = found
    return loops


def simplified(loop, tolerance):
    """Douglas-Peucker on a closed loop: the staircase of sample corners becomes lines."""
    def distance(p, a, b):
        dx, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dy)
        if length == 0:
            return math.dist(p, a)
        return abs(dx * (a[1] - p[1]) - dy * (a[0] - p[0])) / length

    def reduce(points):
        if len(points) < 3:
            return points
        worst, at = 0.0, 0
        for i in range(1, len(points) - 1):
            d = distance(points[i], points[0], points[-1])
            if d > worst:
                worst, at = d, i
        if worst <= tolerance:
            return [points[0], points[-1]]
        return reduce(points[:at + 1])[:-1] + reduce(points[at:])

    far = max(range(len(loop)), key=lambda i: math.dist(loop[0], loop[i]))
    first = reduce(loop[:far + 1])
    second = reduce(loop[far:] + [loop[0]])
    return first[:-1] + second[:-1]


def make_svg(cv):
    """The head as one filled path per paint label, each stroked thinly in its own colour
    so that neighbouring shapes leave no hairline between them."""
    size = int(round(ICON_SQUARE[2] * SS))
    paths = []
    for lab, loops in sorted(label_outlines(cv).items()):
        d = []
        for loop in loops:
            pts = simplified(loop, 1.0)
            if len(pts) < 3:
                continue
            d.append('M' + ' '.join(f'{x} {y}' for x, y in pts) + 'Z')
        if d:
            colour = '#%02x%02x%02x' % LABEL_RGB[lab]
            paths.append(f'<path fill="{colour}" stroke="{colour}" d="{"".join(d)}"/>')
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 {size} {size}">\n'
            '<g stroke-width="0.8" stroke-linejoin="round">\n' + '\n'.join(paths) + '\n</g>\n</svg>\n').encode()


def write_icon_set(head):
    folder = os.path.join(ASSETS, 'icons', 'hicolor')
    for n in ICON_SIZES:
        os.makedirs(os.path.join(folder, f'{n}x{n}', 'apps'), exist_ok=True)
        write(os.path.join(folder, f'{n}x{n}', 'apps', 'figurine.png'), make_png_rgba(icon_rgba(head, n), n))
    os.makedirs(os.path.join(folder, 'scalable', 'apps'), exist_ok=True)
    write(os.path.join(folder, 'scalable', 'apps', 'figurine.svg'), make_svg(head))


def make_click():
    """A soft UI click: a short burst of filtered noise on top of a quickly
    decaying tone that glides down from about 2.6 to 1.9 kHz, a lower body
    tone, a fast attack and an exponential decay; the tail fades to exact
    zero. Peak about -6 dBFS."""
    rate, frames = 44100, 2824
    seed = 0x1234567
    lp = 0.0
    hp_prev_in = hp_prev_out = 0.0
    phase1 = phase2 = 0.0
    mono = []
    for i in range(frames):
        t = i / rate
        seed = (seed * 1103515245 + 12345) & 0x7fffffff
        noise = seed / 0x3fffffff - 1.0
        lp += 0.35 * (noise - lp)  # tame the hiss
        burst = lp * math.exp(-t / 0.0016)
        freq = 1900 + 700 * math.exp(-t / 0.006)
        phase1 += 2 * math.pi * freq / rate
        phase2 += 2 * math.pi * 1150 / rate
        tonal = 0.75 * math.sin(phase1) * math.exp(-t / 0.011) + 0.3 * math.sin(phase2) * math.exp(-t / 0.007)
        attack = min(1.0, t / 0.0008)
        x = attack * (0.9 * burst + tonal)
        # DC blocker
        y = x - hp_prev_in + 0.995 * hp_prev_out
        hp_prev_in, hp_prev_out = x, y
        mono.append(y)
    fade = int(0.010 * rate)
    for i in range(frames - fade, frames):
        u = (frames - 1 - i) / (fade - 1)
        mono[i] *= 0.5 - 0.5 * math.cos(math.pi * u)
    peak = max(abs(v) for v in mono)
    gain = 0.5 / peak
    data = bytearray()
    for v in mono:
        s = int(round(v * gain * 32767))
        data += struct.pack('<hh', s, s)
    assert len(data) == 11296
    fmt = struct.pack('<HHIIHH', 1, 2, rate, rate * 4, 4, 16)
    return (b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 8 + len(data)) + b'WAVE'
            + b'fmt ' + struct.pack('<I', len(fmt)) + fmt
            + b'data' + struct.pack('<I', len(data)) + bytes(data))


MANIFEST = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name="Figurine.Figurine" version="1.0.0.0" processorArchitecture="*"/>
  <description>Figurine desktop companion</description>
  <dependency>
    <dependentAssembly>
      <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
                        processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>
    </dependentAssembly>
  </dependency>
  <trustInfo xmlns="urn:schemas-microsoft-com:asm.v3">
    <security>
      <requestedPrivileges>
        <requestedExecutionLevel level="asInvoker" uiAccess="false"/>
      </requestedPrivileges>
    </security>
  </trustInfo>
  <application xmlns="urn:schemas-microsoft-com:asm.v3">
    <windowsSettings>
      <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>
      <dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>
    </windowsSettings>
  </application>
  <compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1">
    <application>
      <supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>
    </application>
  </compatibility>
</assembly>
'''


def main():
    os.makedirs(ASSETS, exist_ok=True)
    cells = [resolve(draw_frame(f)) for f in range(FRAMES)]
    write(os.path.join(ASSETS, 'figure.bmp'), make_sheet(cells))
    # the icon is the head of the first frame, on its own
    head = Canvas()
    head.xf = head_xf(0.0, 0.0)
    draw_head(head, pose(0))
    icon = icon_pixels(head)
    write(os.path.join(ASSETS, 'figurine.ico'), make_ico([(n, icon_pixels(head, n)) for n in ICO_SIZES]))
    write(os.path.join(ASSETS, 'figurine.png'), make_png(icon))
    write_icon_set(head)
    write(os.path.join(ASSETS, 'click.wav'), make_click())
    with open(os.path.join(ASSETS, 'figurine.manifest'), 'w', newline='\r\n') as fh:
        fh.write(MANIFEST)


if __name__ == '__main__':
    main()
