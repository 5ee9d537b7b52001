#!/usr/bin/env python3
"""Draws the wide rounded button of the directory search form ("login_unselected", and
"login_selected" for the pressed state) at 1x and 2x: a blue vertical gradient with a darker
edge and a light top line, antialiased by sampling each pixel four times a side."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def inside(px, py, w, h, r):
    """Whether the point lies in the rounded rectangle (0, 0, w, h) with corner radius r."""
    cx = min(max(px, r), w - r)
    cy = min(max(py, r), h - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def coverage(x, y, w, h, r, inset=0.0):
    n = 4
    hits = 0
    for i in range(n):
        for j in range(n):
            px = x + (i + 0.5) / n - inset
            py = y + (j + 0.5) / n - inset
            hits += inside(px, py, w - 2 * inset, h - 2 * inset, max(r - inset, 0.5))
    return hits / (n * n)


def mix(a, b, t):
    return tuple(round(a[k] + (b[k] - a[k]) * t) for k in range(3))


def rounded(w, h, r, line, edge, fill_at):
    """The pixels of a rounded rectangle with an edge `line` wide, filled with fill_at(y)."""

    def pixel(x, y):
        outer = coverage(x, y, w, h, r)
        if outer == 0:
            return (0, 0, 0, 0)
        inner = coverage(x, y, w, h, r, inset=line)
        return (*mix(edge, fill_at(y), inner), round(255 * outer))

    return pixel


def button(top, bottom, edge, scale):
    w, h, r = 215 * scale, 31 * scale, 5 * scale
    line = scale

    def fill_at(y):
        fill = mix(top, bottom, y / (h - 1))
        if line <= y < 2 * line:
            fill = mix(fill, (255, 255, 255), 0.25)
        return fill

    return w, h, rounded(w, h, r, line, edge, fill_at)


def write_buttons(folder, looks, draw):
    """Writes each look (name: top, bottom and edge colours) as drawn by draw(top, bottom, edge,
    scale) at 1x and 2x into the folder."""
    for name, (top, bottom, edge) in looks.items():
        for scale, suffix in ((1, ""), (2, "@2x")):
            w, h, pixel = draw(top, bottom, edge, scale)
            png(os.path.join(folder, name + suffix + ".png"), w, h, pixel)


def main():
    write_buttons(HERE, {
        "login_unselected": ((78, 160, 228), (38, 108, 184), (24, 78, 138)),
        "login_selected": ((38, 108, 184), (26, 80, 140), (16, 56, 100)),
    }, button)


if __name__ == "__main__":
    main()
