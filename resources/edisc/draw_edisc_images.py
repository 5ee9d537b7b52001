#!/usr/bin/env python3
"""Draws the e-disc file-type icons and the chat cells' small images as plain PNGs:
a rounded tile in the type's colour with a folded corner (files) or a tab (folders)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "images"))
from draw_search_button_images import png  # noqa: E402


def tile(colour, folder=False):
    def pixel(x, y, size):
        s = size
        inset = s // 9
        if x < inset or x >= s - inset or y < inset or y >= s - inset:
            return (0, 0, 0, 0)
        fold = s // 4
        if folder:
            if y < inset + s // 8 and x > s // 2:
                return (0, 0, 0, 0)
        elif x - (s - inset - fold) > y - inset:
            return (0, 0, 0, 0)
        edge = x in (inset, s - inset - 1) or y in (inset, s - inset - 1)
        r, g, b = colour
        return (r // 2, g // 2, b // 2, 255) if edge else (r, g, b, 255)
    return pixel

ICONS = {
    "edisc_icon_default": ((150, 150, 160), False),
    "edisc_icon_document": ((60, 110, 200), False),
    "edisc_icon_sheet": ((60, 160, 90), False),
    "edisc_icon_archive": ((190, 140, 60), False),
    "edisc_icon_audio": ((170, 80, 190), False),
    "edisc_icon_video": ((210, 70, 70), False),
    "edisc_icon_pdf": ((200, 40, 40), False),
    "edisc_icon_folder": ((230, 190, 80), True),
    "edisc_icon_shared": ((120, 190, 230), True),
    "edisc_icon_public": ((110, 200, 120), True),
    "edisc_icon_for_friends": ((230, 140, 90), True),
}

for name, (colour, folder) in ICONS.items():
    for scale, suffix in ((1, ""), (2, "@2x")):
        size = 54 * scale
        draw = tile(colour, folder)
        png(f"{name}{suffix}.png", size, size, lambda x, y, d=draw, s=size: d(x, y, s))

def picture(x, y, s):
    # A picture file shows a small photograph rather than a sheet of paper: a white-framed
    # landscape (sky, sun, two hills), smoothed by sampling each pixel 4 x 4 times.
    n = 4
    inset = s // 9
    side = s - 2 * inset
    frame = side * 0.09
    total = [0, 0, 0]
    hits = 0
    for i in range(n):
        for j in range(n):
            px, py = x + (i + 0.5) / n - inset, y + (j + 0.5) / n - inset
            r = side * 0.08
            qx, qy = min(max(px, r), side - r), min(max(py, r), side - r)
            if px < 0 or py < 0 or px > side or py > side or (px - qx) ** 2 + (py - qy) ** 2 > r * r:
                continue
            hits += 1
            edge = min(px, py, side - px, side - py)
            u, v = (px - frame) / (side - 2 * frame), (py - frame) / (side - 2 * frame)
            if edge < max(1.0, s / 54):
                colour = (120, 120, 130)
            elif edge < frame:
                colour = (250, 250, 250)
            elif (u - 0.7) ** 2 + (v - 0.3) ** 2 <= 0.13 ** 2:
                colour = (250, 200, 60)
            elif v > 0.45 + abs(u - 0.3) * 1.1:
                colour = (50, 125, 60)
            elif v > 0.55 + abs(u - 0.75) * 0.9:
                colour = (90, 165, 85)
            else:
                colour = (int(80 + 90 * v), int(150 + 60 * v), int(225 + 20 * v))
            total = [t + c for t, c in zip(total, colour)]
    if hits == 0:
        return (0, 0, 0, 0)
    return (total[0] // hits, total[1] // hits, total[2] // hits, int(255 * hits / (n * n)))

for scale, suffix in ((1, ""), (2, "@2x")):
    size = 54 * scale
    png(f"edisc_icon_image{suffix}.png", size, size, lambda x, y, s=size: picture(x, y, s))

def link(x, y, s):
    # A link's picture: two white chain links across a blue rounded tile, lit at the top,
    # smoothed by sampling each pixel 4 x 4 times.
    n = 4
    tile = mark = 0
    for i in range(n):
        for j in range(n):
            px, py = x + (i + 0.5) / n, y + (j + 0.5) / n
            r = s * 0.2
            qx = min(max(px, 1 + r), s - 1 - r)
            qy = min(max(py, 1 + r), s - 1 - r)
            if (px - qx) ** 2 + (py - qy) ** 2 > r * r:
                continue
            tile += 1
            u = ((px - s / 2) + (py - s / 2)) / 2 ** 0.5
            v = ((py - s / 2) - (px - s / 2)) / 2 ** 0.5
            for c in (-s * 0.15, s * 0.15):
                du = max(abs(u - c) - s * 0.07, 0)
                if abs((du * du + v * v) ** 0.5 - s * 0.1) <= s * 0.035:
                    mark += 1
                    break
    if tile == 0:
        return (0, 0, 0, 0)
    light = 1 + 0.25 * (1 - y / s)
    base = [min(255, int(c * light)) for c in (50, 115, 200)]
    f = mark / tile
    rgb = [int(b + (255 - b) * f) for b in base]
    return (rgb[0], rgb[1], rgb[2], int(255 * tile / (n * n)))

def close(x, y, s):
    on = abs(x - y) <= s // 10 or abs(x + y - s + 1) <= s // 10
    return (90, 90, 90, 255) if on else (0, 0, 0, 0)

def sending(x, y, s):
    cx = cy = (s - 1) / 2
    d2 = (x - cx) ** 2 + (y - cy) ** 2
    hand = (abs(x - cx) < 1 and y <= cy) or (abs(y - cy) < 1 and x >= cx)
    return (120, 120, 120, 255) if (s / 2 - 1.5) ** 2 <= d2 <= (s / 2) ** 2 or (hand and d2 < (s / 2) ** 2) else (0, 0, 0, 0)

def not_delivered(x, y, s):
    # A red disc with a white exclamation mark: an own text the server did not take.
    c = (s - 1) / 2
    if (x - c) ** 2 + (y - c) ** 2 > (s / 2) ** 2:
        return (0, 0, 0, 0)
    stem = abs(x - c) < s / 10 + 0.2 and s * 0.2 <= y < s * 0.62
    dot = abs(x - c) < s / 10 + 0.2 and s * 0.72 <= y < s * 0.84
    return (255, 255, 255, 255) if stem or dot else (205, 40, 40, 255)

for name, width, height, draw in (("default_link_gfx", 55, 56, link), ("close", 22, 22, close),
                                  ("ic_sending_message", 12, 12, sending),
                                  ("ic_message_not_delivered", 12, 12, not_delivered)):
    for scale, suffix in ((1, ""), (2, "@2x")):
        w, h = width * scale, height * scale
        png(f"{name}{suffix}.png", w, h, lambda x, y, dr=draw, s=min(w, h): dr(x, y, s))

def dots(colour):
    # Three dots across the middle: the row's "more" button.
    def pixel(x, y, s):
        r = s / 15
        for cx in (s / 2 - s / 4, s / 2, s / 2 + s / 4):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - s / 2) ** 2 <= r * r:
                return colour
        return (0, 0, 0, 0)
    return pixel

for name, draw in (("ActionSheetAccessoryButton", dots((140, 140, 150, 255))),
                   ("ActionSheetAccessoryButtonSelected", dots((60, 110, 200, 255)))):
    for scale, suffix in ((1, ""), (2, "@2x")):
        size = 30 * scale
        png(f"{name}{suffix}.png", size, size, lambda x, y, dr=draw, s=size: dr(x, y, s))
