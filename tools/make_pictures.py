#!/usr/bin/env python3
"""Draws Quillet's pictures and writes them as XPM files under resources/.

The program icons are also written as PNG: desktops look up an application's
icon in the hicolor theme, where PNG is what every one of them reads (XPM is
kept there for old programs only and newer desktops skip it).

Every picture is drawn here, either as pixel art (small pictures read best
when placed pixel by pixel) or from a few shapes scaled to the size asked for
(the larger program icons). Only the 16 colours of the classic desktop palette
are used, so the pictures keep the look of the old flat toolbars.

Run from anywhere:  python3 tools/make_pictures.py
"""

import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir)
RES = os.path.normpath(os.path.join(ROOT, "resources"))

from picture_canvas import CLEAR, PALETTE, Canvas, art, luminance, write_png, write_xpm  # noqa: E402


def page(cv, x0, y0, x1, y1, ear=3, lines=()):
    """A sheet with its top right corner folded over; lines are y rows of text."""
    cv.fill(x0, y0, x1, y1, "w")
    cv.frame(x0, y0, x1, y1, "k")
    for i in range(ear + 1):
        for x in range(x1 - ear + i, x1 + 1):
            cv.put(x, y0 + i, CLEAR)
    for i in range(ear + 1):
        cv.put(x1 - ear + i, y0 + i, "k")
    for y in range(y0, y0 + ear + 1):
        cv.put(x1 - ear, y, "k")
    for x in range(x1 - ear, x1 + 1):
        cv.put(x, y0 + ear, "k")
    for i in range(1, ear):
        for j in range(i + 1, ear):
            cv.put(x1 - ear + i, y0 + j, "s")
    for y in lines:
        right = x1 - 2 if y > y0 + ear else x1 - ear - 2
        cv.fill(x0 + 2, y, right, y, "d")


def tool_new():
    cv = Canvas(16, 16)
    page(cv, 1, 3, 10, 15, ear=3)
    cv.stamp([
        "..o..",
        "..Y..",
        "oYYYo",
        "..Y..",
        "..o..",
    ], 10, 0)
    cv.put(11, 1, "o")
    cv.put(13, 1, "o")
    cv.put(11, 3, "o")
    cv.put(13, 3, "o")
    return cv


def tool_save():
    return art([
        "................",
        ".kkkkkkkkkkkkkk.",
        ".knwwwwwwwwwwnk.",
        ".knwddddddddwnk.",
        ".knwwwwwwwwwwnk.",
        ".knwddddddddwnk.",
        ".knwwwwwwwwwwnk.",
        ".knnnnnnnnnnnnk.",
        ".knnnnnnnnnnnnk.",
        ".knnssssssssnnk.",
        ".knnsnnsssssnnk.",
        ".knnsnnsssssnnk.",
        ".knnsnnsssssnnk.",
        ".kknssssssssnnk.",
        "..kkkkkkkkkkkkk.",
        "................",
    ])


def red_cross(cv, x0, y0, size, t=2):
    """A bold red X whose ink is size pixels wide, edged in maroon."""
    tmp = Canvas(cv.w, cv.h)
    n = size - t
    tmp.line(x0, y0, x0 + n, y0 + n, "R", t)
    tmp.line(x0 + n, y0, x0, y0 + n, "R", t)
    tmp.outline("R", "r", diagonal=False)
    for y in range(cv.h):
        for x in range(cv.w):
            if tmp.px[y][x] != CLEAR:
                cv.put(x, y, tmp.px[y][x])


def tool_deletefile():
    cv = Canvas(16, 16)
    page(cv, 1, 0, 10, 13, ear=3, lines=(5, 7, 9))
    red_cross(cv, 7, 7, 8)
    return cv


def tool_print():
    return art([
        "................",
        "....kkkkkkkk....",
        "....kwwwwwwk....",
        "....kwddddwk....",
        "....kwwwwwwk....",
        "...kkwddddwkk...",
        "..kssssssssssk..",
        ".kwwwwwwwwwwwwk.",
        ".kssssssssssssk.",
        ".ksssssssssGgsk.",
        ".kssssssssssssk.",
        ".kdkkkkkkkkkkdk.",
        ".kdkwwwwwwwwkdk.",
        ".kkkwddddddwkkk.",
        "...kwwwwwwwwk...",
        "...kkkkkkkkkk...",
    ])


def tool_cut():
    return art([
        "....d.....d.....",
        "....kd...dk.....",
        "....kd...dk.....",
        ".....kd.dk......",
        ".....kd.dk......",
        "......kdk.......",
        "......kdk.......",
        ".......k........",
        "......kdk.......",
        ".....nn.nn......",
        "...nnn...nnn....",
        "..n..n...n..n...",
        ".n...n...n...n..",
        ".n...n...n...n..",
        ".n..n.....n..n..",
        "..nn.......nn...",
    ])


def tool_copy():
    cv = Canvas(16, 16)
    page(cv, 0, 0, 8, 10, ear=2, lines=(4, 6, 8))
    page(cv, 6, 5, 14, 15, ear=2, lines=(9, 11, 13))
    return cv


def tool_paste():
    cv = Canvas(16, 16)
    cv.box(0, 2, 10, 14, "k", "o")
    cv.box(2, 4, 8, 12, "o", "w")
    cv.box(3, 0, 7, 3, "k", "s")
    cv.fill(4, 1, 6, 1, "k")
    page(cv, 6, 6, 15, 15, ear=2, lines=(10, 12))
    return cv


def tool_delete():
    cv = Canvas(16, 16)
    red_cross(cv, 3, 3, 10, t=3)
    return cv


def tool_find():
    cv = Canvas(16, 16)
    cv.disc(6, 6, 5.6, "k")
    cv.disc(6, 6, 4.3, "C")
    cv.put(4, 3, "w")
    cv.put(3, 4, "w")
    cv.put(4, 4, "w")
    cv.put(3, 5, "w")
    cv.line(10, 10, 13, 13, "k", 3)
    cv.line(11, 11, 13, 13, "d", 1)
    return cv


def tool_wordwrap():
    return art([
        "................",
        ".kkkkkkkkkk.....",
        "................",
        ".kkkkkkk.kkk....",
        "................",
        ".kkkkk.kkkkkBB..",
        "..............B.",
        "..............B.",
        ".......B......B.",
        "......BB......B.",
        ".....BBBBBBBBB..",
        "......BB........",
        ".kkkk..B..kkkk..",
        "................",
        ".kkkkkkk.kkkk...",
        "................",
    ])


def tool_help():
    cv = Canvas(16, 16)
    cv.disc(7.5, 7.5, 7.6, "n")
    cv.disc(7.5, 7.5, 6.6, "Y")
    cv.stamp([
        "..nnnn..",
        ".nn..nn.",
        ".nn..nn.",
        ".....nn.",
        "....nn..",
        "...nn...",
        "...nn...",
        "........",
        "...nn...",
        "...nn...",
    ], 4, 3)
    return cv


def node_picture():
    cv = Canvas(16, 16)
    # The folder's back with its tab, the note sticking out, then the front.
    cv.box(0, 2, 5, 4, "o", "Y")
    cv.box(0, 3, 14, 14, "o", "Y")
    cv.fill(1, 3, 4, 3, "Y")
    page(cv, 3, 0, 12, 11, ear=2, lines=(4, 6, 8))
    cv.polygon([(2, 8), (16, 8), (14, 15), (0, 15)], "o")
    cv.polygon([(3, 9), (14.8, 9), (13.2, 14), (1.2, 14)], "Y")
    cv.fill(3, 9, 14, 9, "w")
    return cv


# ---------------------------------------------------------------- cursors

ARROW = [
    "k..........",
    "kk.........",
    "kkk........",
    "kkkk.......",
    "kkkkk......",
    "kkkkkk.....",
    "kkkkkkk....",
    "kkkkkkkk...",
    "kkkkkkkkk..",
    "kkkkkkkkkk.",
    "kkkkkk.....",
    "kkk.kkk....",
    "kk..kkk....",
    "k....kkk...",
    ".....kkk...",
    "......kkk..",
    "......kkk..",
]

SMALL_PAGE = [
    "kkkkkk...",
    "kwwwwkk..",
    "kwwwwkwk.",
    "kwwwwkkkk",
    "kwkkkkkwk",
    "kwwwwwwwk",
    "kwkkkkkwk",
    "kwwwwwwwk",
    "kwkkkkkwk",
    "kwwwwwwwk",
    "kkkkkkkkk",
]


def cursor_insert():
    cv = Canvas(32, 32)
    cv.fill(0, 0, 31, 1, "k")
    cv.stamp(ARROW, 1, 4)
    cv.stamp(SMALL_PAGE, 12, 16)
    cv.outline()
    return cv


def cursor_child():
    cv = Canvas(32, 32)
    cv.box(0, 0, 8, 8, "k", "w")
    cv.fill(2, 4, 6, 4, "k")
    cv.fill(4, 2, 4, 6, "k")
    cv.dotted(4, 10, 4, 20, "k")
    cv.dotted(6, 20, 12, 20, "k")
    cv.stamp(SMALL_PAGE, 14, 15)
    cv.outline()
    return cv


# ---------------------------------------------------------------- printer

def printer_picture():
    cv = Canvas(32, 32)
    # The sheet waiting at the back.
    page(cv, 8, 0, 23, 12, ear=3, lines=(5, 7, 9))
    # The body: lid sloping back, then the front with its paper slot and lamp.
    cv.polygon([(4, 11), (27, 11), (30, 15), (1, 15)], "s")
    cv.line(4, 11, 27, 11, "k")
    cv.line(4, 11, 1, 14, "k")
    cv.line(27, 11, 30, 14, "k")
    cv.fill(5, 12, 26, 12, "w")
    cv.box(1, 14, 30, 24, "k", "s")
    cv.fill(2, 15, 29, 15, "w")
    cv.fill(2, 15, 2, 23, "w")
    cv.fill(2, 23, 29, 23, "d")
    cv.fill(29, 16, 29, 23, "d")
    cv.fill(24, 17, 27, 18, "G")
    cv.frame(23, 16, 28, 19, "g")
    cv.fill(6, 20, 25, 21, "k")
    # The printed sheet coming out of the slot.
    cv.box(8, 21, 23, 31, "k", "w")
    cv.fill(10, 23, 21, 23, "d")
    cv.fill(10, 25, 19, 25, "d")
    cv.fill(10, 27, 21, 27, "d")
    cv.fill(10, 29, 16, 29, "d")
    return cv


# ---------------------------------------------------------------- program icon

ICON16 = [
    "...kkkkkkkkkk...",
    "...kwoowwwwwks..",
    ".ksskoYYowddksn.",
    "...kwoooowwwksn.",
    "...kwwtwwwwwksn.",
    ".ksskwtoowwwksn.",
    "...kwwtoYYowksn.",
    "...kwwtoooowksn.",
    ".ksskwtwwwwwksn.",
    "...kwwtoowwwksn.",
    "...kwwtoYYowksn.",
    ".ksskwwoooowksn.",
    "...kwwwwwwwwksn.",
    "...kkkkkkkkkksn.",
    "....ssssssssssn.",
    ".....nnnnnnnnnn.",
]


def icon_scaled(n):
    """The program icon: a ring-bound notebook whose page holds a small tree of
    notes (folders joined by lines, each with a caption), a red ribbon marker."""
    cv = Canvas(n, n)
    u = n / 32.0

    def s(v):
        return int(round(v * u))

    t = max(1, s(1))
    tr = max(1, int(round(u / 2)))

    # The back cover shows below and right of the pages, then a page edge.
    cv.box(s(7), s(3), n - 1 - s(1), n - 1, "k", "n", t)
    cv.fill(s(7) + t, s(28) + t, n - 1 - s(1) - t, s(28) + 2 * t - 1, "s")
    cv.fill(s(26) + t, s(3) + t, s(26) + 2 * t - 1, s(28) + 2 * t - 1, "s")
    cv.box(s(5), s(1), s(26), s(28), "k", "w", t)
    # The binding rings through the page's left edge, each with its hole.
    for ry in (4, 9, 14, 19, 24):
        y = s(ry)
        cv.box(s(1), y, s(7) + t - 1, y + s(2.5), "k", "s", tr)
        if s(2.5) > 2 * tr + 1:
            cv.fill(s(1) + tr, y + tr, s(7) + t - 1 - tr, y + tr, "w")
        cv.fill(s(7) + t, y, s(7) + 2 * t - 1, y + s(2.5), "k")

    def folder(x, y):
        w, h = s(6), s(5)
        tab = max(t + 1, s(2.5))
        cv.box(x, y + s(1), x + w, y + h, "o", "Y", t)
        cv.box(x, y, x + tab, y + s(1) + t - 1, "o", "Y", t)
        cv.fill(x + t, y + s(1), x + tab - t, y + s(1) + t - 1, "Y")
        cv.fill(x + t, y + s(1) + t, x + w - t, y + s(1) + 2 * t - 1, "w")

    def caption(x, y, length):
        cv.fill(x, y, x + s(length) - 1, y + t - 1, "d")

    # Root with two children, then a second top-level note.
    folder(s(9), s(4))
    caption(s(17), s(6.5), 3)
    cx = s(11.5)
    cv.fill(cx, s(9) + t, cx + t - 1, s(19.5), "t")
    for y in (s(13.5), s(19.5)):
        cv.fill(cx, y, s(15) - 1, y + t - 1, "t")
    folder(s(15), s(11))
    caption(s(23), s(13.5), 2)
    folder(s(15), s(17))
    caption(s(23), s(19.5), 2)
    folder(s(9), s(22))
    caption(s(17), s(24.5), 7)
    # The ribbon marker hanging from the top edge, its end cut in a notch.
    rx, rw, rl = s(21.5), s(3) + 1, s(9)
    cv.polygon([(rx, 0), (rx + rw, 0), (rx + rw, rl), (rx + rw / 2.0, rl - s(2)), (rx, rl)], "r")
    cv.polygon([(rx + tr, 0), (rx + rw - tr, 0), (rx + rw - tr, rl - tr),
                (rx + rw / 2.0, rl - s(2) - tr), (rx + tr, rl - tr)], "R")
    return cv


def main():
    icons = os.path.join(RES, "icons")
    for n in (16, 32, 48, 64, 128):
        cv = art(ICON16) if n == 16 else icon_scaled(n)
        write_xpm(cv, os.path.join(icons, "quillet%d.xpm" % n))
        write_png(cv, os.path.join(icons, "quillet%d.png" % n))

    tb = os.path.join(RES, "toolbar")
    pictures = {
        "new": tool_new(),
        "save": tool_save(),
        "deletefile": tool_deletefile(),
        "print": tool_print(),
        "cut": tool_cut(),
        "copy": tool_copy(),
        "paste": tool_paste(),
        "delete": tool_delete(),
        "find": tool_find(),
        "wordwrap": tool_wordwrap(),
        "help": tool_help(),
        "node": node_picture(),
    }
    for name, cv in pictures.items():
        write_xpm(cv, os.path.join(tb, name + ".xpm"))
    # Cut, copy, paste and delete grey out with the editor's selection or clipboard.
    for name in ("cut", "copy", "paste", "delete"):
        write_xpm(pictures[name].disabled(), os.path.join(tb, name + "_off.xpm"))

    cur = os.path.join(RES, "cursors")
    write_xpm(cursor_insert(), os.path.join(cur, "NODEINSERT.xpm"), hotspot=(0, 0))
    write_xpm(cursor_child(), os.path.join(cur, "NODECHILD.xpm"), hotspot=(0, 0))

    write_xpm(printer_picture(), os.path.join(RES, "pictures", "printer.xpm"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
