#!/usr/bin/env python3
"""Makes the twice-as-large form of every picture the program draws.

Each XPM under resources/toolbar, cursors, glyphs, dialogs and pictures gets a
sibling "NAME@2x.xpm" of exactly twice its width and height, used on screens
that scale by 2. The 1x files stay as they are and remain what a screen at
scale 1 shows.

The 2x form is the Scale2x enlargement of the 1x picture: every pixel becomes
a 2x2 block, and where a block sits on a diagonal edge (two neighbours of the
same colour meeting at its corner) that corner takes the neighbours' colour.
Straight lines come out two device pixels wide, staircases on slanted and
round edges are halved, no colour is invented, so edges stay hard and the
ground a button or dialog leaves out stays exactly that colour. Then a few
hand-made corrections (FIXES) put back the pixels where the rule reads a
shape wrongly. A cursor's hot spot is doubled with it.

Run from anywhere, after tools/make_pictures.py or tools/make_glyphs.py:
    python3 tools/make_2x_pictures.py
"""

import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
RES = os.path.join(ROOT, "resources")
FOLDERS = ("toolbar", "cursors", "glyphs", "dialogs", "pictures")

# Hand corrections: device pixels of the 2x form (x, y) that keep the colour of
# the 1x pixel they come from, where the rule would round a corner that must
# stay square.
FIXES = {
    # The plus in the box: its four inner corners would fill in to a blot.
    "cursors/NODECHILD.xpm": [(7, 7), (10, 7), (7, 10), (10, 10)],
    # The floppy's shutter window and the printer's lamp are rectangles, not ovals.
    "toolbar/save.xpm": [(10, 20), (13, 20), (10, 25), (13, 25)],
    "pictures/printer.xpm": [(48, 34), (55, 34), (48, 37), (55, 37)],
}


def read_xpm(path):
    with open(path, encoding="ascii") as f:
        text = f.read()
    strings = re.findall(r'"((?:[^"\\]|\\.)*)"', text)
    fields = strings[0].split()
    w, h, ncolours, cpp = (int(v) for v in fields[:4])
    hotspot = (int(fields[4]), int(fields[5])) if len(fields) >= 6 else None
    colours = strings[1:1 + ncolours]
    rows = strings[1 + ncolours:1 + ncolours + h]
    pixels = [[row[x * cpp:(x + 1) * cpp] for x in range(w)] for row in rows]
    if any(len(r) != w for r in pixels):
        raise ValueError("%s: row of the wrong width" % path)
    decl = re.search(r"static[^\[]*\[\]", text).group(0)
    return {"w": w, "h": h, "cpp": cpp, "hotspot": hotspot, "colours": colours, "px": pixels, "decl": decl}


def write_xpm(pic, path):
    name = os.path.splitext(os.path.basename(path))[0]
    ident = re.sub(r"\W", "_", name)
    decl = re.sub(r"\*\s*(const\s+)?\w+\s*\[\]$", lambda m: "*" + (m.group(1) or "") + ident + "[]", pic["decl"])
    header = "%d %d %d %d" % (pic["w"], pic["h"], len(pic["colours"]), pic["cpp"])
    if pic["hotspot"] is not None:
        header += " %d %d" % pic["hotspot"]
    lines = ["/* XPM */", decl + " = {", '"%s",' % header]
    lines += ['"%s",' % c for c in pic["colours"]]
    lines.append(",\n".join('"%s"' % "".join(row) for row in pic["px"]))
    lines.append("};")
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def scale2x(px, w, h):
    """The Scale2x (EPX) rule; pixels beyond the edge repeat the edge."""
    def at(x, y):
        return px[min(max(y, 0), h - 1)][min(max(x, 0), w - 1)]

    out = [[None] * (2 * w) for _ in range(2 * h)]
    for y in range(h):
        for x in range(w):
            p = at(x, y)
            a, b, c, d = at(x, y - 1), at(x + 1, y), at(x - 1, y), at(x, y + 1)
            e0 = e1 = e2 = e3 = p
            if a != d and c != b:
                if c == a:
                    e0 = a
                if a == b:
                    e1 = b
                if c == d:
                    e2 = c
                if d == b:
                    e3 = b
            out[2 * y][2 * x], out[2 * y][2 * x + 1] = e0, e1
            out[2 * y + 1][2 * x], out[2 * y + 1][2 * x + 1] = e2, e3
    return out


def enlarge(pic, cells=1):
    """The 2x form; a strip of cells side by side is enlarged cell by cell, so
    no cell's edge is read from its neighbour."""
    w, h = pic["w"], pic["h"]
    cw = w // cells
    out = [[] for _ in range(2 * h)]
    for c in range(cells):
        part = [row[c * cw:(c + 1) * cw] for row in pic["px"]]
        for y, row in enumerate(scale2x(part, cw, h)):
            out[y] += row
    big = dict(pic, w=2 * w, h=2 * h, px=out)
    if pic["hotspot"] is not None:
        big["hotspot"] = (2 * pic["hotspot"][0], 2 * pic["hotspot"][1])
    return big


def main():
    written = 0
    for folder in FOLDERS:
        d = os.path.join(RES, folder)
        for name in sorted(os.listdir(d)):
            if not name.endswith(".xpm") or "@" in name:
                continue
            pic = read_xpm(os.path.join(d, name))
            # A button glyph is a strip of square state images.
            cells = pic["w"] // pic["h"] if folder == "glyphs" and pic["w"] % pic["h"] == 0 else 1
            big = enlarge(pic, cells)
            for x, y in FIXES.get(folder + "/" + name, ()):
                big["px"][y][x] = pic["px"][y // 2][x // 2]
            out = os.path.join(d, name[:-4] + "@2x.xpm")
            write_xpm(big, out)
            written += 1
    print("%d pictures written" % written)
    return 0


if __name__ == "__main__":
    sys.exit(main())
