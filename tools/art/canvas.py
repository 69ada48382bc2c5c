"""An RGB canvas with the few drawing operations the editor's art needs.

Every shape is drawn from a signed distance (negative inside), so edges get
one pixel of anti-aliasing without supersampling. Only integer arithmetic
and correctly rounded float operations decide a pixel; the few sines and
cosines are rounded to 1/4096 first, so a libm that differs in the last bit
cannot change the output.
"""

import math
import struct
import zlib

KEY = (255, 0, 255)  # the handles' transparent colour; nothing else may use it


def q(value):
    """Rounds a transcendental result so that every libm gives the same."""
    return round(value * 4096.0) / 4096.0


def qcos(angle):
    return q(math.cos(angle))


def qsin(angle):
    return q(math.sin(angle))


def mix(a, b, t):
    """Colour between a (t = 0) and b (t = 1)."""
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


class Lcg:
    """A fixed pseudo-random sequence for textures (same on every machine)."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state >> 8  # 24 bits

    def unit(self):
        """A value in [-1, 1)."""
        return self.next() / float(1 << 23) - 1.0


class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0)):
        self.width = width
        self.height = height
        self.px = bytearray(bytes(_byte3(colour)) * (width * height))

    # -- pixels ---------------------------------------------------------
    def get(self, x, y):
        i = (y * self.width + x) * 3
        return (self.px[i], self.px[i + 1], self.px[i + 2])

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = (y * self.width + x) * 3
            self.px[i:i + 3] = bytes(_byte3(colour))

    def blend(self, x, y, colour, alpha):
        if alpha <= 0.0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        i = (y * self.width + x) * 3
        if alpha >= 1.0:
            self.px[i:i + 3] = bytes(_byte3(colour))
            return
        for c in range(3):
            old = self.px[i + c]
            self.px[i + c] = _byte(old + (colour[c] - old) * alpha)

    # -- fills ----------------------------------------------------------
    def fill_rect(self, x0, y0, x1, y1, colour):
        """Fills [x0, x1) x [y0, y1)."""
        x0, y0 = max(0, x0), max(0, y0)
        x1, y1 = min(self.width, x1), min(self.height, y1)
        if x1 <= x0:
            return
        row = bytes(_byte3(colour)) * (x1 - x0)
        for y in range(y0, y1):
            i = (y * self.width + x0) * 3
            self.px[i:i + len(row)] = row

    def vgradient(self, x0, y0, x1, y1, top, bottom):
        for y in range(y0, y1):
            t = (y - y0) / max(1, y1 - y0 - 1)
            self.fill_rect(x0, y, x1, y + 1, mix(top, bottom, t))

    def grain(self, x0, y0, x1, y1, amount, seed, streak=0.0):
        """Adds a fixed noise; streak > 0 drags it along rows (brushed metal)."""
        rng = Lcg(seed)
        for y in range(max(0, y0), min(self.height, y1)):
            carry = 0.0
            for x in range(max(0, x0), min(self.width, x1)):
                carry = carry * streak + rng.unit() * (1.0 - streak)
                d = carry * amount
                i = (y * self.width + x) * 3
                for c in range(3):
                    self.px[i + c] = _byte(self.px[i + c] + d)

    # -- shapes from signed distances ----------------------------------
    def shape(self, bbox, distance, colour, opacity=1.0):
        """Fills where distance(x, y) < 0 at pixel centres, with a soft edge.

        colour is a triple or a function (x, y) -> triple.
        """
        x0, y0, x1, y1 = bbox
        x0, y0 = max(0, int(math.floor(x0)) - 1), max(0, int(math.floor(y0)) - 1)
        x1, y1 = min(self.width, int(math.ceil(x1)) + 1), min(self.height, int(math.ceil(y1)) + 1)
        fn = colour if callable(colour) else None
        for y in range(y0, y1):
            cy = y + 0.5
            for x in range(x0, x1):
                cx = x + 0.5
                a = clamp01(0.5 - distance(cx, cy)) * opacity
                if a > 0.0:
                    self.blend(x, y, fn(cx, cy) if fn else colour, a)

    def disc(self, cx, cy, r, colour, opacity=1.0):
        self.shape((cx - r, cy - r, cx + r, cy + r),
                   lambda x, y: math.hypot(x - cx, y - cy) - r, colour, opacity)

    def ring(self, cx, cy, r_in, r_out, colour):
        mid, half = (r_in + r_out) / 2.0, (r_out - r_in) / 2.0
        self.shape((cx - r_out, cy - r_out, cx + r_out, cy + r_out),
                   lambda x, y: abs(math.hypot(x - cx, y - cy) - mid) - half, colour)

    def line(self, x0, y0, x1, y1, width, colour):
        """A stroke with round ends."""
        half = width / 2.0
        self.shape((min(x0, x1) - half, min(y0, y1) - half, max(x0, x1) + half, max(y0, y1) + half),
                   lambda x, y: segment_distance(x, y, x0, y0, x1, y1) - half, colour)

    def round_rect(self, x0, y0, x1, y1, radius, colour, opacity=1.0):
        """A rectangle [x0, x1] x [y0, y1] in pixel edges with round corners."""
        cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
        hx, hy = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius

        def d(x, y):
            qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
            outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
            return outside + min(max(qx, qy), 0.0) - radius

        self.shape((x0, y0, x1, y1), d, colour, opacity)

    def polygon(self, points, colour):
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.shape((min(xs), min(ys), max(xs), max(ys)), lambda x, y: polygon_distance(x, y, points), colour)

    # -- output ---------------------------------------------------------
    def bmp(self):
        """24-bit uncompressed BMP, bottom-up rows padded to four bytes."""
        stride = (self.width * 3 + 3) & ~3
        pad = bytes(stride - self.width * 3)
        rows = []
        for y in range(self.height - 1, -1, -1):
            row = bytearray(self.px[y * self.width * 3:(y + 1) * self.width * 3])
            row[0::3], row[2::3] = row[2::3], row[0::3]  # RGB -> BGR
            rows.append(bytes(row) + pad)
        image = b"".join(rows)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
        header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(image), 0, 0, 14 + len(info))
        return header + info + image

    def png(self):
        """The same pixels as a PNG, for looking at."""
        raw = b"".join(b"\x00" + bytes(self.px[y * self.width * 3:(y + 1) * self.width * 3])
                       for y in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        ihdr = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")

    def paste(self, other, x, y):
        for row in range(other.height):
            for col in range(other.width):
                self.put(x + col, y + row, other.get(col, row))


def segment_distance(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else clamp01(((px - x0) * dx + (py - y0) * dy) / length2)
    return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))


def polygon_distance(px, py, points):
    best = float("inf")
    inside = False
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        best = min(best, segment_distance(px, py, ax, ay, bx, by))
        if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return -best if inside else best


def _byte(v):
    v = int(round(v))
    return 0 if v < 0 else 255 if v > 255 else v


def _byte3(colour):
    return (_byte(colour[0]), _byte(colour[1]), _byte(colour[2]))
