#!/usr/bin/env python3
"""Draws the night theme's search field ("SearchFieldBackgroundNight") at 1x and 2x: a dark
rounded field with a lighter edge, 30 points wide so that it stretches from a 15-point cap,
antialiased by sampling each pixel four times a side. The day field is the platform's own."""
import os

from draw_search_button_images import png, rounded

HERE = os.path.dirname(os.path.abspath(__file__))

FILL = (48, 48, 52)
EDGE = (78, 78, 84)


def field(scale):
    w, h, r = 30 * scale, 30 * scale, 6 * scale
    return w, h, rounded(w, h, r, scale, EDGE, lambda y: FILL)


def main():
    for scale, suffix in ((1, ""), (2, "@2x")):
        w, h, pixel = field(scale)
        png(os.path.join(HERE, "SearchFieldBackgroundNight" + suffix + ".png"), w, h, pixel)


if __name__ == "__main__":
    main()
