#!/usr/bin/env python3
"""Draws the life feed's module-bar icon "strefa_selected" at 1x and 2x: a white speech
bubble with three dots, centred in the 64 x 40 point cell the other module icons use,
antialiased by sampling each pixel four times a side."""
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


def in_bubble(px, py):
    """The bubble in points: a rounded rectangle with a tail at its lower left."""
    x0, y0, x1, y1, r = 20.0, 9.0, 44.0, 27.0, 5.0
    cx = min(max(px, x0 + r), x1 - r)
    cy = min(max(py, y0 + r), y1 - r)
    if x0 <= px <= x1 and y0 <= py <= y1 and (px - cx) ** 2 + (py - cy) ** 2 <= r * r:
        return True
    # The tail: a triangle below the bubble.
    if 26.0 <= px <= 32.0 and 27.0 <= py <= 32.0:
        return (py - 27.0) <= (32.0 - px) * 5.0 / 6.0
    return False


def in_dot(px, py):
    return any((px - cx) ** 2 + (py - 18.0) ** 2 <= 2.0 ** 2 for cx in (26.0, 32.0, 38.0))


def icon(scale):
    w, h, n = 64 * scale, 40 * scale, 4

    def pixel(x, y):
        bubble = dots = 0
        for i in range(n):
            for j in range(n):
                px = (x + (i + 0.5) / n) / scale
                py = (y + (j + 0.5) / n) / scale
                if in_bubble(px, py):
                    bubble += 1
                    dots += in_dot(px, py)
        alpha = (bubble - dots) / (n * n)
        return (255, 255, 255, round(255 * alpha))

    return w, h, pixel


for scale, suffix in ((1, ""), (2, "@2x")):
    png(os.path.join(HERE, "strefa_selected%s.png" % suffix), *icon(scale))
