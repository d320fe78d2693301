#!/usr/bin/env python3
"""Draw every picture Velmorath shows and write it under resources/.

Run from anywhere:  python3 resources/tools/make_pictures.py
The output is deterministic: the same PIL version gives the same bytes.
Only PIL primitives and hand-made pixel art are used, so no font or
downloaded artwork is needed.
"""

import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)
sys.path.insert(0, HERE)

# Classic 16-colour palette, the look the toolbar art is meant to have.
BLACK = (0, 0, 0, 255)
MAROON = (128, 0, 0, 255)
GREEN = (0, 128, 0, 255)
OLIVE = (128, 128, 0, 255)
NAVY = (0, 0, 128, 255)
PURPLE = (128, 0, 128, 255)
TEAL = (0, 128, 128, 255)
SILVER = (192, 192, 192, 255)
GREY = (128, 128, 128, 255)
RED = (255, 0, 0, 255)
LIME = (0, 255, 0, 255)
YELLOW = (255, 255, 0, 255)
BLUE = (0, 0, 255, 255)
MAGENTA = (255, 0, 255, 255)
AQUA = (0, 255, 255, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)

# Shapes are rasterised on a finer grid and sampled at pixel centres:
# hard edges (the pictures carry one-bit masks), but exact at any scale.
FINE = 8


class Pic:
    """A picture drawn in design units; `s` device pixels per unit.

    Coordinates are continuous: pixel i covers [i, i + 1].
    """

    def __init__(self, w, h, s=1):
        self.s = s
        self.W = round(w * s)
        self.H = round(h * s)
        self.img = Image.new("RGBA", (self.W, self.H), CLEAR)
        # One device pixel, in units: outlines stay one pixel thin at 2x.
        self.t = 1.0 / s

    # -- rasterising --------------------------------------------------
    def _fill(self, colour, draw_fn):
        f = self.s * FINE
        mask = Image.new("L", (self.W * FINE, self.H * FINE), 0)
        draw_fn(ImageDraw.Draw(mask), f)
        mask = mask.resize((self.W, self.H), Image.NEAREST)
        self.img.paste(Image.new("RGBA", (self.W, self.H), colour), (0, 0), mask)

    def poly(self, pts, colour):
        self._fill(colour, lambda d, f: d.polygon([(x * f, y * f) for x, y in pts], fill=255))

    def ellipse(self, x0, y0, x1, y1, colour):
        self._fill(colour, lambda d, f: d.ellipse([x0 * f, y0 * f, x1 * f, y1 * f], fill=255))

    def rect(self, x0, y0, x1, y1, colour):
        s = self.s
        a, b, c, d = round(x0 * s), round(y0 * s), round(x1 * s), round(y1 * s)
        if c > a and d > b:
            self.img.paste(Image.new("RGBA", (c - a, d - b), colour), (a, b))

    def px(self, x, y, colour):
        self.rect(x, y, x + 1, y + 1, colour)

    def box(self, x0, y0, x1, y1, fill, outline=BLACK):
        t = self.t
        self.rect(x0, y0, x1, y1, outline)
        self.rect(x0 + t, y0 + t, x1 - t, y1 - t, fill)

    def opoly(self, pts, fill, outline=BLACK, t=None):
        t = self.t if t is None else t
        self.poly(pts, outline)
        self.poly(inset(pts, t), fill)

    def oellipse(self, x0, y0, x1, y1, fill, outline=BLACK, t=None):
        t = self.t if t is None else t
        self.ellipse(x0, y0, x1, y1, outline)
        self.ellipse(x0 + t, y0 + t, x1 - t, y1 - t, fill)

    def line(self, pts, colour, w=1.0, cap="square"):
        """Polyline through the given points (use pixel centres: i + 0.5)."""
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            dx, dy = x1 - x0, y1 - y0
            n = math.hypot(dx, dy) or 1.0
            ux, uy = dx / n, dy / n
            ext = w / 2 if cap == "square" else 0.0
            ax, ay = x0 - ux * ext, y0 - uy * ext
            bx, by = x1 + ux * ext, y1 + uy * ext
            nx, ny = -uy * w / 2, ux * w / 2
            self.poly([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)], colour)
        if cap == "round":
            for x, y in pts:
                self.ellipse(x - w / 2, y - w / 2, x + w / 2, y + w / 2, colour)

    def art(self, x, y, rows, colours):
        """Pixel art: one character per unit pixel, '.' is left alone."""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch != ".":
                    self.px(x + i, y + j, colours[ch])


def inset(pts, t):
    """Offset a simple polygon inwards by t (mitred corners)."""
    n = len(pts)
    area = sum(pts[i][0] * pts[(i + 1) % n][1] - pts[(i + 1) % n][0] * pts[i][1] for i in range(n))
    sign = 1.0 if area > 0 else -1.0
    lines = []
    for i in range(n):
        (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % n]
        dx, dy = x1 - x0, y1 - y0
        ln = math.hypot(dx, dy)
        nx, ny = -dy / ln * sign * t, dx / ln * sign * t
        lines.append(((x0 + nx, y0 + ny), (dx, dy)))
    out = []
    for i in range(n):
        (p, d), (q, e) = lines[i - 1], lines[i]
        den = d[0] * e[1] - d[1] * e[0]
        if abs(den) < 1e-9:
            out.append(q)
            continue
        u = ((q[0] - p[0]) * e[1] - (q[1] - p[1]) * e[0]) / den
        out.append((p[0] + d[0] * u, p[1] + d[1] * u))
    return out


# ---------------------------------------------------------------------------
# The image list (16 x 16 units)
# ---------------------------------------------------------------------------

def text_lines(p, x0, x1, ys, colour, short=None):
    for k, y in enumerate(ys):
        end = x1 if short is None or k % 2 == 0 else short
        p.rect(x0, y, end, y + 1, colour)


def draw_sheet(p):
    body = [(2, 0), (10, 0), (14, 4), (14, 16), (2, 16)]
    p.opoly(body, WHITE)
    p.opoly([(10, 0), (14, 4), (10, 4)], SILVER)


def draw_open_folder(p):
    # back of the folder with its tab
    p.opoly([(0, 6), (1, 5), (5, 5), (6, 6), (12, 6), (12, 15), (0, 15)], (255, 255, 128, 255), OLIVE)
    # front flap, open towards the viewer
    p.opoly([(3, 9), (16, 9), (13, 16), (0, 16)], YELLOW, (128, 96, 0, 255))
    # curved arrow from the folder up and over, pointing down-right
    arc = []
    for k in range(9):
        a = math.pi * (1.0 - k / 8.0 * 0.8)
        arc.append((11.5 + 3.6 * math.cos(a), 5.0 - 3.6 * math.sin(a)))
    p.line(arc, NAVY, w=1.0, cap="round")
    p.poly([(12.3, 3.2), (15.8, 3.2), (15.2, 7.2)], NAVY)


def draw_floppy(p, x=0.0, y=0.0, k=1.0):
    def P(a, b):
        return (x + a * k, y + b * k)

    p.opoly([P(1, 1), P(14, 1), P(15, 2), P(15, 15), P(1, 15)], OLIVE)
    # paper label with writing
    p.rect(*P(4, 1), *P(12, 7), WHITE)
    p.rect(*P(4, 7), *P(12, 7), BLACK)
    if k >= 1:
        p.rect(*P(5, 3), *P(11, 4), SILVER)
        p.rect(*P(5, 5), *P(10, 6), SILVER)
    # metal shutter with its window
    p.box(*P(4, 10), *P(12, 15), SILVER)
    p.rect(*P(5.5 if k >= 1 else 5, 11), *P(7.5 if k >= 1 else 7, 14), (64, 64, 64, 255))


def draw_written_sheet(p, x0, y0, x1, y1, ink=NAVY):
    p.box(x0, y0, x1, y1, WHITE)
    ys = [y for y in range(int(y0) + 2, int(y1) - 1, 2)]
    text_lines(p, x0 + 2, x1 - 2, ys, ink, short=x1 - 4)


def draw_copy(p):
    draw_written_sheet(p, 1, 0, 10, 11)
    draw_written_sheet(p, 6, 5, 15, 16)


def draw_scissors(p):
    blade = (0, 0, 160, 255)
    p.line([(4.5, 0.5), (10.0, 9.0)], blade, w=1.6)
    p.line([(11.5, 0.5), (6.0, 9.0)], blade, w=1.6)
    p.px(7.5, 5.5, SILVER)
    p.oellipse(1, 9, 7.5, 15.5, CLEAR, BLUE, t=1.5 / p.s if p.s > 1 else 1.0)
    p.oellipse(8.5, 9, 15, 15.5, CLEAR, BLUE, t=1.5 / p.s if p.s > 1 else 1.0)


def draw_paste(p):
    p.box(1, 2, 13, 16, (160, 96, 32, 255))
    p.box(4, 0, 10, 4, SILVER)
    p.rect(6, 1, 8, 2, BLACK)
    draw_written_sheet(p, 6, 6, 15, 16)


def draw_printer(p):
    # sheet fed in at the top
    p.box(4, 0, 12, 8, WHITE)
    p.rect(5, 2, 11, 3, GREY)
    p.rect(5, 4, 10, 5, GREY)
    # body
    p.opoly([(2, 7), (14, 7), (16, 9), (16, 15), (0, 15), (0, 9)], SILVER)
    p.rect(1, 12, 15, 14, GREY)
    p.rect(1, 9, 15, 10, WHITE)
    p.px(13, 10.5, LIME)
    p.px(11, 10.5, (0, 160, 0, 255))
    # the printed sheet coming out in front
    p.box(3, 13, 13, 16, WHITE)


def draw_x(p, colour, w):
    p.line([(2.5, 2.5), (13.5, 13.5)], colour, w=w)
    p.line([(13.5, 2.5), (2.5, 13.5)], colour, w=w)


def draw_figure(p):
    p.ellipse(6, 1, 10, 5, RED)
    p.poly([(5, 6), (11, 6), (10.5, 11), (5.5, 11)], RED)
    p.line([(5.5, 6.8), (3.0, 10.5)], RED, w=1.3, cap="round")
    p.line([(10.5, 6.8), (13.0, 10.5)], RED, w=1.3, cap="round")
    p.line([(6.8, 10.5), (5.5, 15.0)], RED, w=1.6, cap="round")
    p.line([(9.2, 10.5), (10.5, 15.0)], RED, w=1.6, cap="round")


def draw_fill(p):
    # dotted sheet
    p.box(0, 8, 11, 16, WHITE)
    for yy in range(9, 15):
        for xx in range(1, 10):
            if (xx + 2 * yy) % 4 == 0:
                p.px(xx, yy, GREY)
    # paint pouring onto the sheet
    p.poly([(4.5, 5), (6.5, 5), (6.5, 11), (4.5, 11)], RED)
    p.ellipse(1.5, 10, 9.5, 14.5, RED)
    # paint can tipped on its side, mouth to the left, with its handle on top
    p.rect(9, 0, 14, 1, BLACK)
    p.rect(9, 0, 10, 3, BLACK)
    p.rect(13, 0, 14, 3, BLACK)
    p.box(7, 2, 16, 8, SILVER)
    p.rect(13, 2 + p.t, 15, 8 - p.t, GREY)
    p.oellipse(4, 1.5, 8.5, 8.5, RED, MAROON)


SMALL_FLOPPY = [
    "########.",
    "#owwwwwo#",
    "#owwwwwo#",
    "#o#####o#",
    "#ooooooo#",
    "#osssbso#",
    "#osssbso#",
    "#########",
]


def draw_floppies(p):
    if p.s == 1:
        ink = {"#": BLACK, "o": OLIVE, "w": WHITE, "s": SILVER, "b": (64, 64, 64, 255)}
        for dx, dy in ((7, 0), (3.5, 4), (0, 8)):
            p.art(round(dx), dy, SMALL_FLOPPY, ink)
    else:
        for dx, dy in ((6, 0), (3, 3), (0, 6)):
            draw_floppy(p, dx - 0.6, dy - 0.6, k=0.66)


# Letters as polygons on the 16-unit grid; they stay crisp at 1x and 2x.

def draw_serif_a(p, colour, k=1.0, ox=0.0, oy=0.0):
    def P(x, y):
        return (ox + x * k, oy + y * k)

    p.poly([P(7, 1), P(9.5, 1), P(14, 14), P(11, 14)], colour)  # heavy right stroke
    p.poly([P(7, 1), P(8.2, 1), P(4.2, 14), P(3, 14)], colour)   # thin left stroke
    p.rect(*P(5, 9), *P(11.5, 10.5), colour)                      # bar
    p.rect(*P(1, 14), *P(6.5, 15.5), colour)                      # feet
    p.rect(*P(9, 14), *P(15, 15.5), colour)


def draw_a(p):
    draw_serif_a(p, BLUE)


def draw_n(p):
    p.rect(2.5, 1.5, 4.5, 14.5, BLACK)                         # left stem
    p.rect(11.5, 1.5, 13.5, 14.5, BLACK)                       # right stem
    p.poly([(2.5, 1.5), (6.5, 1.5), (13.5, 14.8), (9.5, 14.8)], BLACK)
    p.rect(0.5, 1, 6.5, 2.5, BLACK)                            # serifs
    p.rect(9.5, 1, 15.5, 2.5, BLACK)
    p.rect(0.5, 13.5, 6.5, 15, BLACK)


def draw_i(p):
    p.poly([(8.2, 1.8), (11.0, 1.8), (7.8, 14.2), (5.0, 14.2)], BLACK)
    p.rect(7, 1, 14, 2.5, BLACK)
    p.rect(2, 13.5, 9, 15, BLACK)


def draw_s_under(p):
    pts = [(12.0, 3.5), (11.0, 2.2), (8.5, 1.7), (6.0, 2.0), (4.4, 3.4), (4.6, 5.2), (6.5, 6.4),
           (9.5, 7.4), (11.4, 8.7), (11.6, 10.6), (10.0, 11.9), (7.5, 12.2), (5.0, 11.8), (3.8, 10.4)]
    p.line(pts, BLACK, w=2.0, cap="round")
    p.rect(1, 14, 15, 15 + (0 if p.s == 1 else 0.5), BLACK)


def draw_abc(p):
    ink = {"#": BLACK}
    # a, b, c side by side; drawn as pixel art so the tiny letters stay legible
    p.art(1, 8, [".##.", "...#", ".###", "#..#", ".###"], ink)
    p.art(6, 5, ["#...", "#...", "#...", "###.", "#..#", "#..#", "#..#", "###."], ink)
    p.art(11, 8, [".###", "#...", "#...", "#...", ".###"], ink)
    p.rect(0, 10, 16, 11, RED)


def draw_align(p, how):
    for k in range(7):
        y = 1 + 2 * k
        n = 14 if k % 2 == 0 else 8
        if how == "left":
            x0 = 1
        elif how == "right":
            x0 = 15 - n
        else:
            x0 = 8 - n / 2
        p.rect(x0, y, x0 + n, y + 1, BLACK)


def draw_palette(p):
    wood = (224, 176, 96, 255)
    p.oellipse(0, 2, 16, 14.5, wood, (128, 64, 0, 255))
    p.oellipse(9, 8.5, 14, 13, CLEAR, (128, 64, 0, 255))
    for (x, y), c in (((2, 6), RED), ((5, 4), YELLOW), ((8, 3), BLUE), ((11, 4), GREEN),
                      ((3, 9), WHITE), ((6, 11), MAGENTA)):
        if p.s == 1:
            p.rect(x, y, x + 2, y + 2, c)
        else:
            p.oellipse(x - 0.25, y - 0.25, x + 2.25, y + 2.25, c, BLACK if c == WHITE else c)


IMAGELIST = [
    draw_sheet,                          # 0 new
    draw_open_folder,                    # 1 open
    draw_floppy,                         # 2 save
    draw_copy,                           # 3 copy
    draw_scissors,                       # 4 cut
    draw_paste,                          # 5 paste
    draw_printer,                        # 6 print
    lambda p: draw_x(p, BLACK, 3.0),     # 7 exit
    lambda p: draw_x(p, MAROON, 2.0),    # 8
    draw_printer,                        # 9
    draw_figure,                         # 10
    draw_fill,                           # 11 background colour
    draw_floppies,                       # 12 save as
    draw_a,                              # 13 font
    draw_n,                              # 14 bold
    draw_i,                              # 15 italic
    draw_s_under,                        # 16 underline
    draw_abc,                            # 17 strike-out
    lambda p: draw_align(p, "right"),    # 18
    lambda p: draw_align(p, "left"),     # 19
    lambda p: draw_align(p, "centre"),   # 20
    draw_palette,                        # 21 font colour
]


# ---------------------------------------------------------------------------
# Pictures of their own
# ---------------------------------------------------------------------------

def draw_font_a(p):
    c = BLUE
    p.poly([(6, 0.5), (8.5, 0.5), (12.5, 12), (9.5, 12)], c)
    p.poly([(6, 0.5), (7.2, 0.5), (3.7, 12), (2.6, 12)], c)
    p.rect(5, 8, 10.5, 9, c)
    p.rect(0.5, 12, 5.5, 13.5, c)
    p.rect(8, 12, 13.5, 13.5, c)


def draw_devil(p):
    red, dark = (224, 0, 0, 255), (112, 0, 0, 255)
    horn = (64, 0, 0, 255)
    # tail, behind the body, ending in an arrow head
    tail = [(8.5, 18.0), (5.5, 20.5), (2.5, 20.0), (1.8, 16.5), (3.0, 13.5)]
    p.line(tail, dark, w=1.2, cap="round")
    p.poly([(1.2, 14.2), (3.0, 11.2), (4.8, 14.2)], dark)
    # trident, held in the right hand
    p.line([(18.5, 3.0), (18.5, 24.5)], (96, 96, 96, 255), w=1.0)
    p.line([(15.5, 3.0), (15.5, 5.5), (21.5, 5.5), (21.5, 3.0)], (96, 96, 96, 255), w=1.0)
    p.poly([(15, 3.2), (15.5, 0.6), (16, 3.2)], (96, 96, 96, 255))
    p.poly([(18, 3.2), (18.5, 0.2), (19, 3.2)], (96, 96, 96, 255))
    p.poly([(21, 3.2), (21.5, 0.6), (22, 3.2)], (96, 96, 96, 255))
    # legs and hooves
    p.line([(9.5, 18.5), (8.5, 23.5)], red, w=2.0)
    p.line([(13.5, 18.5), (14.5, 23.5)], red, w=2.0)
    p.rect(6.5, 23.5, 10, 25, BLACK)
    p.rect(13, 23.5, 16.5, 25, BLACK)
    # body and arms
    p.opoly([(8, 10.5), (15, 10.5), (14.5, 19), (8.5, 19)], red, dark)
    p.line([(8.5, 12.0), (5.5, 15.5)], red, w=1.8, cap="round")
    p.line([(14.5, 12.0), (18.0, 13.0)], red, w=1.8, cap="round")
    p.ellipse(17.2, 11.6, 19.8, 14.2, dark)  # fist round the shaft
    # head with horns
    p.poly([(7.2, 5.5), (5.2, 0.5), (9.5, 4.0)], horn)
    p.poly([(15.8, 5.5), (17.8, 0.5), (13.5, 4.0)], horn)
    p.oellipse(7, 3, 16, 11, red, dark)
    p.px(9, 6, YELLOW)
    p.px(13, 6, YELLOW)
    p.rect(9, 8.5, 14, 9.5, dark)  # grin
    p.poly([(10.5, 10.5), (12.5, 10.5), (11.5, 12.5)], dark)  # little beard


def draw_monitor(p):
    p.opoly([(1, 1), (15, 1), (15, 12), (1, 12)], SILVER)
    p.box(2.5 if p.s > 1 else 3, 2.5 if p.s > 1 else 3, 13.5 if p.s > 1 else 13,
          9.5 if p.s > 1 else 9, GREEN, GREY)
    p.rect(4, 4, 6, 6, RED)
    p.rect(10, 4, 12, 6, RED)
    p.rect(4, 7, 12, 8, MAGENTA)
    p.px(12.5 if p.s > 1 else 13, 10, RED)
    p.box(6, 12, 10, 14, GREY)
    p.box(3, 14, 13, 16, SILVER)


def draw_stopwatch(p):
    p.box(6.5, 0, 9.5, 2, SILVER)
    p.line([(12.3, 3.3), (13.8, 1.8)], GREY, w=1.4)
    p.oellipse(1, 2, 15, 16, WHITE, BLACK, t=1.0 if p.s == 1 else 0.75)
    for k in range(12):
        a = k * math.pi / 6
        x, y = 8 + 4.9 * math.sin(a), 9 - 4.9 * math.cos(a)
        if k % 3 == 0:
            p.px(x - 0.5, y - 0.5, BLACK)
    p.line([(8.0, 9.0), (10.8, 5.4)], RED, w=1.1, cap="round")
    p.line([(8.0, 9.0), (8.0, 11.5)], BLACK, w=p.t)
    p.px(7.5, 8.5, MAROON)


def draw_calculator(p):
    p.box(2, 0, 13, 15, SILVER, (64, 64, 64, 255))
    p.box(3.5 if p.s > 1 else 3, 1.5 if p.s > 1 else 2, 11.5 if p.s > 1 else 12, 4.5 if p.s > 1 else 5,
          (200, 232, 200, 255), GREY)
    for r in range(4):
        for c in range(3):
            x, y = 4 + c * 3, 6.5 + r * 2 if p.s > 1 else 6 + r * 2
            p.rect(x, y, x + 2, y + 1, GREY if c < 2 else (64, 64, 64, 255))


# ---------------------------------------------------------------------------
# Icons (32 x 32 units)
# ---------------------------------------------------------------------------

def draw_open_book(p):
    t = p.t
    cover = NAVY
    # the cover peeking out under the pages
    p.poly([(0, 9), (16, 13), (32, 9), (32, 26), (16, 30), (0, 26)], cover)
    # page stacks (edges) then the top pages
    p.opoly([(1, 6), (15.5, 9), (15.5, 28), (1, 25)], SILVER, BLACK)
    p.opoly([(30.9, 6), (16.5, 9), (16.5, 28), (30.9, 25)], SILVER, BLACK)
    p.opoly([(2, 4), (15.5, 7.5), (15.5, 26.5), (2, 23)], WHITE, BLACK)
    p.opoly([(30, 4), (16.5, 7.5), (16.5, 26.5), (30, 23)], WHITE, BLACK)
    p.rect(15.5, 7.5, 16.5, 29, GREY)
    # teal lines of writing that follow the slant of each page
    for k in range(6):
        y = 9 + 2.6 * k
        p.line([(4.5, y - 2.2), (13.5, y)], TEAL, w=max(1.0, t))
        if k != 5:
            p.line([(18.5, y), (27.5, y - 2.2)], TEAL, w=max(1.0, t))
        else:
            p.line([(18.5, y), (23.5, y - 1.2)], TEAL, w=max(1.0, t))


def draw_closed_book(p, ot=None):
    ot = p.t if ot is None else ot
    edge = (96, 96, 96, 255)
    light = (236, 236, 236, 255)
    # back board, and the pages seen along the bottom edge
    p.opoly([(7, 27), (29, 27), (29, 31), (7, 31)], GREY, edge, t=ot)
    p.opoly([(9, 25), (28, 25), (28, 29.5), (9, 29.5)], WHITE, edge, t=ot)
    for k in range(1, 3):
        y = 25.6 + 1.2 * k
        p.line([(10, y), (27, y)], SILVER, w=max(ot, 0.5))
    # spine and cover
    p.opoly([(4, 3), (9, 1), (9, 30), (4, 31)], GREY, edge, t=ot)
    p.opoly([(9, 1), (27, 1), (27, 27), (9, 27)], light, edge, t=ot)
    # a shine band and a title plate on the cover
    p.poly([(11, 3), (13, 3), (13, 25), (11, 25)], WHITE)
    p.opoly([(15, 6), (25, 6), (25, 12), (15, 12)], SILVER, edge, t=ot)
    p.line([(17, 8.5), (23, 8.5)], GREY, w=max(ot, 0.8))
    p.line([(17, 10.0), (21, 10.0)], GREY, w=max(ot, 0.8))
    # red ribbon bookmark hanging out at the bottom
    ribbon = (208, 0, 0, 255)
    p.opoly([(19, 24), (23, 24), (23, 32), (21, 30.2), (19, 32)], ribbon, MAROON, t=ot)


def draw_calc_icon(p):
    body = TEAL
    p.opoly([(5, 1), (27, 1), (27, 31), (5, 31)], body)
    p.line([(6, 2.5), (26, 2.5)], AQUA, w=p.t)
    p.box(8, 4, 24, 10, (200, 232, 200, 255), NAVY)
    p.rect(16, 6, 23, 8, (0, 96, 0, 255))
    for r in range(4):
        for c in range(4):
            x, y = 7 + c * 5, 13 + r * 4
            p.rect(x, y, x + 4, y + 3, SILVER if c < 3 else GREY)
            p.rect(x, y + 3, x + 4, y + 3 + p.t, BLACK)
            p.rect(x + 4, y, x + 4 + p.t, y + 3 + p.t, BLACK)


# ---------------------------------------------------------------------------

def render(fn, w, h, s):
    p = Pic(w, h, s)
    fn(p)
    return p.img


def save(img, rel):
    path = os.path.join(RES, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, "PNG", optimize=False)
    return path


def make_pngs():
    for i, fn in enumerate(IMAGELIST):
        save(render(fn, 16, 16, 1), "pictures/imagelist/%02d.png" % i)
        save(render(fn, 16, 16, 2), "pictures/imagelist/%02d@2x.png" % i)

    own = [
        ("novo1", draw_sheet, 16, 16),
        ("abrir1", draw_open_folder, 16, 16),
        ("salvar1", draw_floppy, 16, 16),
        ("imprimir1", draw_printer, 16, 16),
        ("font1", draw_font_a, 14, 14),
        ("autor1", draw_devil, 23, 25),
        ("speedbutton1", draw_monitor, 16, 16),
        ("speedbutton2", draw_stopwatch, 16, 16),
        ("speedbutton3", draw_calculator, 15, 15),
        ("form1", draw_open_book, 32, 32),
        ("application", draw_closed_book, 32, 32),
        ("form3", draw_calc_icon, 32, 32),
    ]
    for name, fn, w, h in own:
        save(render(fn, w, h, 1), "pictures/%s.png" % name)
        save(render(fn, w, h, 2), "pictures/%s@2x.png" % name)

    # Desktop icon theme: the same closed book. Small sizes are drawn
    # directly, with hard one-pixel edges; large ones are drawn big and
    # reduced, which gives them smooth edges.
    big = Pic(32, 32, 16)
    draw_closed_book(big, ot=0.5)
    big = big.img  # 512 x 512
    for n in (16, 22, 24, 32, 48, 64, 128, 256):
        if n <= 32:
            img = render(draw_closed_book, 32, 32, n / 32)
        else:
            img = big.resize((n, n), Image.LANCZOS)
        save(img, "icons/hicolor/%dx%d/apps/velmorath.png" % (n, n))
    write_svg(os.path.join(RES, "icons/hicolor/scalable/apps/velmorath.svg"))


def write_svg(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    svg = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <g stroke="#606060" stroke-width="0.5" stroke-linejoin="round">
    <path d="M7 27H29V31H7Z" fill="#808080"/>
    <path d="M9 25H28V29.5H9Z" fill="#ffffff"/>
    <path d="M10 26.8H27M10 28H27" stroke="#c0c0c0"/>
    <path d="M4 3L9 1V30L4 31Z" fill="#808080"/>
    <path d="M9 1H27V27H9Z" fill="#ececec"/>
    <path d="M11 3H13V25H11Z" fill="#ffffff" stroke="none"/>
    <path d="M15 6H25V12H15Z" fill="#c0c0c0"/>
    <path d="M17 8.5H23M17 10H21" stroke="#808080" stroke-width="0.8"/>
    <path d="M19 24H23V32L21 30.2L19 32Z" fill="#d00000" stroke="#800000"/>
  </g>
</svg>
"""
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(svg)


# ---------------------------------------------------------------------------
# GIF writing: done by hand so the colour tables, delays and loop block are
# exactly what the windows were designed around.
# ---------------------------------------------------------------------------

def _lzw(indices, min_size):
    clear, eoi = 1 << min_size, (1 << min_size) + 1
    out = bytearray()
    acc = nbits = 0

    def emit(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def reset():
        return {}, eoi + 1, min_size + 1

    table, nxt, size = reset()
    emit(clear, size)
    prefix = indices[0]
    for k in indices[1:]:
        key = (prefix, k)
        code = table.get(key)
        if code is not None:
            prefix = code
            continue
        emit(prefix, size)
        table[key] = nxt
        nxt += 1
        if nxt - 1 == (1 << size) and size < 12:
            size += 1
        if nxt == 4096:
            emit(clear, size)
            table, nxt, size = reset()
        prefix = k
    emit(prefix, size)
    emit(eoi, size)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def _table(palette):
    n = len(palette)
    assert n >= 2 and n & (n - 1) == 0 and n <= 256, n
    return n.bit_length() - 2, b"".join(bytes(c[:3]) for c in palette)


def write_gif(path, w, h, frames, global_palette=None, loop=False):
    """frames: dicts with 'pixels' (palette indices), optional 'palette'
    (a local table), 'delay' in ms (None: no timing block) and 'disposal'."""
    data = bytearray(b"GIF89a")
    packed = 0x70  # 8 bits per primary
    gct = b""
    if global_palette is not None:
        bits, gct = _table(global_palette)
        packed |= 0x80 | bits
    data += bytes([w & 0xFF, w >> 8, h & 0xFF, h >> 8, packed, 0, 0]) + gct
    if loop:
        data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # repeat for ever
    for fr in frames:
        if fr.get("delay") is not None:
            cs = fr["delay"] // 10
            data += bytes([0x21, 0xF9, 4, fr.get("disposal", 1) << 2, cs & 0xFF, cs >> 8, 0, 0])
        pal = fr.get("palette")
        packed = 0
        lct = b""
        if pal is not None:
            bits, lct = _table(pal)
            packed = 0x80 | bits
            ncol = len(pal)
        else:
            ncol = len(global_palette)
        data += b"\x2C" + bytes([0, 0, 0, 0, w & 0xFF, w >> 8, h & 0xFF, h >> 8, packed]) + lct
        min_size = max(2, (ncol - 1).bit_length())
        assert max(fr["pixels"]) < ncol
        body = _lzw(list(fr["pixels"]), min_size)
        data.append(min_size)
        for i in range(0, len(body), 255):
            chunk = body[i:i + 255]
            data.append(len(chunk))
            data += chunk
        data.append(0)
    data.append(0x3B)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(bytes(data))


def _indexed(img, palette, size):
    """RGB image -> index list against `palette`, padded to `size` entries."""
    pal = list(palette)
    lookup = {c: i for i, c in enumerate(pal)}
    idx = []
    for c in img.getdata():
        c = c[:3]
        if c not in lookup:
            lookup[c] = len(pal)
            pal.append(c)
        idx.append(lookup[c])
    assert len(pal) <= size, "too many colours: %d > %d" % (len(pal), size)
    pal += [(0, 0, 0)] * (size - len(pal))
    return idx, pal


# ---------------------------------------------------------------------------
# Pseudo-random numbers that do not depend on the Python version
# ---------------------------------------------------------------------------

def _hash(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def _noise(x, y, seed):
    xi, yi = math.floor(x), math.floor(y)
    fx, fy = x - xi, y - yi
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a, b = _hash(xi, yi, seed), _hash(xi + 1, yi, seed)
    c, d = _hash(xi, yi + 1, seed), _hash(xi + 1, yi + 1, seed)
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy


def _fbm(x, y, seed):
    v, amp, tot = 0.0, 1.0, 0.0
    for o in range(4):
        v += _noise(x, y, seed + o * 17) * amp
        tot += amp
        x, y, amp = x * 2.03, y * 2.03, amp * 0.5
    return v / tot


BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


# ---------------------------------------------------------------------------
# About window background: a skull fading in and out of smoke
# ---------------------------------------------------------------------------

ABOUT_W, ABOUT_H = 160, 100
# The control stretches the picture to 329 x 274, so the skull is drawn in
# that shape and squeezed, to look right once it is shown.
SHOW_W, SHOW_H = 329, 274
ABOUT_PALETTE = [(17 * k, 17 * k, 17 * k) for k in range(12)] + [(0, 0, 40)] + [(0, 0, 0)] * 3
NEAR_BLACK_BLUE = 12


def _skull_layer():
    k = 2  # drawn at twice the shown size, then reduced
    img = Image.new("L", (SHOW_W * k, SHOW_H * k), 0)
    d = ImageDraw.Draw(img)

    def E(cx, cy, rx, ry, v):
        d.ellipse([(cx - rx) * k, (cy - ry) * k, (cx + rx) * k, (cy + ry) * k], fill=v)

    def P(pts, v):
        d.polygon([(x * k, y * k) for x, y in pts], fill=v)

    cx = 172
    # lower jaw, dropped wide open below the face
    P([(128, 104), (140, 104), (148, 158), (cx, 166), (196, 158), (204, 104), (216, 104),
       (212, 162), (196, 180), (cx, 186), (148, 180), (132, 162)], 150)
    P([(148, 158), (cx, 166), (196, 158), (194, 170), (cx, 176), (150, 170)], 125)
    # cranium and face
    E(cx, 62, 64, 56, 205)
    P([(110, 72), (234, 72), (224, 106), (206, 122), (138, 122), (120, 106)], 195)
    # temples and cheek hollows
    E(112, 92, 10, 16, 120)
    E(232, 92, 10, 16, 120)
    # the gaping mouth: upper teeth, a dark gap, lower teeth
    P([(142, 120), (202, 120), (196, 162), (148, 162)], 0)
    for i in range(8):
        x0 = 145 + i * 7
        P([(x0, 118), (x0 + 5.5, 118), (x0 + 5, 131 - abs(i - 3.5)), (x0 + 0.5, 131 - abs(i - 3.5))], 215)
    for i in range(7):
        x0 = 149 + i * 7
        P([(x0, 166), (x0 + 5.5, 166), (x0 + 5, 156 + abs(i - 3)), (x0 + 0.5, 156 + abs(i - 3))], 185)
    # eye sockets and nose
    E(146, 82, 18, 16, 8)
    E(198, 82, 18, 16, 8)
    P([(cx, 94), (cx + 9, 112), (cx, 110), (cx - 9, 112)], 6)
    img = img.filter(ImageFilter.GaussianBlur(2.0 * k))
    img = img.resize((ABOUT_W, ABOUT_H), Image.BOX)
    # light from the upper left: the bone dims towards the far edges
    px = img.load()
    for y in range(ABOUT_H):
        for x in range(ABOUT_W):
            sx, sy = x * SHOW_W / ABOUT_W, y * SHOW_H / ABOUT_H
            r = math.hypot((sx - 150) / 90.0, (sy - 60) / 110.0)
            px[x, y] = int(px[x, y] * max(0.35, 1.05 - 0.55 * r))
    return img


def _smoke(x, y, frame):
    sx, sy = x * SHOW_W / ABOUT_W, y * SHOW_H / ABOUT_H
    # thickest in a ring round the skull and along the bottom
    r = math.hypot((sx - 172) / 95.0, (sy - 95) / 95.0)
    ring = math.exp(-((r - 0.95) ** 2) / 0.08)
    low = max(0.0, (sy - 150) / 120.0)
    env = min(1.0, ring + low)
    drift = frame * 0.35
    n = _fbm(sx / 38.0 + drift * 0.4, sy / 30.0 - drift, 7)
    return max(0.0, (n - 0.42) * 2.2) * env


def about_frames():
    skull = _skull_layer().load()
    fade = [k / 6.0 for k in range(1, 7)] + [k / 6.0 for k in range(5, 0, -1)] + [0.0]
    frames = []
    for f, level in enumerate(fade):
        pix = []
        for y in range(ABOUT_H):
            for x in range(ABOUT_W):
                sm = _smoke(x, y, f)
                bone = skull[x, y] / 255.0
                # smoke drifts in front of the lower part of the skull
                v = bone * (1.0 - 0.55 * sm) * 187.0 * level + sm * 80.0 * max(level, 0.15)
                q = v / 17.0 + (BAYER4[y % 4][x % 4] + 0.5) / 16.0 - 0.5
                i = max(0, min(11, int(q + 0.5)))
                if i == 0 and sm > 0.12:
                    i = NEAR_BLACK_BLUE
                pix.append(i)
        frames.append({"pixels": pix, "delay": 100 if f < 11 else 1000, "disposal": 1})
    return frames


# ---------------------------------------------------------------------------
# About window closing picture: the 88 x 31 badge
# ---------------------------------------------------------------------------

FONT5X7 = {
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "x": [".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"],
    "b": ["#....", "#....", "####.", "#...#", "#...#", "#...#", "####."],
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    "t": [".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    " ": ["...", "...", "...", "...", "...", "...", "..."],
}


def _text_width(text, gap=1):
    return sum(len(FONT5X7[c][0]) + gap for c in text) - gap


def _text(img, x, y, text, colour, gap=1):
    px = img.load()
    for c in text:
        rows = FONT5X7[c]
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == "#":
                    px[x + i, y + j] = colour
        x += len(rows[0]) + gap


def _hue(h):
    r, g, b = (max(0.0, min(1.0, abs((h * 6 + o) % 6 - 3) - 1)) for o in (0, 4, 2))
    return (int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5))


def badge_image():
    w, h = 88, 31
    img = Image.new("RGB", (w, h), (0, 0, 0))
    d = ImageDraw.Draw(img)
    # upper band: dark blue, a touch lighter at the top
    for y in range(1, 15):
        d.line([(1, y), (w - 3, y)], fill=(0, 0, 96 + (14 - y) * 4))
    # lower band: the rainbow
    for x in range(1, w - 2):
        d.line([(x, 15), (x, h - 3)], fill=_hue(0.83 * (x - 1) / (w - 4)))
    d.line([(1, 15), (w - 3, 15)], fill=(0, 0, 48))
    # thin light border, dark shadow right and bottom
    d.rectangle([0, 0, w - 2, h - 2], outline=(224, 224, 224))
    d.line([(w - 1, 1), (w - 1, h - 1)], fill=(48, 48, 48))
    d.line([(1, h - 1), (w - 1, h - 1)], fill=(48, 48, 48))
    top = "800x600 16bit"
    x = (w - 1 - _text_width(top)) // 2
    _text(img, x + 1, 5, top, (0, 0, 40))
    _text(img, x, 4, top, (255, 255, 255))
    word = "RESOLUTION"
    x = (w - 1 - _text_width(word)) // 2
    _text(img, x + 1, 19, word, (255, 255, 255))
    _text(img, x, 18, word, (0, 0, 0))
    return img


# ---------------------------------------------------------------------------
# Password window column: a spark running round a ring
# ---------------------------------------------------------------------------

COL = 38
RING_TILT = math.radians(-18)


def _ring_point(t):
    x, y = 16.0 * math.cos(t), 5.0 * math.sin(t)
    c, s = math.cos(RING_TILT), math.sin(RING_TILT)
    return 19.0 + x * c - y * s, 20.0 + x * s + y * c


def _draw_ring(img, front):
    px = img.load()
    steps = 240
    for k in range(steps):
        t = 2 * math.pi * k / steps
        if (math.sin(t) > 0) != front:
            continue
        x, y = _ring_point(t)
        shade = 0.55 + 0.45 * max(0.0, math.sin(t))  # nearer part is brighter
        col = (0, 0, int(60 + 90 * shade))
        hi = (int(30 * shade), int(30 * shade), int(120 + 100 * shade))
        xi, yi = int(x), int(y)
        for dx, dy, c in ((0, 0, hi), (1, 0, hi), (0, 1, col), (1, 1, col), (0, 2, (0, 0, 56)), (1, 2, (0, 0, 56))):
            if 0 <= xi + dx < COL and 0 <= yi + dy < COL:
                px[xi + dx, yi + dy] = c


def _draw_column(img):
    px = img.load()
    x0, x1 = 13, 25
    for x in range(x0, x1):
        u = (x - x0 + 0.5) / (x1 - x0)
        light = max(0.0, math.cos((u - 0.35) * math.pi * 1.05))
        gold = (int(110 + 145 * light), int(70 + 140 * light), int(light * 70))
        if x in (16, 19, 22):  # flutes
            gold = (int(gold[0] * 0.7), int(gold[1] * 0.7), int(gold[2] * 0.7))
        for y in range(9, 31):
            px[x, y] = gold
    d = ImageDraw.Draw(img)
    # capital and base in dark red, each a wide slab on a narrower step
    for (a, b), (c, e) in (((10, 4), (28, 7)), ((11, 7), (27, 9)), ((11, 31), (27, 33)), ((9, 33), (29, 36))):
        d.rectangle([a, b, c - 1, e - 1], fill=(128, 0, 0))
        d.line([(a, b), (c - 1, b)], fill=(176, 24, 24))
        d.line([(c - 1, b), (c - 1, e - 1)], fill=(80, 0, 0))


def column_frames():
    n = 14
    frames = []
    for f in range(n):
        img = Image.new("RGB", (COL, COL), (0, 0, 0))
        _draw_ring(img, front=False)
        _draw_column(img)
        _draw_ring(img, front=True)
        px = img.load()
        t0 = 2 * math.pi * f / n
        # a short tail, then the spark itself
        for k, col in ((3, (176, 112, 0)), (2, (232, 168, 0)), (1, (255, 224, 0)), (0, (255, 255, 0))):
            t = t0 - k * 0.13
            if math.sin(t) < 0:
                x, y = _ring_point(t)
                if 13 <= x < 25 and 9 <= y < 31:
                    continue  # hidden behind the column
            x, y = _ring_point(t)
            xi, yi = int(x), int(y)
            if k:
                dots = ((0, 0), (1, 0), (0, 1), (1, 1))
            else:
                dots = ((0, -1), (1, -1), (-1, 0), (0, 0), (1, 0), (2, 0), (-1, 1), (0, 1), (1, 1), (2, 1), (0, 2), (1, 2))
            for dx, dy in dots:
                if 0 <= xi + dx < COL and 0 <= yi + dy < COL:
                    px[xi + dx, yi + dy] = col
            if k == 0:
                for dx, dy in ((0, 0), (1, 0), (0, 1), (1, 1)):
                    if 0 <= xi + dx < COL and 0 <= yi + dy < COL:
                        px[xi + dx, yi + dy] = (255, 255, 200)
        idx, pal = _indexed(img, [(0, 0, 0)], 64)
        frames.append({"pixels": idx, "palette": pal, "delay": 70, "disposal": 1})
    return frames


def make_gifs():
    base = os.path.join(RES, "animations")
    write_gif(os.path.join(base, "RxGIFAnimator2.gif"), ABOUT_W, ABOUT_H, about_frames(),
              global_palette=ABOUT_PALETTE, loop=True)
    idx, pal = _indexed(badge_image(), [], 256)
    write_gif(os.path.join(base, "RxGIFAnimator1.gif"), 88, 31, [{"pixels": idx, "delay": None}],
              global_palette=pal, loop=False)
    write_gif(os.path.join(base, "coluna.gif"), COL, COL, column_frames(), global_palette=None, loop=True)


if __name__ == "__main__":
    make_pngs()
    make_gifs()
    import check_gifs  # noqa: E402

    sys.exit(check_gifs.main(RES))
