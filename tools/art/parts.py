"""Pieces of the editor's art: knob bodies with their scales, the handles
the kit moves over them, the two-frame switch bitmaps and small icons.

A knob's handle travels on a circle inside the knob's rectangle over a
270 degree sweep: value 0 at seven o'clock, 0.5 at twelve, 1 at five
o'clock (clockwise). The scales are painted for that sweep.
"""

import math

from canvas import KEY, Canvas, mix, q, qcos, qsin

GOLD_LIGHT = (255, 228, 140)
GOLD = (222, 176, 72)
GOLD_DARK = (150, 104, 28)
CAP_FACE = (30, 27, 24)  # the dark knob caps; the golden handles are drawn for it
CREAM_FACE = (226, 216, 190)  # the small knobs' caps, for the dark handle
INK = (52, 33, 8)  # lettering on the gold panel
CREAM = (236, 226, 200)  # lettering on the dark body


def knob_angle(value):
    """Angle in radians (counter-clockwise from three o'clock) of a value."""
    return math.radians(225.0 - 270.0 * value)


def knob_scale(c, cx, cy, r_in, r_out, colour, ticks=11, major=(0, 5, 10), width=1.2):
    """Scale ticks between radii r_in and r_out; the major ones reach further in."""
    for i in range(ticks):
        a = knob_angle(i / (ticks - 1))
        inner = r_in - (1.5 if i in major else 0.0)
        c.line(cx + qcos(a) * inner, cy - qsin(a) * inner, cx + qcos(a) * r_out, cy - qsin(a) * r_out,
               width + (0.4 if i in major else 0.0), colour)


def knob_body(c, rect, face, rim_light, rim_dark, shadow=(0, 0, 0)):
    """A round cap filling the knob's rectangle: a drop shadow, a lit rim
    and a flat face, on which the handle reads as the pointer."""
    x0, y0, x1, y1 = rect
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    r = (x1 - x0) / 2.0
    for k in range(3):  # a soft drop shadow, light from the upper left
        c.disc(cx + 1.0, cy + 1.8, r + 2.5 - k, shadow, 0.18)

    def rim(x, y):
        t = ((x - cx) + (y - cy)) / (2.0 * r) * 0.7 + 0.5  # light from the upper left
        return mix(rim_light, rim_dark, max(0.0, min(1.0, t)))

    c.disc(cx, cy, r, rim)
    c.disc(cx, cy, r - max(1.5, r * 0.08), face)
    return cx, cy, r


def handle_dot(size, light, dark):
    """A round handle with hard edges (the kit draws it on any cap)."""
    c = Canvas(size, size, KEY)
    centre, radius = size / 2.0, size / 2.0 - 0.3
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - centre, y + 0.5 - centre)
            if d <= radius:
                t = ((x + 0.5 - centre) + (y + 0.5 - centre)) / (2.0 * radius) + 0.5
                colour = mix(light, dark, max(0.0, min(1.0, t)))
                if d > radius - 1.0:
                    colour = mix(colour, dark, 0.55)
                c.put(x, y, colour)
    return c


def handle_glow(width, height, core, glow, face):
    """A golden glow pre-blended on the dark cap; where it fades out the
    key colour takes over, so the cap shows through."""
    c = Canvas(width, height, KEY)
    cx, cy = width / 2.0, height / 2.0
    for y in range(height):
        for x in range(width):
            dx, dy = (x + 0.5 - cx) / (width / 2.0), (y + 0.5 - cy) / (height / 2.0)
            d = math.hypot(dx, dy)
            if d < 0.3:
                colour = mix(core, glow, d / 0.3)
            else:
                strength = q(max(0.0, 1.0 - (d - 0.3) / 0.7) ** 1.6)
                if strength < 0.08:
                    continue
                colour = mix(face, glow, strength)
            c.put(x, y, colour)
    return c


def two_frames(width, height, draw):
    """An on/off bitmap: draw(canvas, top, on) paints each half."""
    c = Canvas(width, height)
    half = height // 2
    draw(c, 0, False)
    draw(c, half, True)
    return c


def toggle(c, top, on):
    """A lever switch: grey lever on the left when off, gold lever and a lit
    lamp when on."""
    w, h = c.width, c.height // 2
    c.fill_rect(0, top, w, top + h, (14, 12, 10))
    c.round_rect(0.5, top + 0.5, w - 0.5, top + h - 0.5, 3.0, (96, 84, 60))
    c.round_rect(1.5, top + 1.5, w - 1.5, top + h - 1.5, 2.0, (22, 20, 17))
    if on:
        c.round_rect(3.0, top + 4.0, 10.0, top + h - 4.0, 1.5, (255, 176, 40))
        c.round_rect(12.0, top + 2.0, w - 2.0, top + h - 2.0, 2.0, GOLD)
        c.line(14.0, top + 3.5, w - 4.0, top + 3.5, 1.0, GOLD_LIGHT)
    else:
        c.round_rect(3.0, top + 4.0, 10.0, top + h - 4.0, 1.5, (60, 40, 20))
        c.round_rect(2.0, top + 2.0, 13.0, top + h - 2.0, 2.0, (128, 124, 118))
        c.line(4.0, top + 3.5, 11.0, top + 3.5, 1.0, (176, 172, 166))


def play_button(c, top, on):
    """The play triangle: dark when stopped, lit when playing."""
    w, h = c.width, c.height // 2
    c.fill_rect(0, top, w, top + h, (8, 8, 8))
    c.round_rect(0.5, top + 0.5, w - 0.5, top + h - 0.5, 3.0, (200, 160, 60) if on else (80, 74, 64))
    c.round_rect(1.5, top + 1.5, w - 1.5, top + h - 1.5, 2.0, (240, 214, 140) if on else (28, 26, 24))
    tri = [(10.0, top + 2.5), (10.0, top + h - 2.5), (17.5, top + h / 2.0)]
    c.polygon(tri, (30, 22, 8) if on else (110, 106, 100))


def filter_button(c, top, on):
    """A check box: grey mark when the style is hidden, yellow when shown."""
    w, h = c.width, c.height // 2
    c.fill_rect(0, top, w, top + h, (8, 8, 8))
    box = (7.5, top + 0.5, 18.5, top + h - 0.5)
    c.round_rect(*box, 2.0, (250, 214, 40) if on else (92, 92, 92))
    c.round_rect(box[0] + 1, box[1] + 1, box[2] - 1, box[3] - 1, 1.5, (26, 24, 18) if on else (22, 22, 22))
    mark = (250, 220, 50) if on else (120, 120, 120)
    c.line(9.8, top + 6.0, 12.2, top + 8.6, 1.7, mark)
    c.line(12.2, top + 8.6, 16.6, top + 3.0, 1.7, mark)


def robot(c, x, y, colour, eyes):
    """A little robot, 28 x 36 from (x, y): antenna, head, body."""
    c.line(x + 14, y + 1, x + 14, y + 6, 1.5, colour)
    c.disc(x + 14, y + 1.5, 1.8, eyes)
    c.round_rect(x + 5, y + 6, x + 23, y + 19, 2.5, colour)
    c.disc(x + 10.5, y + 11.5, 2.0, eyes)
    c.disc(x + 17.5, y + 11.5, 2.0, eyes)
    c.fill_rect(x + 9, y + 15, x + 20, y + 16, (30, 27, 24))
    for k in range(4):
        c.fill_rect(x + 10 + 3 * k, y + 14, x + 11 + 3 * k, y + 17, (30, 27, 24))
    c.fill_rect(x + 12, y + 19, x + 16, y + 21, colour)
    c.round_rect(x + 3, y + 21, x + 25, y + 33, 2.0, colour)
    c.line(x + 1.5, y + 23, x - 1.0, y + 31, 2.0, colour)
    c.line(x + 26.5, y + 23, x + 29.0, y + 31, 2.0, colour)
    c.disc(x + 14, y + 27, 2.5, eyes)


def graduate_cap(c, x, y, colour, tassel):
    """A mortarboard, 36 x 30 from (x, y): the board, the skull cap, the tassel."""
    board = [(x + 18, y + 2), (x + 36, y + 10), (x + 18, y + 18), (x + 0, y + 10)]
    c.polygon([(x + 8, y + 13), (x + 28, y + 13), (x + 28, y + 23), (x + 18, y + 27), (x + 8, y + 23)],
              mix(colour, (0, 0, 0), 0.25))
    c.polygon(board, colour)
    c.line(x + 18, y + 10, x + 31, y + 13, 1.2, tassel)
    c.line(x + 31, y + 13, x + 31, y + 23, 1.2, tassel)
    c.polygon([(x + 29.5, y + 23), (x + 32.5, y + 23), (x + 33.5, y + 28), (x + 28.5, y + 28)], tassel)
    c.disc(x + 18, y + 10, 1.6, tassel)
