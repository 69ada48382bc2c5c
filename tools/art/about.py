"""The 600 x 362 about picture: the logo, the version and the maker."""

from canvas import Canvas, mix
from font import centred, pixel_text, stroke_text, stroke_width
from parts import GOLD, GOLD_DARK, GOLD_LIGHT, CREAM

WIDTH, HEIGHT = 600, 362


def paint():
    c = Canvas(WIDTH, HEIGHT)
    c.vgradient(0, 0, WIDTH, HEIGHT, (30, 26, 22), (6, 5, 4))
    c.grain(0, 0, WIDTH, HEIGHT, 4.0, 7, streak=0.9)
    c.round_rect(10.5, 10.5, WIDTH - 10.5, HEIGHT - 10.5, 8.0, GOLD_DARK)
    c.round_rect(12.0, 12.0, WIDTH - 12.0, HEIGHT - 12.0, 7.0, (14, 12, 10))
    strings(c)

    scale = 7.0
    logo = "ZENDRASIL"
    x = WIDTH / 2.0 - stroke_width(logo, scale, spacing=1.4) / 2.0
    y = 64.0
    stroke_text(c, x + 3, y + 3, logo, (0, 0, 0), scale, weight=6.4, spacing=1.4)
    stroke_text(c, x, y, logo, lambda px, py: mix(GOLD_LIGHT, GOLD_DARK, (py - y) / (7 * scale)),
                scale, weight=6.0, spacing=1.4)

    centre_stroke(c, "Version 1.1.2", 146.0, CREAM, 1.6)
    centre_stroke(c, "Valdrecht Software", 232.0, GOLD_LIGHT, 2.0)
    lines = [
        (130, "ELECTRIC GUITAR INSTRUMENT", GOLD, True),
        (218, "made by", (150, 140, 120), False),
        (262, "a sampled electric guitar: chords, riffs and solo playing", CREAM, False),
        (276, "sound, instrument and editor by Valdrecht Software", CREAM, False),
        (300, "\u00a9 Valdrecht Software. All rights reserved.", (150, 140, 120), False),
        (330, "click to close", (110, 104, 92), False),
    ]
    for y, text, colour, bold in lines:
        pixel_text(c, centred(text, WIDTH / 2.0, bold=bold), y, text, colour, bold=bold)
    return c


def centre_stroke(c, text, y, colour, scale):
    x = WIDTH / 2.0 - stroke_width(text, scale) / 2.0
    stroke_text(c, x + 1, y + 1, text, (0, 0, 0), scale, weight=scale)
    stroke_text(c, x, y, text, colour, scale, weight=scale * 0.95)


def strings(c):
    """Six guitar strings across the picture, thicker towards the bass."""
    for k in range(6):
        y = 180.0 + k * 5.0
        width = 0.8 + (5 - k) * 0.25
        c.line(40.0, y, WIDTH - 40.0, y, width, mix((200, 190, 170), (150, 120, 70), (5 - k) / 5.0))
    for x in (140.0, 300.0, 460.0):
        c.line(x, 176.0, x, 208.0, 2.0, (90, 80, 60))
