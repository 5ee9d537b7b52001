#!/usr/bin/env python3
"""Draws the life feed's images at 1x and 2x, antialiased by sampling each pixel four times a
side: the module-bar icon "strefa_selected" (a white speech bubble with three dots, centred in
the 64 x 40 point cell the other module icons use), the feed rows' actions icon and comments
icon, the status and comment fields' stretchable backgrounds (day and night), and the
pull-to-refresh arrow "profile_arrow" (pointing right; the header turns it)."""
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


def shape_image(width, height, colour, inside):
    """An image of `width` x `height` points: `inside(px, py)` in points gives the coverage test."""
    def make(scale):
        w, h, n = width * scale, height * scale, 4

        def pixel(x, y):
            hits = 0
            for i in range(n):
                for j in range(n):
                    if inside((x + (i + 0.5) / n) / scale, (y + (j + 0.5) / n) / scale):
                        hits += 1
            r, g, b, a = colour
            return (r, g, b, round(a * hits / (n * n)))

        return w, h, pixel
    return make


def rounded(x0, y0, x1, y1, r):
    def inside(px, py):
        cx = min(max(px, x0 + r), x1 - r)
        cy = min(max(py, y0 + r), y1 - r)
        return x0 <= px <= x1 and y0 <= py <= y1 and (px - cx) ** 2 + (py - cy) ** 2 <= r * r
    return inside


def actions_icon(px, py):
    """Three dots in a row: the post's actions."""
    return any((px - cx) ** 2 + (py - 7.0) ** 2 <= 2.0 ** 2 for cx in (3.0, 10.0, 17.0))


def comments_icon(px, py):
    """A small speech bubble with its tail at the lower left."""
    if rounded(0.5, 0.5, 15.5, 10.5, 3.0)(px, py):
        return True
    return 3.0 <= px <= 7.0 and 10.5 <= py <= 14.0 and (py - 10.5) <= (7.0 - px) * 0.9


def field_background(fill, border):
    """A rounded field 20 x 30 points with a one-point border, stretched by caps of 4."""
    outer = rounded(0.0, 0.0, 20.0, 30.0, 4.0)
    inner = rounded(1.0, 1.0, 19.0, 29.0, 3.0)

    def make(scale):
        w, h, n = 20 * scale, 30 * scale, 4

        def pixel(x, y):
            fills = borders = 0
            for i in range(n):
                for j in range(n):
                    px, py = (x + (i + 0.5) / n) / scale, (y + (j + 0.5) / n) / scale
                    if inner(px, py):
                        fills += 1
                    elif outer(px, py):
                        borders += 1
            total = fills + borders
            if total == 0:
                return (0, 0, 0, 0)
            rgb = [round((f * fills + b * borders) / total) for f, b in zip(fill, border)]
            return (*rgb, round(255 * total / (n * n)))

        return w, h, pixel
    return make


def arrow(px, py):
    """An arrow 14 x 20 points pointing right: a shaft and a head."""
    if 1.0 <= px <= 9.0 and 8.5 <= py <= 11.5:
        return True
    return 7.0 <= px <= 13.0 and abs(py - 10.0) <= (13.0 - px) * 1.2


IMAGES = {
    "LifeCellAccessoryButtonIcon": shape_image(20, 14, (120, 120, 125, 255), actions_icon),
    "LifeCellAccessoryButtonIconNight": shape_image(20, 14, (170, 170, 178, 255), actions_icon),
    "LifeCommentButtonCommentsIcon": shape_image(16, 14, (120, 120, 125, 255), comments_icon),
    "LifeCommentButtonCommentsIconNight": shape_image(16, 14, (170, 170, 178, 255), comments_icon),
    "LifeNewPostTextFieldBackground": field_background((255, 255, 255), (200, 200, 206)),
    "LifeNewPostTextFieldBackgroundNight": field_background((52, 52, 58), (30, 30, 34)),
    "LifeEventCommentInputTextFieldBackground": field_background((255, 255, 255), (200, 200, 206)),
    "LifeEventCommentInputTextFieldBackgroundNight": field_background((52, 52, 58), (30, 30, 34)),
    "profile_arrow": shape_image(14, 20, (140, 140, 140, 255), arrow),
}

for name, make in IMAGES.items():
    for scale, suffix in ((1, ""), (2, "@2x")):
        png(os.path.join(HERE, "%s%s.png" % (name, suffix)), *make(scale))
