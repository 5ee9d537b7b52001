#!/usr/bin/env python3
"""Draws the night theme's rounded light button ("ChangeStatusNormalNight", and
"ChangeStatusHoverNight" for the pressed state) at 1x and 2x: the shape of the day's
"change_status_normal" (61 x 44 points with a 2-point margin, stretched from a 30-point cap) in
the night theme's dark face with a lighter edge, pressed in the night's selection blue."""
import os

from draw_search_button_images import mix, rounded, write_buttons

HERE = os.path.dirname(os.path.abspath(__file__))


def button(top, bottom, edge, scale):
    w, h, r, margin = 61 * scale, 44 * scale, 7 * scale, 2 * scale
    inner = rounded(w - 2 * margin, h - 2 * margin, r, scale, edge, lambda y: mix(top, bottom, y / (h - 2 * margin - 1)))

    def pixel(x, y):
        if not (margin <= x < w - margin and margin <= y < h - margin):
            return (0, 0, 0, 0)
        return inner(x - margin, y - margin)

    return w, h, pixel


def main():
    write_buttons(HERE, {
        "ChangeStatusNormalNight": ((62, 62, 66), (44, 44, 48), (84, 84, 90)),
        "ChangeStatusHoverNight": ((40, 100, 170), (30, 80, 140), (60, 120, 190)),
    }, button)


if __name__ == "__main__":
    main()
