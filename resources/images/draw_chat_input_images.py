#!/usr/bin/env python3
"""Draws the chat input bar's button icons (options, send, emoticon picker, show keyboard, each
with its pressed form), the message field's background for both themes and the glyphs of the
emoticon keyboard's space (for both themes), backspace and send keys, at 1x and 2x. Each icon is
a list of layers, a shape and its colour, painted in order and antialiased by sampling each
pixel four times a side."""
import math
import os

from draw_search_button_images import png

HERE = os.path.dirname(os.path.abspath(__file__))


# Shapes: predicates over a point in points.
def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rounded(x0, y0, w, h, r):
    def inside(x, y):
        if not (x0 <= x <= x0 + w and y0 <= y <= y0 + h):
            return False
        cx = min(max(x, x0 + r), x0 + w - r)
        cy = min(max(y, y0 + r), y0 + h - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def frame(x0, y0, w, h, r, width):
    outer = rounded(x0, y0, w, h, r)
    inner = rounded(x0 + width, y0 + width, w - 2 * width, h - 2 * width, max(r - width, 0.1))
    return lambda x, y: outer(x, y) and not inner(x, y)


def stroke(ax, ay, bx, by, width):
    """A segment with round ends."""
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def arc(cx, cy, r, width, start, end):
    """Part of a ring between two angles (degrees, clockwise from the right, y down)."""
    band = ring(cx, cy, r, width)

    def inside(x, y):
        angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return band(x, y) and start <= angle <= end
    return inside


def draw(path, size, layers, scale):
    w, h = size
    n = 4

    def pixel(px, py):
        colour = [0.0, 0.0, 0.0, 0.0]
        for shape, (r, g, b, a) in layers:
            hits = sum(shape((px + (i + 0.5) / n) / scale, (py + (j + 0.5) / n) / scale) for i in range(n) for j in range(n))
            cover = a * hits / (n * n)
            if cover == 0:
                continue
            out_a = cover + colour[3] * (1 - cover)
            for k, c in enumerate((r, g, b)):
                colour[k] = (c * cover + colour[k] * colour[3] * (1 - cover)) / out_a
            colour[3] = out_a
        return (round(colour[0]), round(colour[1]), round(colour[2]), round(255 * colour[3]))

    png(path, w * scale, h * scale, pixel)


def plus_in_ring(colour):
    return [(ring(15, 15, 12, 2), colour), (stroke(15, 9, 15, 21, 2.5), colour), (stroke(9, 15, 21, 15, 2.5), colour)]


def send_arrow(back):
    white = (255, 255, 255, 1)
    return [(rounded(1, 1, 28, 28, 6), back), (polygon([(9, 8), (23, 15), (9, 22), (11, 15)]), white)]


def smiley(face):
    dark = (60, 52, 40, 1)
    return [(circle(15, 15, 12), face), (circle(11, 12, 1.7), dark), (circle(19, 12, 1.7), dark),
            (arc(15, 15, 7.5, 1.8, 20, 160), dark)]


def keyboard(colour):
    keys = [(rounded(6 + 4 * i, 11, 2.6, 2.6, 0.5), colour) for i in range(5)]
    keys += [(rounded(8 + 4 * i, 15, 2.6, 2.6, 0.5), colour) for i in range(4)]
    return [(frame(3, 7, 24, 16, 3, 1.6), colour)] + keys + [(stroke(10, 20, 20, 20, 1.6), colour)]


def field_background(fill, edge):
    return [(rounded(0, 0, 20, 34, 6), edge), (rounded(1, 1, 18, 32, 5), fill)]


def space_glyph(colour):
    return [(stroke(3, 5, 3, 11, 2), colour), (stroke(3, 11, 25, 11, 2), colour), (stroke(25, 5, 25, 11, 2), colour)]


def backspace_glyph(colour):
    outline = polygon([(2, 10), (9, 2), (26, 2), (26, 18), (9, 18)])
    hollow = polygon([(4.6, 10), (10, 3.8), (24.2, 3.8), (24.2, 16.2), (10, 16.2)])
    return [(lambda x, y: outline(x, y) and not hollow(x, y), colour),
            (stroke(13, 6.5, 20, 13.5, 1.8), colour), (stroke(20, 6.5, 13, 13.5, 1.8), colour)]


def send_glyph(colour):
    return [(polygon([(2, 2), (27, 10), (2, 18), (5, 10)]), colour)]


ICONS = {
    "chat_options_unselected": ((30, 30), plus_in_ring((120, 128, 140, 1))),
    "chat_options_selected": ((30, 30), plus_in_ring((40, 110, 220, 1))),
    "chat_send_unselected": ((30, 30), send_arrow((64, 133, 245, 1))),
    "chat_send_selected": ((30, 30), send_arrow((26, 79, 221, 1))),
    "emoticons_picker": ((30, 30), smiley((250, 204, 60, 1))),
    "emoticons_picker_selected": ((30, 30), smiley((236, 160, 30, 1))),
    "show_keyboard": ((30, 30), keyboard((100, 108, 120, 1))),
    "show_keyboard_selected": ((30, 30), keyboard((40, 110, 220, 1))),
    "ChatMessageInputTextFieldBackground": ((20, 34), field_background((255, 255, 255, 1), (178, 184, 191, 1))),
    "ChatMessageInputTextFieldBackgroundNight": ((20, 34), field_background((48, 48, 52, 1), (80, 80, 86, 1))),
    "e_space": ((28, 16), space_glyph((70, 78, 90, 1))),
    "ESpaceNight": ((28, 16), space_glyph((200, 204, 212, 1))),
    "e_backspace_inactive": ((28, 20), backspace_glyph((255, 255, 255, 1))),
    "e_backspace_active": ((28, 20), backspace_glyph((200, 206, 214, 1))),
    "e_send": ((28, 20), send_glyph((255, 255, 255, 1))),
    "e_send_inactive": ((28, 20), send_glyph((255, 255, 255, 0.5))),
}


def main():
    for name, (size, layers) in ICONS.items():
        for scale, suffix in ((1, ""), (2, "@2x")):
            draw(os.path.join(HERE, name + suffix + ".png"), size, layers, scale)


if __name__ == "__main__":
    main()
