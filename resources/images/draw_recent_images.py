#!/usr/bin/env python3
"""Draws the recent list's images at 1x and 2x: the small close button ("close_small"), the
icons of an active and an ended conference ("recent_group_icon",
"avatar_conference_blank_inactive"), the new-message mark ("recent_new_notification") and the
empty-list picture ("noRecent"), antialiased by sampling each pixel four times a side."""
import math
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


def sampled(shape, x, y, scale):
    n = 4
    hits = 0
    for i in range(n):
        for j in range(n):
            hits += shape((x + (i + 0.5) / n) / scale, (y + (j + 0.5) / n) / scale)
    return hits / (n * n)


def layered(layers, scale):
    """Pixels of shapes painted in order, each with its colour; points are in 1x units."""

    def pixel(x, y):
        r = g = b = a = 0.0
        for shape, colour in layers:
            cover = sampled(shape, x, y, scale) * colour[3] / 255
            if cover <= 0:
                continue
            out = cover + a * (1 - cover)
            r = (colour[0] * cover + r * a * (1 - cover)) / out
            g = (colour[1] * cover + g * a * (1 - cover)) / out
            b = (colour[2] * cover + b * a * (1 - cover)) / out
            a = out
        return (round(r), round(g), round(b), round(a * 255))

    return pixel


def circle(cx, cy, radius):
    return lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2


def segment(x0, y0, x1, y1, half):
    def inside(px, py):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy)) <= half
    return inside


def person(cx, top, size):
    head = circle(cx, top + size * 0.28, size * 0.22)
    body = lambda px, py: py >= top + size * 0.55 and ((px - cx) / (size * 0.42)) ** 2 + ((py - (top + size)) / (size * 0.45)) ** 2 <= 1
    return lambda px, py: head(px, py) or body(px, py)


def save(name, width, height, layers):
    for scale, suffix in ((1, ""), (2, "@2x")):
        png(os.path.join(HERE, name + suffix + ".png"), width * scale, height * scale, layered(layers, scale))


def main():
    grey = (150, 150, 155, 255)
    white = (255, 255, 255, 255)
    save("close_small", 20, 20, [
        (circle(10, 10, 8), grey),
        (segment(6.8, 6.8, 13.2, 13.2, 1.1), white),
        (segment(13.2, 6.8, 6.8, 13.2, 1.1), white),
    ])
    green = (60, 160, 80, 255)
    save("recent_group_icon", 20, 20, [
        (person(7, 3, 12), (40, 120, 60, 255)),
        (person(13, 5, 13), green),
    ])
    save("avatar_conference_blank_inactive", 20, 20, [
        (person(7, 3, 12), (170, 170, 175, 255)),
        (person(13, 5, 13), (140, 140, 145, 255)),
    ])
    save("recent_new_notification", 4, 40, [
        (lambda px, py: True, (40, 120, 210, 255)),
    ])
    bubble_line = (175, 178, 185, 255)

    def bubble(px, py):
        outer = ((px - 80) / 52) ** 2 + ((py - 52) / 34) ** 2 <= 1
        inner = ((px - 80) / 48) ** 2 + ((py - 52) / 30) ** 2 <= 1
        tail = segment(62, 80, 50, 100, 2)(px, py)
        return (outer and not inner) or tail

    save("noRecent", 160, 120, [
        (bubble, bubble_line),
        (circle(62, 52, 4.5), bubble_line),
        (circle(80, 52, 4.5), bubble_line),
        (circle(98, 52, 4.5), bubble_line),
    ])


if __name__ == "__main__":
    main()
