"""The 800 x 362 background: every label and knob body at its control's place.

The rectangles are those the editor puts its controls on (left, top, right,
bottom); the kit draws only the handles, switches and texts over them.
"""

from canvas import Canvas, mix
from font import centred, pixel_text, stroke_text, stroke_width, text_width
import parts
from parts import CAP_FACE, CREAM, CREAM_FACE, GOLD, GOLD_DARK, GOLD_LIGHT, INK

WIDTH, HEIGHT = 800, 362
STRIP_BOTTOM = 48  # the logo strip; the status texts sit at 304-550, 1-46
RIFF_PANEL = 600   # from here on the black riff panel

STATUS_AREA = (302, 0, 552, 47)
SLIDER = (50, 84, 360, 92)
SLIDER_HANDLE = 8
ROOM_KNOB = (434, 65, 458, 89)
DYNAMICS_KNOB = (526, 65, 550, 89)
PORTAMENTO_KNOB = (52, 246, 112, 306)
PANEL_KNOBS = [
    ("STRUM", (148, 120, 198, 170)), ("RELEASE", (230, 120, 280, 170)), ("GAIN", (309, 119, 359, 169)),
    ("LOW", (148, 200, 198, 250)), ("MID", (230, 200, 280, 250)), ("HIGH", (309, 200, 359, 250)),
    ("ATTACK", (148, 281, 198, 331)), ("LOW FQ", (230, 281, 280, 331)), ("HI FQ", (309, 281, 359, 331)),
]
NOTES = [("STRUM", "strums chords"), ("RELEASE", "note aftertouch"), ("GAIN", "distortion or fuzz")]
SWITCHES = [("MAJOR/MINOR", (101, 129, 126, 141)), ("HAMMER/PULL", (101, 154, 126, 166)),
            ("PORTAMENTO", (101, 179, 126, 191))]
ABOUT_BUTTON = (540, 302, 590, 352)
PATTERN_LIST = (610, 47, 763, 240)
FILTERS = [("ROCK", (610, 255, 635, 267)), ("METAL", (610, 270, 635, 282)),
           ("POP", (685, 255, 710, 267)), ("MELODY", (685, 270, 710, 282))]
PLAY_BUTTON = (610, 300, 635, 312)
DRAG_BOX = (645, 297, 735, 317)
GOLD_PANEL = (132, 100, 596, 357)

BODY_TOP, BODY_BOTTOM = (50, 44, 38), (30, 26, 22)
STRIP_TOP, STRIP_BOTTOM_COLOUR = (24, 21, 18), (8, 7, 6)
STATUS_PLAIN = (6, 5, 4)
GREY_TEXT = (150, 146, 138)


def paint():
    c = Canvas(WIDTH, HEIGHT)
    body(c)
    logo_strip(c)
    human_slider(c)
    small_knob(c, ROOM_KNOB, "ROOM SOUND", "DRY", "AIR")
    small_knob(c, DYNAMICS_KNOB, "VELOCITY DYNAMICS", "HARD", "SOFT")
    switches(c)
    portamento_knob(c)
    gold_panel(c)
    riff_panel(c)
    return c


def body(c):
    c.vgradient(0, STRIP_BOTTOM, RIFF_PANEL, HEIGHT, BODY_TOP, BODY_BOTTOM)
    c.grain(0, STRIP_BOTTOM, RIFF_PANEL, HEIGHT, 5.0, 9, streak=0.92)


def logo_strip(c):
    c.vgradient(0, 0, RIFF_PANEL, STRIP_BOTTOM, STRIP_TOP, STRIP_BOTTOM_COLOUR)
    c.fill_rect(0, STRIP_BOTTOM - 1, RIFF_PANEL, STRIP_BOTTOM, GOLD_DARK)
    c.fill_rect(0, STRIP_BOTTOM, RIFF_PANEL, STRIP_BOTTOM + 1, (12, 10, 8))
    # The logo: gold strokes over a dark shadow.
    scale, x, y = 4.0, 12.0, 6.0
    stroke_text(c, x + 1.5, y + 1.5, "ZENDRASIL", (0, 0, 0), scale, weight=3.6, spacing=1.4)
    stroke_text(c, x, y, "ZENDRASIL", lambda px, py: mix(GOLD_LIGHT, GOLD_DARK, (py - y) / (7 * scale)),
                scale, weight=3.4, spacing=1.4)
    pixel_text(c, 14, 37, "ELECTRIC GUITAR INSTRUMENT", (170, 150, 110))
    # The status texts' area stays plain, so the kit's gold frames read on it.
    x0, y0, x1, y1 = STATUS_AREA
    c.fill_rect(x0, y0, x1, y1, STATUS_PLAIN)
    c.fill_rect(x0 - 1, y0, x0, y1, (60, 50, 30))
    c.fill_rect(x1, y0, x1 + 1, y1, (60, 50, 30))
    pixel_text(c, 562, 10, "VSTi", (120, 106, 80))
    pixel_text(c, 560, 26, "1.1.2", (90, 80, 62))


def human_slider(c):
    x0, y0, x1, y1 = SLIDER
    mid = (y0 + y1) / 2.0
    parts.robot(c, 12, 56, (178, 184, 190), (90, 200, 255))
    parts.graduate_cap(c, 366, 60, (70, 76, 96), GOLD)
    pixel_text(c, x0, 71, "ROBOT", CREAM, bold=True)
    pixel_text(c, x1 - text_width("HUMAN", bold=True), 71, "HUMAN", CREAM, bold=True)
    label = "timing and feel"
    pixel_text(c, centred(label, (x0 + x1) / 2.0), 71, label, GREY_TEXT)
    # The groove the handle rides in, a little wider than its travel.
    c.round_rect(x0 - 3.0, mid - 2.5, x1 + 3.0, mid + 2.5, 2.5, (8, 7, 6))
    c.line(x0 - 1.0, mid + 2.6, x1 + 1.0, mid + 2.6, 1.0, (80, 70, 56))
    for i in range(11):
        cx = x0 + SLIDER_HANDLE / 2.0 + (x1 - x0 - SLIDER_HANDLE) * i / 10.0
        tall = i in (0, 5, 10)
        c.line(cx, y1 + 3.0, cx, y1 + (7.0 if tall else 5.0), 1.2, (150, 130, 90))


def small_knob(c, rect, title, low, high):
    cx, cy, r = parts.knob_body(c, rect, CREAM_FACE, (255, 250, 236), (120, 110, 92))
    parts.knob_scale(c, cx, cy, r + 2.0, r + 4.5, GOLD, width=1.0)
    pixel_text(c, centred(title, cx), STRIP_BOTTOM + 3, title, CREAM)
    y = int(cy + r * 0.55)
    pixel_text(c, int(cx - r - 4 - text_width(low)), y, low, GREY_TEXT)
    pixel_text(c, int(cx + r + 5), y, high, GREY_TEXT)


def switches(c):
    # An engraved frame holds the three switches and their names.
    c.round_rect(5.5, 118.5, 130.5, 202.5, 5.0, (70, 60, 44))
    c.round_rect(6.5, 119.5, 129.5, 201.5, 4.0, (24, 21, 18))
    for name, (x0, y0, x1, y1) in SWITCHES:
        c.fill_rect(x0 - 1, y0 - 1, x1 + 1, y1 + 1, (10, 9, 8))
        pixel_text(c, x0 - 6 - text_width(name, bold=True), (y0 + y1) // 2 - 3, name, CREAM, bold=True)


def portamento_knob(c):
    cx, cy, r = parts.knob_body(c, PORTAMENTO_KNOB, CAP_FACE, (120, 112, 100), (10, 9, 8))
    parts.knob_scale(c, cx, cy, r + 3.0, r + 7.0, GOLD, width=1.4)
    title = "PORTAMENTO"
    pixel_text(c, centred(title, cx, bold=True), PORTAMENTO_KNOB[1] - 19, title, CREAM, bold=True)
    y = PORTAMENTO_KNOB[3] + 3
    pixel_text(c, int(cx - r * 0.72 - text_width("FAST")), y, "FAST", GREY_TEXT)
    pixel_text(c, int(cx + r * 0.72 + 1), y, "SLOW", GREY_TEXT)
    label = "slide speed"
    pixel_text(c, centred(label, cx), y + 12, label, GREY_TEXT)


def gold_panel(c):
    x0, y0, x1, y1 = GOLD_PANEL
    c.round_rect(x0 + 2, y0 + 3, x1 + 2, y1 + 3, 7.0, (0, 0, 0), 0.5)

    def plate(x, y):
        t = (y - y0) / (y1 - y0)
        return mix((232, 190, 92), (184, 136, 52), t)

    c.round_rect(x0, y0, x1, y1, 7.0, GOLD_LIGHT)
    c.round_rect(x0 + 1, y0 + 1, x1, y1, 6.0, GOLD_DARK)
    c.round_rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 6.0, plate)
    c.grain(x0 + 3, y0 + 3, x1 - 3, y1 - 3, 6.0, 4, streak=0.96)
    for sx, sy in ((x0 + 8, y0 + 8), (x1 - 8, y0 + 8), (x0 + 8, y1 - 8)):  # the "i" takes the fourth corner
        c.disc(sx, sy, 3.0, GOLD_DARK)
        c.line(sx - 1.8, sy + 1.8, sx + 1.8, sy - 1.8, 1.0, (90, 60, 16))
    for name, rect in PANEL_KNOBS:
        cx, cy, r = parts.knob_body(c, rect, CAP_FACE, (110, 100, 86), (8, 7, 6), shadow=(70, 44, 8))
        parts.knob_scale(c, cx, cy, r + 2.5, r + 5.5, INK, width=1.2)
        pixel_text(c, centred(name, cx, bold=True), rect[3] + 3, name, INK, bold=True)
    heading(c, "3 BAND EQUALIZER", 185)
    heading(c, "HAND PALM MUTE", 265)
    notes(c)
    emblem(c)
    about_button(c)


def heading(c, text, y):
    """A section name between two rules, centred over the knob row."""
    left, right = PANEL_KNOBS[3][1][0], PANEL_KNOBS[5][1][2]
    centre = (left + right) / 2.0
    w = text_width(text, bold=True)
    x = centred(text, centre, bold=True)
    pixel_text(c, x, y, text, INK, bold=True)
    rule = mix(INK, (200, 150, 60), 0.35)
    c.fill_rect(left + 8, y + 3, x - 6, y + 4, rule)
    c.fill_rect(x + w + 5, y + 3, right - 8, y + 4, rule)


def notes(c):
    """A brace from the top row to what its three knobs do."""
    top, bottom = 121, 169
    bx = 372
    mid = (top + bottom) / 2.0
    c.line(bx - 5, top, bx - 1, top + 3, 1.3, INK)
    c.line(bx - 1, top + 3, bx - 1, mid - 3, 1.3, INK)
    c.line(bx - 1, mid - 3, bx + 3, mid, 1.3, INK)
    c.line(bx + 3, mid, bx - 1, mid + 3, 1.3, INK)
    c.line(bx - 1, mid + 3, bx - 1, bottom - 3, 1.3, INK)
    c.line(bx - 1, bottom - 3, bx - 5, bottom, 1.3, INK)
    y = 124
    for name, note in NOTES:
        pixel_text(c, bx + 10, y, name, INK, bold=True)
        pixel_text(c, bx + 10 + text_width(name, bold=True) + 6, y, note, INK)
        y += 16


def emblem(c):
    """The logo pressed into the plate."""
    scale, x, y = 2.6, 404.0, 214.0
    stroke_text(c, x + 1, y + 1, "ZENDRASIL", (250, 214, 120), scale, weight=2.2, spacing=1.4)
    stroke_text(c, x, y, "ZENDRASIL", (168, 124, 44), scale, weight=2.2, spacing=1.4)
    pixel_text(c, centred("GUITAR", x + stroke_width("ZENDRASIL", scale, 1.4) / 2.0), int(y) + 25, "GUITAR",
               (168, 124, 44))


def about_button(c):
    x0, y0, x1, y1 = ABOUT_BUTTON
    cx, cy, r = (x0 + x1) / 2.0, (y0 + y1) / 2.0, (x1 - x0) / 2.0
    c.disc(cx + 1.0, cy + 1.8, r + 1.0, (70, 44, 8), 0.5)
    c.disc(cx, cy, r - 1.0, GOLD_LIGHT)
    c.disc(cx, cy, r - 2.5, GOLD_DARK)
    c.disc(cx, cy, r - 5.0, (28, 24, 20))
    w = stroke_width("i", 4.0)
    stroke_text(c, cx - w / 2.0, cy - 14.0, "i", GOLD_LIGHT, 4.0, weight=4.4)
    pixel_text(c, centred("ABOUT", cx), int(y0) - 11, "ABOUT", INK)


def riff_panel(c):
    c.fill_rect(RIFF_PANEL, 0, WIDTH, HEIGHT, (0, 0, 0))
    c.fill_rect(RIFF_PANEL, 0, RIFF_PANEL + 1, HEIGHT, GOLD_DARK)
    c.fill_rect(RIFF_PANEL + 1, 0, RIFF_PANEL + 2, HEIGHT, (30, 24, 14))
    title = "RIFF PATTERNS"
    scale = 1.6
    x = (PATTERN_LIST[0] + PATTERN_LIST[2]) / 2.0 - stroke_width(title, scale) / 2.0
    stroke_text(c, x, 12, title, GOLD, scale, weight=1.9)
    x0, y0, x1, y1 = PATTERN_LIST
    c.fill_rect(x0 - 2, y0 - 2, x1 + 2, y1 + 2, GOLD_DARK)
    c.fill_rect(x0 - 1, y0 - 1, x1 + 1, y1 + 1, (0, 0, 0))
    c.fill_rect(x0, y0, x1, y1, (18, 18, 18))
    hint = "choose a riff"
    pixel_text(c, centred(hint, (x0 + x1) / 2.0), (y0 + y1) // 2 - 3, hint, (70, 70, 70))
    pixel_text(c, x0, 245, "show styles", GREY_TEXT)
    for name, (bx0, by0, bx1, by1) in FILTERS:
        pixel_text(c, bx1 + 4, (by0 + by1) // 2 - 3, name, CREAM, bold=True)
    px0, py0, px1, py1 = PLAY_BUTTON
    pixel_text(c, centred("PLAY", (px0 + px1) / 2.0, bold=True), py1 + 5, "PLAY", CREAM, bold=True)
    dx0, dy0, dx1, dy1 = DRAG_BOX
    c.fill_rect(dx0 - 1, dy0 - 1, dx1 + 1, dy1 + 1, (110, 110, 110))
    c.fill_rect(dx0, dy0, dx1, dy1, (50, 50, 50))
    hint = "drag into your song"
    pixel_text(c, centred(hint, (dx0 + dx1) / 2.0), dy1 + 5, hint, GREY_TEXT)
    pixel_text(c, 613, 345, "Valdrecht Software", (90, 84, 74))
