#!/usr/bin/env python3
"""Draws the stock button glyphs and the question box picture as XPM files.

Run from the source tree's root: python3 tools/make_glyphs.py

Button glyphs: two 18x18 images side by side (the normal picture and its
disabled outline), 16 colours, on an olive ground that the button leaves out.
The question box picture: a yellow three-dimensional question mark on white,
32x32; the dialog leaves the white out.
"""
import math
import os

# The 16-colour palette the glyphs are drawn in.
PALETTE = {
    'k': (0, 0, 0), 'r': (128, 0, 0), 'g': (0, 128, 0), 'o': (128, 128, 0),
    'n': (0, 0, 128), 'p': (128, 0, 128), 't': (0, 128, 128), 'd': (128, 128, 128),
    's': (192, 192, 192), 'R': (255, 0, 0), 'G': (0, 255, 0), 'Y': (255, 255, 0),
    'B': (0, 0, 255), 'M': (255, 0, 255), 'C': (0, 255, 255), 'w': (255, 255, 255),
}
GROUND = 'o'


def seg_dist(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / l2))
    qx, qy = x0 + t * dx, y0 + t * dy
    return math.hypot(px - qx, py - qy)


def in_triangle(px, py, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    p = (px, py)
    d1, d2, d3 = side(p, a, b), side(p, b, c), side(p, c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def in_arc(px, py, cx, cy, r0, r1, a0, a1):
    """Ring between radii r0 and r1, angles a0..a1 in degrees (screen: y down,
    0 = right, counter-clockwise as seen on screen)."""
    r = math.hypot(px - cx, py - cy)
    if r < r0 or r > r1:
        return False
    a = math.degrees(math.atan2(-(py - cy), px - cx)) % 360
    a0 %= 360
    a1 %= 360
    return a0 <= a <= a1 if a0 <= a1 else (a >= a0 or a <= a1)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[GROUND] * w for _ in range(h)]

    def fill(self, colour, test):
        """Fills where test holds at the pixel centre (crisp at this size);
        answers the pixels filled."""
        done = set()
        for y in range(self.h):
            for x in range(self.w):
                if test(x + 0.5, y + 0.5):
                    self.px[y][x] = colour
                    done.add((x, y))
        return done

    def mask(self):
        return {(x, y) for y in range(self.h) for x in range(self.w) if self.px[y][x] != GROUND}

    def outline(self, colour='k', only=None):
        """Puts a one-pixel outline of `colour` around the drawn shape."""
        m = self.mask() if only is None else only
        add = []
        for y in range(self.h):
            for x in range(self.w):
                if self.px[y][x] != GROUND:
                    continue
                if any((x + dx, y + dy) in m for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                    add.append((x, y))
        for x, y in add:
            self.px[y][x] = colour

    def shade(self, colour, light, dark):
        """Lights the upper-left and darkens the lower-right edges of the
        pixels drawn in `colour`."""
        m = {(x, y) for y in range(self.h) for x in range(self.w) if self.px[y][x] == colour}
        for x, y in m:
            if (x - 1, y - 1) not in m and ((x - 1, y) not in m or (x, y - 1) not in m):
                self.px[y][x] = light
            elif (x + 1, y + 1) not in m and ((x + 1, y) not in m or (x, y + 1) not in m):
                self.px[y][x] = dark


def edge_of(m):
    return {(x, y) for (x, y) in m
            if any((x + dx, y + dy) not in m for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))}


def disabled_of(c, parts):
    """The disabled image: the outlines of the picture and of its inner parts
    in grey, with a white copy one pixel right and down, on the same ground."""
    edge = edge_of(c.mask())
    for m in parts or []:
        edge |= edge_of(m)
    d = Canvas(c.w, c.h)
    for x, y in edge:
        if x + 1 < c.w and y + 1 < c.h and (x + 1, y + 1) not in edge:
            d.px[y + 1][x + 1] = 'w'
    for x, y in edge:
        d.px[y][x] = 'd'
    return d


def check(c, x0, y0, x1, y1, x2, y2, width):
    c.fill('g', lambda x, y: seg_dist(x, y, x0, y0, x1, y1) <= width / 2
           or seg_dist(x, y, x1, y1, x2, y2) <= width / 2)
    c.shade('g', 'G', 'g')
    c.outline('k')


def draw_ok(c):
    check(c, 3.5, 9.5, 7.0, 13.0, 14.5, 4.0, 3.2)


def draw_cancel(c):
    c.fill('R', lambda x, y: seg_dist(x, y, 4.5, 4.5, 13.5, 13.5) <= 1.7
           or seg_dist(x, y, 13.5, 4.5, 4.5, 13.5) <= 1.7)
    c.shade('R', 'R', 'r')
    c.outline('r')


def draw_help(c):
    hook = lambda x, y: in_arc(x, y, 9.0, 6.5, 2.0, 4.6, 300, 170)
    stem = lambda x, y: seg_dist(x, y, 10.6, 9.8, 9.0, 11.4) <= 1.4 or (8.0 <= x <= 10.2 and 11.0 <= y <= 12.6)
    dot = lambda x, y: math.hypot(x - 9.1, y - 15.0) <= 1.6
    c.fill('C', lambda x, y: hook(x, y) or stem(x, y) or dot(x, y))
    c.shade('C', 'w', 't')
    c.outline('k')


def draw_no(c):
    c.fill('R', lambda x, y: math.hypot(x - 9.0, y - 9.0) <= 7.2)
    c.shade('R', 'R', 'r')
    bar = c.fill('w', lambda x, y: 4.0 <= x <= 14.0 and 7.6 <= y <= 10.4)
    c.outline('k')
    return [bar]


def draw_close(c):
    # The doorway, dark inside, and the door swung open towards the viewer.
    c.fill('d', lambda x, y: 5.0 <= x <= 16.0 and 1.0 <= y <= 17.0)
    way = c.fill('k', lambda x, y: 7.0 <= x <= 14.0 and 3.0 <= y <= 17.0)
    door = (lambda x, y: 2.0 <= x <= 7.0
            and 3.0 - (7.0 - x) * 0.45 <= y <= 17.0 + (7.0 - x) * 0.25)
    panel = c.fill('Y', door)
    c.shade('Y', 'w', 'r')
    c.fill('k', lambda x, y: math.hypot(x - 3.6, y - 10.0) <= 0.7)
    c.outline('k')
    return [way - panel, panel]


def draw_retry(c):
    upper = lambda x, y: in_arc(x, y, 9.0, 9.0, 4.0, 6.4, 30, 170)
    lower = lambda x, y: in_arc(x, y, 9.0, 9.0, 4.0, 6.4, 210, 350)
    head1 = lambda x, y: in_triangle(x, y, (0.8, 9.5), (8.0, 9.5), (4.4, 13.6))
    head2 = lambda x, y: in_triangle(x, y, (10.0, 8.5), (17.2, 8.5), (13.6, 4.4))
    c.fill('g', lambda x, y: upper(x, y) or lower(x, y) or head1(x, y) or head2(x, y))
    c.shade('g', 'G', 'g')
    c.outline('k')


def draw_ignore(c):
    w = 1.1
    body = [((10.2, 5.6), (8.8, 10.6)),
            ((9.9, 6.6), (6.4, 8.2)), ((6.4, 8.2), (5.0, 10.6)),
            ((9.9, 6.6), (12.4, 9.6)),
            ((8.8, 10.6), (6.4, 13.2)), ((6.4, 13.2), (4.2, 16.0)),
            ((8.8, 10.6), (11.6, 13.2)), ((11.6, 13.2), (12.4, 16.2)), ((12.4, 16.2), (14.2, 16.2))]
    c.fill('g', lambda x, y: math.hypot(x - 11.0, y - 3.0) <= 1.8
           or any(seg_dist(x, y, *a, *b) <= w for a, b in body))
    c.shade('g', 'G', 'g')
    c.outline('k')


def draw_all(c):
    check(c, 1.6, 5.6, 4.2, 8.2, 9.8, 1.6, 2.4)
    m1 = c.mask()
    c2 = Canvas(c.w, c.h)
    check(c2, 7.6, 13.2, 10.2, 15.8, 15.8, 9.2, 2.4)
    for (x, y) in c2.mask():
        if (x, y) not in m1 or c.px[y][x] == 'k':
            c.px[y][x] = c2.px[y][x]


GLYPHS = [
    ('NBOK', draw_ok, 18), ('NBCANCEL', draw_cancel, 18), ('NBHELP', draw_help, 18),
    ('NBYES', draw_ok, 18), ('NBNO', draw_no, 18), ('NBCLOSE', draw_close, 18),
    ('NBABORT', draw_cancel, 18), ('NBRETRY', draw_retry, 18), ('NBIGNORE', draw_ignore, 18),
    ('NBALL', draw_all, 19),
]


def hexcolour(rgb):
    return '#%02X%02X%02X' % rgb


def write_xpm(path, name, rows, colours, cpp=1):
    """rows: strings of colour keys, cpp characters each; colours: key -> (r, g, b)."""
    used = sorted({row[i:i + cpp] for row in rows for i in range(0, len(row), cpp)})
    lines = ['/* XPM */', 'static const char *%s[] = {' % name,
             '"%d %d %d %d",' % (len(rows[0]) // cpp, len(rows), len(used), cpp)]
    for k in used:
        lines.append('"%s c %s",' % (k, hexcolour(colours[k])))
    for i, row in enumerate(rows):
        lines.append('"%s"%s' % (row, ',' if i + 1 < len(rows) else ''))
    lines.append('};')
    with open(path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


def make_glyphs(folder):
    for name, draw, h in GLYPHS:
        c = Canvas(18, h)
        d = disabled_of(c, draw(c))
        rows = [''.join(c.px[y]) + ''.join(d.px[y]) for y in range(h)]
        write_xpm(os.path.join(folder, name + '.xpm'), name, rows, PALETTE)


def make_question(path):
    """32x32: a yellow question mark standing out towards the viewer, its
    sides in dark gold, on white."""
    size, ss = 32, 4

    def shape(x, y):
        hook = in_arc(x, y, 15.5, 10.5, 4.2, 8.6, 305, 165)
        stem = seg_dist(x, y, 18.6, 16.6, 15.6, 19.2) <= 2.6 or (13.0 <= x <= 18.2 and 18.6 <= y <= 22.0)
        dot = math.hypot(x - 15.6, y - 26.6) <= 2.9
        return hook or stem or dot

    def coverage(fx, fy, dx=0.0, dy=0.0):
        n = 0
        for j in range(ss):
            for i in range(ss):
                if shape(fx + (i + 0.5) / ss - dx, fy + (j + 0.5) / ss - dy):
                    n += 1
        return n / (ss * ss)

    pix = [[None] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            face = coverage(x, y)
            side = max(coverage(x, y, d * 0.5, d * 0.5) for d in range(1, 6))
            if face >= 0.5:
                # Light falls from the upper left onto the face.
                t = max(0.0, min(1.0, (x + y) / 48.0))
                pix[y][x] = (255, int(255 - 60 * t), int(150 - 150 * min(1.0, t * 1.6)))
            elif side >= 0.5:
                pix[y][x] = (168, 112, 0)
    # A dark rim where face meets ground or side, for a crisp mark on any face colour.
    out = [row[:] for row in pix]
    for y in range(size):
        for x in range(size):
            if pix[y][x] is None:
                if any(0 <= x + dx < size and 0 <= y + dy < size and pix[y + dy][x + dx] is not None
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                    out[y][x] = (96, 64, 0)
    colours = {}
    keys = {}
    alphabet = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'

    def key(rgb):
        if rgb not in keys:
            n = len(keys)
            keys[rgb] = alphabet[n // len(alphabet)] + alphabet[n % len(alphabet)]
            colours[keys[rgb]] = rgb
        return keys[rgb]

    key((255, 255, 255))
    rows = [''.join(key(out[y][x] or (255, 255, 255)) for x in range(size)) for y in range(size)]
    write_xpm(path, 'QUESTION', rows, colours, 2)


if __name__ == '__main__':
    make_glyphs(os.path.join('resources', 'glyphs'))
    make_question(os.path.join('resources', 'dialogs', 'QUESTION.xpm'))
