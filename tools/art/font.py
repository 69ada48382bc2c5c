"""The editor's own lettering: one 5 x 7 pixel alphabet (with descenders),
drawn either as crisp pixels for small labels or as round strokes through
the same pixels for the logo and the headings.
"""

import math

from canvas import segment_distance

_GLYPHS = """
A .###. #...# #...# ##### #...# #...# #...#
B ####. #...# #...# ####. #...# #...# ####.
C .###. #...# #.... #.... #.... #...# .###.
D ####. #...# #...# #...# #...# #...# ####.
E ##### #.... #.... ####. #.... #.... #####
F ##### #.... #.... ####. #.... #.... #....
G .###. #...# #.... #..## #...# #...# .####
H #...# #...# #...# ##### #...# #...# #...#
I ### .#. .#. .#. .#. .#. ###
J ..### ...#. ...#. ...#. ...#. #..#. .##..
K #...# #..#. #.#.. ##... #.#.. #..#. #...#
L #.... #.... #.... #.... #.... #.... #####
M #...# ##.## #.#.# #.#.# #...# #...# #...#
N #...# #...# ##..# #.#.# #..## #...# #...#
O .###. #...# #...# #...# #...# #...# .###.
P ####. #...# #...# ####. #.... #.... #....
Q .###. #...# #...# #...# #.#.# #..#. .##.#
R ####. #...# #...# ####. #.#.. #..#. #...#
S .#### #.... #.... .###. ....# ....# ####.
T ##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..
U #...# #...# #...# #...# #...# #...# .###.
V #...# #...# #...# #...# #...# .#.#. ..#..
W #...# #...# #...# #.#.# #.#.# #.#.# .#.#.
X #...# #...# .#.#. ..#.. .#.#. #...# #...#
Y #...# #...# .#.#. ..#.. ..#.. ..#.. ..#..
Z ##### ....# ...#. ..#.. .#... #.... #####
0 .###. #...# #..## #.#.# ##..# #...# .###.
1 .#. ##. .#. .#. .#. .#. ###
2 .###. #...# ....# ...#. ..#.. .#... #####
3 ####. ....# ....# .###. ....# ....# ####.
4 ...#. ..##. .#.#. #..#. ##### ...#. ...#.
5 ##### #.... ####. ....# ....# #...# .###.
6 ..##. .#... #.... ####. #...# #...# .###.
7 ##### ....# ...#. ..#.. .#... .#... .#...
8 .###. #...# #...# .###. #...# #...# .###.
9 .###. #...# #...# .#### ....# ...#. .##..
a ..... ..... .###. ....# .#### #...# .####
b #.... #.... ####. #...# #...# #...# ####.
c ..... ..... .###. #.... #.... #.... .###.
d ....# ....# .#### #...# #...# #...# .####
e ..... ..... .###. #...# ##### #.... .###.
f ..## .#.. #### .#.. .#.. .#.. .#..
g ..... ..... .#### #...# #...# #...# .#### ....# .###.
h #.... #.... ####. #...# #...# #...# #...#
i # . # # # # #
j ..# ... ..# ..# ..# ..# ..# ..# ##.
k #... #... #..# #.#. ##.. #.#. #..#
l ##. .#. .#. .#. .#. .#. .##
m ..... ..... ##.#. #.#.# #.#.# #.#.# #.#.#
n .... .... ###. #..# #..# #..# #..#
o ..... ..... .###. #...# #...# #...# .###.
p ..... ..... ####. #...# #...# #...# ####. #.... #....
q ..... ..... .#### #...# #...# #...# .#### ....# ....#
r .... .... #.## ##.. #... #... #...
s .... .... .### #... .##. ...# ###.
t .#.. .#.. #### .#.. .#.. .#.. ..##
u .... .... #..# #..# #..# #..# .###
v ..... ..... #...# #...# #...# .#.#. ..#..
w ..... ..... #...# #...# #.#.# #.#.# .#.#.
x ..... ..... #...# .#.#. ..#.. .#.#. #...#
y .... .... #..# #..# #..# #..# .### ...# ###.
z ..... ..... ##### ...#. ..#.. .#... #####
. . . . . . . #
, .. .. .. .. .. .. .# #.
: . . # . . # .
' # # . . . . .
! # # # # # . #
- ... ... ... ### ... ... ...
+ ..... ..... ..#.. .###. ..#.. ..... .....
/ ....# ....# ...#. ..#.. .#... #.... #....
( .# #. #. #. #. #. .#
) #. .# .# .# .# .# #.
© .#####. #.....# #.###.# #.#...# #.###.# #.....# .#####.
"""

SPACE_WIDTH = 3
CAP_HEIGHT = 7


def _parse():
    glyphs = {}
    for line in _GLYPHS.strip().splitlines():
        char, *rows = line.split(" ")
        glyphs[char] = [[c == "#" for c in row] for row in rows]
    glyphs[" "] = [[False] * SPACE_WIDTH]
    return glyphs


GLYPHS = _parse()


def glyph_width(char):
    return len(GLYPHS[char][0])


def text_width(text, scale=1, bold=False, spacing=1):
    """Width in pixels of text drawn at this scale."""
    if not text:
        return 0
    advance = spacing + (1 if bold else 0)  # a bold glyph is one pixel wider
    cells = sum(glyph_width(c) for c in text) + advance * (len(text) - 1)
    return int(round(cells * scale)) + (1 if bold else 0)


def pixel_text(canvas, x, y, text, colour, bold=False):
    """Crisp 1:1 lettering; y is the top of the capitals."""
    for char in text:
        for row, cells in enumerate(GLYPHS[char]):
            for col, on in enumerate(cells):
                if on:
                    canvas.put(x + col, y + row, colour)
                    if bold:
                        canvas.put(x + col + 1, y + row, colour)
        x += glyph_width(char) + 1 + (1 if bold else 0)


def _strokes(char):
    """Segments through the glyph's pixels: each lit pixel joins its lit
    neighbours, diagonals only where no corner already joins them."""
    cells = GLYPHS[char]
    lit = {(c, r) for r, row in enumerate(cells) for c, on in enumerate(row) if on}
    segments = []
    for (c, r) in sorted(lit):
        joined = False
        for dc, dr in ((1, 0), (0, 1)):
            if (c + dc, r + dr) in lit:
                segments.append((c, r, c + dc, r + dr))
                joined = True
        for dc in (1, -1):
            if (c + dc, r + 1) in lit and (c + dc, r) not in lit and (c, r + 1) not in lit:
                segments.append((c, r, c + dc, r + 1))
                joined = True
        if not joined:
            segments.append((c, r, c, r))
    return segments


def stroke_text(canvas, x, y, text, colour, scale, weight=None, spacing=1):
    """Lettering of round strokes; one font pixel spans scale pixels and the
    stroke is weight pixels wide. y is the top of the capitals."""
    weight = scale * 0.9 if weight is None else weight
    half = weight / 2.0
    for char in text:
        segs = [(x + (a + 0.5) * scale, y + (b + 0.5) * scale, x + (c + 0.5) * scale, y + (d + 0.5) * scale)
                for a, b, c, d in _strokes(char)] if char != " " else []
        if segs:
            xs = [s[0] for s in segs] + [s[2] for s in segs]
            ys = [s[1] for s in segs] + [s[3] for s in segs]
            bbox = (min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half)

            def distance(px, py, segs=segs):
                return min(segment_distance(px, py, *s) for s in segs) - half

            canvas.shape(bbox, distance, colour)
        x += (glyph_width(char) + spacing) * scale


def stroke_width(text, scale, spacing=1):
    if not text:
        return 0.0
    return (sum(glyph_width(c) for c in text) + spacing * (len(text) - 1)) * scale


def centred(text, centre, scale=1, bold=False):
    """Left edge that centres crisp text on centre."""
    return int(math.floor(centre - text_width(text, scale, bold) / 2.0 + 0.5))
