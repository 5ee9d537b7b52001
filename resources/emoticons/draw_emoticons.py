#!/usr/bin/env python3
"""Draws the emoticon strips and writes emots.json and emoticons.qrc beside this script.

Every picture is a few flat shapes (circles, lines, arcs) evaluated per pixel with 4x4
supersampling, at 1x and 2x. Run it again after changing the list below.
"""
import json
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

YELLOW = (255, 204, 51, 255)
RED = (230, 60, 50, 255)
PINK = (255, 150, 170, 255)
GREEN = (150, 210, 90, 255)
BLUE = (120, 180, 255, 255)
BROWN = (130, 80, 40, 255)
DARK = (60, 40, 20, 255)
WHITE = (255, 255, 255, 255)
TONGUE = (220, 70, 90, 255)
TEAR = (80, 160, 255, 255)
BLACK = (0, 0, 0, 255)
AMBER = (240, 170, 30, 255)
GREY = (150, 150, 160, 255)


def dist_seg(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0 if l2 == 0 else max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / l2))
    qx, qy = ax + t * dx, ay + t * dy
    return math.hypot(px - qx, py - qy)


# Shapes: functions (x, y) -> colour or None, in points inside a 20 x 20 box.
def disc(cx, cy, r, col):
    return lambda x, y: col if (x - cx) ** 2 + (y - cy) ** 2 <= r * r else None


def ring(cx, cy, r, w, col):
    return lambda x, y: col if abs(math.hypot(x - cx, y - cy) - r) <= w / 2 else None


def line(ax, ay, bx, by, w, col):
    return lambda x, y: col if dist_seg(x, y, ax, ay, bx, by) <= w / 2 else None


def arc(cx, cy, r, a0, a1, w, col):
    def f(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > w / 2:
            return None
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return col if a0 <= a <= a1 else None
    return f


def rect(x0, y0, x1, y1, col):
    return lambda x, y: col if x0 <= x <= x1 and y0 <= y <= y1 else None


def heart(cx, cy, s, col):
    def f(x, y):
        u, v = (x - cx) / s, -(y - cy) / s
        return col if (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0 else None
    return f


def eyes(kind, col=DARK):
    if kind == "dot":
        return [disc(7, 8, 1.4, col), disc(13, 8, 1.4, col)]
    if kind == "wink":
        return [line(5.5, 8, 8.5, 8, 1.2, col), disc(13, 8, 1.4, col)]
    if kind == "closed":
        return [arc(7, 9, 2, 180, 360, 1.1, col), arc(13, 9, 2, 180, 360, 1.1, col)]
    if kind == "wide":
        return [disc(7, 8, 2.2, WHITE), ring(7, 8, 2.2, 0.8, col), disc(7, 8, 0.8, col),
                disc(13, 8, 2.2, WHITE), ring(13, 8, 2.2, 0.8, col), disc(13, 8, 0.8, col)]
    if kind == "x":
        return [line(5.5, 6.5, 8.5, 9.5, 1.1, col), line(5.5, 9.5, 8.5, 6.5, 1.1, col),
                line(11.5, 6.5, 14.5, 9.5, 1.1, col), line(11.5, 9.5, 14.5, 6.5, 1.1, col)]
    if kind == "flat":
        return [line(5.5, 8, 8.5, 8, 1.2, col), line(11.5, 8, 14.5, 8, 1.2, col)]
    if kind == "glasses":
        return [disc(6.5, 8, 2.6, BLACK), disc(13.5, 8, 2.6, BLACK), line(6, 8, 14, 8, 1, BLACK)]
    if kind == "angry":
        return [disc(7, 9, 1.3, col), disc(13, 9, 1.3, col),
                line(4.5, 5.5, 8.5, 7.2, 1.1, col), line(15.5, 5.5, 11.5, 7.2, 1.1, col)]
    if kind == "odd":
        return [disc(7, 8, 2.2, WHITE), ring(7, 8, 2.2, 0.8, col), disc(13, 8, 1.2, col)]
    if kind == "hearts":
        return [heart(7, 8, 2.2, RED), heart(13, 8, 2.2, RED)]
    return []


def mouth(kind, col=DARK):
    if kind == "smile":
        return [arc(10, 10, 5, 20, 160, 1.2, col)]
    if kind == "frown":
        return [arc(10, 17, 4.5, 200, 340, 1.2, col)]
    if kind == "grin":
        return [lambda x, y: col if y >= 11.5 and (x - 10) ** 2 + (y - 11.5) ** 2 <= 20 else None]
    if kind == "tongue":
        return [line(6, 12.5, 14, 12.5, 1.2, col), disc(11, 14.2, 2, TONGUE)]
    if kind == "flat":
        return [line(6.5, 13.5, 13.5, 13.5, 1.2, col)]
    if kind == "slant":
        return [line(6.5, 14.5, 13.5, 12.5, 1.2, col)]
    if kind == "o":
        return [ring(10, 13.5, 1.8, 1.1, col)]
    if kind == "kiss":
        return [arc(9.5, 12.5, 1.3, 270, 450, 1, col), arc(9.5, 15, 1.3, 270, 450, 1, col),
                disc(14, 12, 1.3, RED)]
    if kind == "wavy":
        return [lambda x, y: col if 6 <= x <= 14 and abs(y - (13.5 + math.sin((x - 6) * 1.2))) <= 0.6 else None]
    if kind == "big":
        return [lambda x, y: col if y >= 11 and (x - 10) ** 2 + (y - 11) ** 2 <= 25 else None,
                lambda x, y: WHITE if 11 <= y <= 12 and (x - 10) ** 2 + (y - 11) ** 2 <= 20 else None]
    if kind == "sealed":
        return [line(6.5, 13.5, 13.5, 13.5, 1.2, col), line(8, 12, 8, 15, 0.9, col), line(12, 12, 12, 15, 0.9, col)]
    if kind == "none":
        return []
    return []


def face(col, eye, mo, extra=()):
    return [disc(10, 10, 9.3, col), ring(10, 10, 9.3, 0.8, DARK)] + eyes(eye) + mouth(mo) + list(extra)


def render(frames, w, h, scale):
    """frames: list of shape lists; returns RGBA rows of a strip of len(frames) key frames."""
    W, H = w * len(frames) * scale, h * scale
    rows = []
    ss = 4
    for py in range(H):
        row = bytearray()
        for px in range(W):
            k = px // (w * scale)
            shapes = frames[k]
            acc = [0, 0, 0, 0]
            for sy in range(ss):
                for sx in range(ss):
                    x = (px - k * w * scale + (sx + 0.5) / ss) / scale - (w - 20) / 2
                    y = (py + (sy + 0.5) / ss) / scale - (h - 20) / 2
                    c = None
                    for s in shapes:
                        r = s(x, y)
                        if r is not None:
                            c = r
                    if c:
                        for i in range(4):
                            acc[i] += c[i]
            n = ss * ss
            a = acc[3] / n
            if a > 0:
                # Straight alpha: the colour averaged over the covered samples.
                cov = acc[3] / 255
                row += bytes([min(255, int(acc[0] / cov)), min(255, int(acc[1] / cov)), min(255, int(acc[2] / cov)),
                              int(a)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return W, H, rows


def write_png(path, W, H, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def blink(col, eye, mo, extra=()):
    return [face(col, eye, mo, extra), face(col, "closed", mo, extra)]


def talk(col, eye, mo, other, extra=()):
    return [face(col, eye, mo, extra), face(col, eye, other, extra)]


TEARDROP = [disc(6.5, 12.5, 1.3, TEAR), line(6.5, 10, 6.5, 12.5, 1.2, TEAR)]
HALO = [ring(10, 1.6, 4, 1, AMBER)]
HORNS = [line(3.5, 4.5, 5.5, 0.5, 1.6, RED), line(16.5, 4.5, 14.5, 0.5, 1.6, RED)]
SWEAT = [disc(16, 5, 1.3, TEAR)]
BLUSH = [disc(4.5, 12, 1.6, PINK), disc(15.5, 12, 1.6, PINK)]

# (image name, code or list of codes, key frames, frames [[key, ms]...], preview, size)
ENTRIES = []


def add(name, code, keys, frames, preview=0, size=(20, 20), offered=True):
    ENTRIES.append(dict(name=name, code=code, keys=keys, frames=frames, preview=preview, size=size, offered=offered))


add("smile", ":)", blink(YELLOW, "dot", "smile"), [[0, 2000], [1, 150], [0, 1000], [1, 150]])
add("sad", ":(", blink(YELLOW, "dot", "frown"), [[0, 1800], [1, 200]])
add("wink", ";)", [face(YELLOW, "dot", "smile"), face(YELLOW, "wink", "smile")], [[0, 600], [1, 900]])
add("grin", ":D", talk(YELLOW, "dot", "grin", "big"), [[0, 400], [1, 400]])
add("tongue", ":P", talk(YELLOW, "dot", "tongue", "flat"), [[0, 700], [1, 350]])
add("unsure", ":/", blink(YELLOW, "dot", "slant"), [[0, 1500], [1, 150], [0, 300]])
add("kiss", ":*", [face(YELLOW, "closed", "kiss"), face(YELLOW, "closed", "o")], [[0, 500], [1, 250]])
add("heart", "<3", [[heart(10, 10.5, 8, RED)], [heart(10, 10.5, 7, RED)]], [[0, 300], [1, 300]])
add("surprised", ":O", blink(YELLOW, "wide", "o"), [[0, 1200], [1, 120]])
add("straight", ":|", blink(YELLOW, "dot", "flat"), [[0, 2400], [1, 120]])
add("cry", ":'(", [face(YELLOW, "closed", "frown", TEARDROP), face(YELLOW, "closed", "frown")], [[0, 500], [1, 500]])
add("laugh", "xD", talk(YELLOW, "x", "big", "grin"), [[0, 250], [1, 250]])
add("happy", ":>", blink(YELLOW, "dot", "big"), [[0, 1600], [1, 160]])
add("sadwink", ";(", [face(YELLOW, "wink", "frown")], [])
add("winktongue", ";P", talk(YELLOW, "wink", "tongue", "flat"), [[0, 800], [1, 400]])
add("winkgrin", ";D", talk(YELLOW, "wink", "grin", "big"), [[0, 450], [1, 300]])
add("cool", "8)", [face(YELLOW, "glasses", "smile"), face(YELLOW, "glasses", "big")], [[0, 1500], [1, 500]])
add("confused", ":S", blink(YELLOW, "dot", "wavy"), [[0, 1000], [1, 100]])
add("sealed", ":X", [face(YELLOW, "flat", "sealed")], [])
add("puzzled", "O_o", blink(YELLOW, "odd", "flat"), [[0, 1400], [1, 140]])
add("joy", "^^", [face(YELLOW, "closed", "smile"), face(YELLOW, "closed", "big")], [[0, 500], [1, 500]])
add("bored", "-_-", [face(YELLOW, "flat", "flat")], [])
add("blush", ":$", [face(YELLOW, "dot", "smile", BLUSH), face(YELLOW, "closed", "smile", BLUSH)], [[0, 900], [1, 300]])
add("angry", ":@", [face(RED, "angry", "frown"), face(RED, "angry", "sealed")], [[0, 200], [1, 200]])
add("mad", ">:(", [face(YELLOW, "angry", "frown")], [])
add("cat", ":3", blink(YELLOW, "dot", "kiss"), [[0, 1300], [1, 130]])
add("brokenheart", "</3", [[heart(10, 10.5, 8, RED), line(10, 3, 8, 9, 1.5, WHITE), line(8, 9, 11, 13, 1.5, WHITE),
                             line(11, 13, 9.5, 19, 1.5, WHITE)]], [])
add("yes", "(y)", [[disc(10, 10, 9.3, GREEN), line(5, 10, 9, 14, 2, WHITE), line(9, 14, 15, 6, 2, WHITE)]], [])
add("no", "(n)", [[disc(10, 10, 9.3, RED), line(6, 6, 14, 14, 2, WHITE), line(6, 14, 14, 6, 2, WHITE)]], [])


def star_shape(cx, cy, r, col):
    def f(x, y):
        a = math.atan2(y - cy, x - cx)
        d = math.hypot(x - cx, y - cy)
        lim = r * (0.55 + 0.45 * abs(math.cos(2.5 * (a + math.pi / 2))))
        return col if d <= lim else None
    return f


add("star", "(*)", [[star_shape(10, 10.5, 9, AMBER)], [star_shape(10, 10.5, 7.5, AMBER)]], [[0, 350], [1, 350]])
add("sun", "(sun)", [[disc(10, 10, 5, AMBER)] + [line(10 + 6.5 * math.cos(a), 10 + 6.5 * math.sin(a),
                                                     10 + 9 * math.cos(a), 10 + 9 * math.sin(a), 1.3, AMBER)
                                                for a in [i * math.pi / 4 for i in range(8)]],
                     [disc(10, 10, 5, AMBER)] + [line(10 + 6.5 * math.cos(a), 10 + 6.5 * math.sin(a),
                                                     10 + 9 * math.cos(a), 10 + 9 * math.sin(a), 1.3, AMBER)
                                                for a in [(i + 0.5) * math.pi / 4 for i in range(8)]]],
    [[0, 400], [1, 400]])
add("moon", "(moon)", [[disc(10, 10, 8, AMBER), disc(14, 7, 7, (0, 0, 0, 0))]], [])
add("cloud", "(rain)", [[disc(7, 9, 4, GREY), disc(12, 7, 5, GREY), disc(14, 10, 4, GREY), rect(7, 9, 14, 13, GREY),
                         line(7, 15, 6, 18, 1, TEAR), line(11, 15, 10, 18, 1, TEAR)],
                        [disc(7, 9, 4, GREY), disc(12, 7, 5, GREY), disc(14, 10, 4, GREY), rect(7, 9, 14, 13, GREY),
                         line(9, 15, 8, 18, 1, TEAR), line(13, 15, 12, 18, 1, TEAR)]], [[0, 200], [1, 200]])
add("coffee", "(coffee)", [[rect(4, 7, 14, 17, BROWN), ring(15, 11, 2.5, 1.2, BROWN), line(7, 2, 7, 5, 1, GREY)],
                           [rect(4, 7, 14, 17, BROWN), ring(15, 11, 2.5, 1.2, BROWN), line(10, 2, 10, 5, 1, GREY)]],
    [[0, 500], [1, 500]])
add("beer", "(beer)", [[rect(2, 6, 13, 18, AMBER), rect(2, 3, 13, 6, WHITE), ring(14, 11, 3, 1.2, GREY)]], [],
    size=(16, 20))
add("cake", "(cake)", [[rect(3, 9, 17, 17, PINK), rect(3, 12, 17, 13, WHITE), line(10, 4, 10, 9, 1.2, BLUE),
                        disc(10, 3, 1.2, AMBER)],
                       [rect(3, 9, 17, 17, PINK), rect(3, 12, 17, 13, WHITE), line(10, 4, 10, 9, 1.2, BLUE),
                        disc(10, 2.5, 1.6, RED)]], [[0, 150], [1, 150]], size=(24, 20))
add("gift", "(gift)", [[rect(3, 7, 17, 18, RED), rect(9, 7, 11, 18, AMBER), rect(3, 11, 17, 13, AMBER),
                        ring(8, 5, 2, 1, AMBER), ring(12, 5, 2, 1, AMBER)]], [])
add("flower", "(flower)", [[disc(10 + 4.5 * math.cos(a), 8 + 4.5 * math.sin(a), 3, PINK)
                            for a in [i * 2 * math.pi / 5 for i in range(5)]] + [disc(10, 8, 2.5, AMBER),
                                                                                line(10, 12, 10, 19, 1.3, GREEN)]], [])
add("music", "(music)", [[disc(6, 15, 2.5, BLACK), disc(14, 13, 2.5, BLACK), line(8.2, 15, 8.2, 4, 1.2, BLACK),
                          line(16.2, 13, 16.2, 2, 1.2, BLACK), line(8.2, 4, 16.2, 2, 1.8, BLACK)]], [])
add("sleep", "(zzz)", [face(BLUE, "closed", "flat"), face(BLUE, "closed", "o")], [[0, 900], [1, 900]])
add("coolgrin", "(cool)", [face(YELLOW, "glasses", "grin")], [])
add("sick", "(sick)", [face(GREEN, "flat", "wavy"), face(GREEN, "closed", "wavy")], [[0, 700], [1, 300]])
add("cold", "(cold)", [face(BLUE, "dot", "sealed")], [])
add("hot", "(hot)", [face(RED, "closed", "o", SWEAT), face(RED, "closed", "o")], [[0, 300], [1, 300]])
add("angel", "(angel)", [face(YELLOW, "closed", "smile", HALO)], [], size=(20, 20))
add("devil", "(devil)", [face(RED, "angry", "big", HORNS), face(RED, "angry", "grin", HORNS)], [[0, 250], [1, 500]])
add("inlove", "(love)", blink(YELLOW, "hearts", "smile"), [[0, 800], [1, 200]])
add("sweat", "(sweat)", [face(YELLOW, "flat", "slant", SWEAT)], [])
add("nerd", "(nerd)", [face(YELLOW, "wide", "big")], [])
add("shock", "(shock)", [face(YELLOW, "wide", "o"), face(YELLOW, "wide", "big")], [[0, 150], [1, 150]])
add("sleepy", "(sleepy)", [face(YELLOW, "flat", "o")], [])
add("evil", "(evil)", [face(YELLOW, "angry", "smile")], [])
add("dizzy", "(dizzy)", [face(YELLOW, "x", "wavy"), face(YELLOW, "x", "o")], [[0, 300], [1, 300]])
add("silly", "(silly)", [face(YELLOW, "odd", "tongue")], [])
add("shy", "(shy)", [face(YELLOW, "closed", "flat", BLUSH)], [])
add("smirk", "(smirk)", [face(YELLOW, "flat", "slant")], [])
add("ok", "(ok)", [[disc(10, 10, 9.3, GREEN), ring(10, 10, 5, 2, WHITE)]], [])
add("question", "(?)", [[disc(10, 10, 9.3, BLUE), arc(10, 7.5, 3.5, 150, 390, 1.8, WHITE), line(10, 11, 10, 13, 1.8, WHITE),
                         disc(10, 15.8, 1.1, WHITE)]], [])
add("bang", "(!)", [[disc(10, 10, 9.3, RED), line(10, 4, 10, 12, 2.2, WHITE), disc(10, 15.5, 1.3, WHITE)]],
    [[0, 500], [0, 500]])
add("clock", "(time)", [[disc(10, 10, 9, WHITE), ring(10, 10, 8.6, 1.2, DARK), line(10, 10, 10, 4, 1.2, DARK),
                         line(10, 10, 14, 10, 1.2, DARK)],
                        [disc(10, 10, 9, WHITE), ring(10, 10, 8.6, 1.2, DARK), line(10, 10, 10, 4, 1.2, DARK),
                         line(10, 10, 10, 15, 1.2, DARK)]], [[0, 1000], [1, 1000]])
add("phone", "(phone)", [[rect(6, 2, 14, 18, DARK), rect(7, 4, 13, 14, BLUE), disc(10, 16, 0.8, WHITE)]], [])
add("mail", "(mail)", [[rect(2, 5, 18, 15, WHITE), line(2, 5, 18, 5, 1, DARK), line(2, 15, 18, 15, 1, DARK),
                        line(2, 5, 2, 15, 1, DARK), line(18, 5, 18, 15, 1, DARK), line(2, 5, 10, 11, 1, DARK),
                        line(10, 11, 18, 5, 1, DARK)]], [])
add("pizza", "(pizza)", [[lambda x, y: AMBER if y >= 3 and abs(x - 10) <= (y - 3) * 0.45 and y <= 18 else None,
                          disc(9, 12, 1.3, RED), disc(11, 15.5, 1.3, RED)]], [])
add("ball", "(ball)", [[disc(10, 10, 8.5, WHITE), ring(10, 10, 8.5, 1, DARK), disc(10, 10, 2.5, DARK)]], [])
add("drink", "(drink)", [[lambda x, y: RED if 4 <= y <= 10 and abs(x - 10) <= (10 - y) * 0.9 + 0.6 else None,
                          line(10, 10, 10, 17, 1.2, GREY), line(6, 17, 14, 17, 1.4, GREY)]], [])
add("rainbow", "(rainbow)", [[arc(10, 16, 8, 180, 360, 1.6, RED), arc(10, 16, 6.4, 180, 360, 1.6, AMBER),
                              arc(10, 16, 4.8, 180, 360, 1.6, GREEN), arc(10, 16, 3.2, 180, 360, 1.6, BLUE)]], [])
add("snow", "(snow)", [[line(10, 2, 10, 18, 1.3, BLUE), line(3, 6, 17, 14, 1.3, BLUE), line(3, 14, 17, 6, 1.3, BLUE)]],
    [])
add("fire", "(fire)", [[disc(10, 13, 5, RED), lambda x, y: RED if y < 13 and abs(x - 10) <= (y - 2) * 0.45 else None,
                        disc(10, 14, 2.5, AMBER)],
                       [disc(10, 13, 5, RED), lambda x, y: RED if y < 13 and abs(x - 9) <= (y - 3) * 0.45 else None,
                        disc(10, 14, 3, AMBER)]], [[0, 120], [1, 180]])
add("bomb", "(bomb)", [[disc(9, 12, 6.5, DARK), line(12, 6, 15, 3, 1.2, BROWN), disc(16, 2.5, 1.3, AMBER)]], [])
add("money", "(money)", [[rect(2, 5, 18, 15, GREEN), disc(10, 10, 3, WHITE)]], [])
add("car", "(car)", [[rect(2, 9, 18, 14, RED), rect(5, 5, 14, 9, RED), disc(6, 15, 2, DARK), disc(14, 15, 2, DARK)]], [])
add("dog", "(dog)", [[disc(10, 11, 7, BROWN), disc(4, 6, 3, DARK), disc(16, 6, 3, DARK), disc(7.5, 9.5, 1, BLACK),
                      disc(12.5, 9.5, 1, BLACK), disc(10, 13, 1.5, BLACK)]], [])
add("catface", "(cat)", [[disc(10, 11, 7, GREY), lambda x, y: GREY if 2 <= y <= 7 and (abs(x - 5) <= (y - 2) * 0.6
                                                                                   or abs(x - 15) <= (y - 2) * 0.6) else None,
                          disc(7.5, 10, 1, BLACK), disc(12.5, 10, 1, BLACK), disc(10, 13, 0.9, PINK)]], [])
add("thinking", "(think)", [face(YELLOW, "dot", "flat", [disc(15, 16, 2.5, AMBER)])], [])
add("hug", "(hug)", [face(YELLOW, "closed", "smile", [line(1, 14, 6, 17, 2, AMBER), line(19, 14, 14, 17, 2, AMBER)])], [])
add("wave", "(wave)", [face(YELLOW, "dot", "smile", [disc(17, 6, 2.5, AMBER)]),
                       face(YELLOW, "dot", "smile", [disc(17, 9, 2.5, AMBER)])], [[0, 250], [1, 250]])

# Several codes for one picture: understood in texts, not offered on the keyboard.
add("smile", [":-)", "(:", "=)"], None, [[0, 2000], [1, 150], [0, 1000], [1, 150]], offered=False)
add("sad", [":-(", "=("], None, [[0, 1800], [1, 200]], offered=False)
add("wink", [";-)"], None, [[0, 600], [1, 900]], offered=False)
add("grin", [":-D", "=D"], None, [[0, 400], [1, 400]], offered=False)
add("tongue", [":-P"], None, [[0, 700], [1, 350]], offered=False)
add("kiss", [":-*"], None, [[0, 500], [1, 250]], offered=False)


def main():
    table = []
    drawn = set()
    max_w = max_h = 0
    files = []
    for e in ENTRIES:
        image = "emot_" + e["name"]
        if e["keys"] is not None and image not in drawn:
            drawn.add(image)
            w, h = e["size"]
            max_w, max_h = max(max_w, w), max(max_h, h)
            for scale, suffix in ((1, ""), (2, "@2x")):
                W, H, rows = render(e["keys"], w, h, scale)
                write_png(os.path.join(HERE, image + suffix + ".png"), W, H, rows)
                files.append(image + suffix + ".png")
        entry = {"Code": e["code"], "Animation": image + ".png", "Frames": e["frames"]}
        if e["offered"]:
            entry["Preview"] = e["preview"]
        table.append(entry)
    with open(os.path.join(HERE, "emots.json"), "w") as f:
        json.dump({"Emots": {"Emot": table, "emotMaxWidth": max_w, "emotMaxHeight": max_h}}, f, indent=1)
        f.write("\n")
    with open(os.path.join(HERE, "emoticons.qrc"), "w") as f:
        f.write("<RCC>\n    <qresource prefix=\"/emoticons\">\n        <file>emots.json</file>\n    </qresource>\n")
        f.write("    <qresource prefix=\"/images\">\n")
        for name in files:
            f.write("        <file>%s</file>\n" % name)
        f.write("    </qresource>\n</RCC>\n")
    print(len([e for e in ENTRIES if e["offered"]]), "offered,", len(drawn), "strips")


if __name__ == "__main__":
    main()
