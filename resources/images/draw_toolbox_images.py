#!/usr/bin/env python3
"""Draws the toolbox's module icons at 1x and 2x ("toolbox_<module>_unselected", and the
"_selected" form ringed for the module now shown): a rounded tile in the module's own colour,
lit at the top, with a white mark a user recognises — a person for the contacts, a clock for the
recent list, a cloud for the disk, an envelope for the mail, a star for the feed, a box for the
archive, a die for the games and a speech bubble for the chats."""
import math

from draw_shapes import circle, lighter, polygon, rect, render, ring, rounded, segment

WHITE = (255, 255, 255, 255)
RING = (255, 192, 0, 255)
SIZE = (57, 57)


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def star(cx, cy, outer, inner):
    points = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = -math.pi / 2 + k * math.pi / 5
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(points)


def marks(tile):
    """Each module's mark: white shapes, and shapes in the tile's colour cut into them."""
    return {
        "contacts": [(circle(28.5, 20, 8), WHITE), (both(ellipse(28.5, 45, 16, 14), rect(0, 0, 57, 43)), WHITE)],
        "recent": [(ring(28.5, 28.5, 16, 3.5), WHITE), (segment(28.5, 28.5, 28.5, 17, 3.5), WHITE),
                   (segment(28.5, 28.5, 37, 33, 3.5), WHITE), (circle(28.5, 28.5, 3), WHITE)],
        "edisc": [(circle(21, 31, 8), WHITE), (circle(31, 25, 11), WHITE), (circle(39, 31, 7), WHITE),
                  (rounded(13, 28, 46, 40, 6), WHITE)],
        "mail": [(rect(11, 17, 46, 40), WHITE), (segment(12, 18, 28.5, 31, 3), tile), (segment(28.5, 31, 45, 18, 3), tile)],
        "life": [(star(28.5, 29.5, 18, 7.5), WHITE)],
        "archive": [(rect(13, 24, 44, 43), WHITE), (rect(10, 15, 47, 22), WHITE), (rounded(22, 28, 35, 33, 2), tile)],
        "gamecenter": [(rounded(14, 14, 43, 43, 6), WHITE), (circle(21, 21, 3), tile), (circle(28.5, 28.5, 3), tile),
                       (circle(36, 36, 3), tile), (circle(36, 21, 3), tile), (circle(21, 36, 3), tile)],
        "chats": [(rounded(11, 14, 46, 37, 9), WHITE), (polygon([(17, 33), (16, 45), (27, 36)]), WHITE)],
    }


COLOURS = {
    "contacts": (40, 120, 210, 255),
    "recent": (235, 140, 35, 255),
    "edisc": (30, 150, 165, 255),
    "mail": (205, 60, 60, 255),
    "life": (70, 165, 75, 255),
    "archive": (145, 105, 65, 255),
    "gamecenter": (130, 75, 180, 255),
    "chats": (55, 145, 225, 255),
}

for module, tile in COLOURS.items():
    body = rounded(3, 3, 54, 54, 11)
    gloss = both(body, rect(0, 0, 57, 26))
    layers = [(body, tile), (gloss, lighter(tile, 0.18))] + marks(tile)[module]
    render("toolbox_%s_unselected" % module, SIZE, layers)
    render("toolbox_%s_selected" % module, SIZE, [(rounded(0.5, 0.5, 56.5, 56.5, 13), RING)] + layers)
