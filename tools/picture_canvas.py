"""The drawing surface of tools/make_pictures.py: the 16-colour palette, a
canvas of palette letters with the few shapes the pictures are made of, and
writing a canvas as XPM or PNG."""

import os
import struct
import zlib

# The classic 16-colour palette, one letter each; "." is transparent.
PALETTE = {
    "k": "#000000",  # black
    "r": "#800000",  # maroon
    "g": "#008000",  # green
    "o": "#808000",  # olive
    "n": "#000080",  # navy
    "p": "#800080",  # purple
    "t": "#008080",  # teal
    "s": "#C0C0C0",  # silver
    "d": "#808080",  # grey
    "R": "#FF0000",  # red
    "G": "#00FF00",  # lime
    "Y": "#FFFF00",  # yellow
    "B": "#0000FF",  # blue
    "M": "#FF00FF",  # fuchsia
    "C": "#00FFFF",  # aqua
    "w": "#FFFFFF",  # white
}
CLEAR = "."


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[CLEAR] * w for _ in range(h)]

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y][x]
        return CLEAR

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        """Fills the rectangle with corners (x0, y0) and (x1, y1), both included."""
        for y in range(min(y0, y1), max(y0, y1) + 1):
            for x in range(min(x0, x1), max(x0, x1) + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c, t=1):
        """A rectangle's border, t pixels thick, inside its bounds."""
        for i in range(t):
            self.fill(x0 + i, y0 + i, x1 - i, y0 + i, c)
            self.fill(x0 + i, y1 - i, x1 - i, y1 - i, c)
            self.fill(x0 + i, y0 + i, x0 + i, y1 - i, c)
            self.fill(x1 - i, y0 + i, x1 - i, y1 - i, c)

    def box(self, x0, y0, x1, y1, edge, inside, t=1):
        self.fill(x0, y0, x1, y1, inside)
        self.frame(x0, y0, x1, y1, edge, t)

    def line(self, x0, y0, x1, y1, c, t=1):
        """A straight line; with t > 1 every point becomes a t x t square."""
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.fill(x0, y0, x0 + t - 1, y0 + t - 1, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def dotted(self, x0, y0, x1, y1, c, step=2):
        """A horizontal or vertical line of dots, one pixel lit of every step."""
        if y0 == y1:
            for x in range(min(x0, x1), max(x0, x1) + 1, step):
                self.put(x, y0, c)
        else:
            for y in range(min(y0, y1), max(y0, y1) + 1, step):
                self.put(x0, y, c)

    def disc(self, cx, cy, r, c):
        """A filled circle around the pixel-centre point (cx, cy)."""
        for y in range(self.h):
            for x in range(self.w):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def polygon(self, pts, c):
        """Fills a polygon: every pixel whose centre lies inside it."""
        n = len(pts)
        for y in range(self.h):
            yc = y + 0.5
            xs = []
            for i in range(n):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
                if (ay <= yc < by) or (by <= yc < ay):
                    xs.append(ax + (yc - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(self.w):
                    if a <= x + 0.5 < b:
                        self.put(x, y, c)

    def stamp(self, art, x=0, y=0):
        """Copies pixel art (a list of rows of palette letters); "." leaves the canvas."""
        for j, row in enumerate(art):
            for i, c in enumerate(row):
                if c != CLEAR:
                    self.put(x + i, y + j, c)

    def outline(self, ink="k", halo="w", diagonal=True):
        """Rings every ink pixel with halo wherever the canvas is still clear."""
        near = [(-1, 0), (1, 0), (0, -1), (0, 1)]
        if diagonal:
            near += [(-1, -1), (1, -1), (-1, 1), (1, 1)]
        marks = []
        for y in range(self.h):
            for x in range(self.w):
                if self.px[y][x] == CLEAR and any(self.get(x + dx, y + dy) == ink for dx, dy in near):
                    marks.append((x, y))
        for x, y in marks:
            self.px[y][x] = halo

    def disabled(self):
        """The greyed picture of a disabled button: the dark parts in grey with a
        white copy one pixel down and right, light parts dropped."""
        out = Canvas(self.w, self.h)
        dark = [[self.px[y][x] != CLEAR and luminance(self.px[y][x]) < 110 for x in range(self.w)]
                for y in range(self.h)]
        for y in range(self.h):
            for x in range(self.w):
                if dark[y][x]:
                    out.put(x + 1, y + 1, "w")
        for y in range(self.h):
            for x in range(self.w):
                if dark[y][x]:
                    out.put(x, y, "d")
        return out


def luminance(c):
    v = PALETTE[c]
    r, g, b = int(v[1:3], 16), int(v[3:5], 16), int(v[5:7], 16)
    return 0.299 * r + 0.587 * g + 0.114 * b


def art(rows, w=16, h=16):
    """A canvas from pixel art; checks the size so a slip of the pen shows at once."""
    if len(rows) != h or any(len(r) != w for r in rows):
        raise ValueError("pixel art must be %dx%d: %r" % (w, h, [len(r) for r in rows]))
    for r in rows:
        for c in r:
            if c != CLEAR and c not in PALETTE:
                raise ValueError("unknown colour %r" % c)
    cv = Canvas(w, h)
    cv.stamp(rows)
    return cv


def write_xpm(cv, path, hotspot=None):
    used = sorted({c for row in cv.px for c in row})
    name = os.path.splitext(os.path.basename(path))[0].replace("-", "_") + "_xpm"
    header = "%d %d %d 1" % (cv.w, cv.h, len(used))
    if hotspot is not None:
        header += " %d %d" % hotspot
    lines = ["/* XPM */", "static const char *const %s[] = {" % name, '"%s",' % header]
    for c in used:
        lines.append('"%s c %s",' % (c, "None" if c == CLEAR else PALETTE[c]))
    rows = ['"%s"' % "".join(row) for row in cv.px]
    lines.append(",\n".join(rows))
    lines.append("};")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def write_png(cv, path):
    """An 8-bit RGBA PNG; the same canvas always gives the same bytes."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for row in cv.px:
        raw.append(0)  # no filter
        for c in row:
            raw += b"\0\0\0\0" if c == CLEAR else bytes.fromhex(PALETTE[c][1:]) + b"\xff"
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", cv.w, cv.h, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
           + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


# ---------------------------------------------------------------- toolbar
