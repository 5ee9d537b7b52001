"""Shapes for the drawn images: point-in-shape tests in points, and render() that paints layers
of them at 1x and 2x, sampled four times a side for antialiasing."""
import os

from draw_search_button_images import png

HERE = os.path.dirname(os.path.abspath(__file__))


def render(name, size, layers):
    """layers: list of (test(px, py) in points -> bool, (r, g, b, a)); later layers paint over."""
    for scale, suffix in ((1, ""), (2, "@2x")):
        w, h = size[0] * scale, size[1] * scale

        def pixel(x, y):
            acc = [0.0, 0.0, 0.0, 0.0]
            n = 4
            for i in range(n):
                for j in range(n):
                    px = (x + (i + 0.5) / n) / scale
                    py = (y + (j + 0.5) / n) / scale
                    colour = None
                    for test, c in layers:
                        if test(px, py):
                            colour = c
                    if colour:
                        a = colour[3] / 255
                        for k in range(3):
                            acc[k] += colour[k] * a
                        acc[3] += a
            if acc[3] == 0:
                return (0, 0, 0, 0)
            return (round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]),
                    round(255 * acc[3] / (n * n)))

        png(os.path.join(HERE, name + suffix + ".png"), w, h, pixel)


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rounded(x0, y0, x1, y1, r):
    def test(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return test


def segment(ax, ay, bx, by, width):
    def test(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (width / 2) ** 2
    return test


def polygon(points):
    def test(x, y):
        inside = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return inside
    return test


def lighter(c, t=0.35):
    return tuple(round(c[k] + (255 - c[k]) * t) for k in range(3)) + (c[3],)
