#!/usr/bin/env python3
"""Writes the splash screen's sample movie: a small Flash (SWF) file of our own.

The movie is 495 x 129 pixels, the size of the splash screen's band: on a white stage a red
disc rolls from left to right, a maroon square turns, and a wood-brown bar rises and falls, over
48 frames at 24 frames a second. The main timeline has no stop(), so players loop it.

Written from the public SWF file format (version 10): the header, FileAttributes,
SetBackgroundColor, DefineShape, PlaceObject2, ShowFrame and End tags. Only the standard
library is used.

With --grow-string it writes instead a movie of one frame whose script doubles a string for ever,
so that the player's memory grows until something stops it: the hostile movie the splash screen's
memory cap is tested with (DoAction, from the same format's AVM1 actions).

Usage: make_flash_movie.py OUTPUT [--compress] [--grow-string]
"""

import argparse
import math
import os
import struct
import sys
import tempfile
import zlib

TWIPS = 20  # SWF coordinates are in twentieths of a pixel
WIDTH, HEIGHT = 495, 129
FRAME_RATE = 24
FRAMES = 48

WHITE = (0xFF, 0xFF, 0xFF)
RED = (0xFF, 0x00, 0x00)  # the colour of the splash screen's captions
MAROON = (0x80, 0x00, 0x00)
WOOD = (0x8B, 0x5A, 0x2B)


class BitWriter:
    """Packs the bit fields SWF uses inside records; most significant bit first."""

    def __init__(self):
        self.bits = []

    def unsigned(self, value, count):
        if value < 0 or value >= (1 << count):
            raise ValueError(f"{value} does not fit in {count} unsigned bits")
        self.bits.extend((value >> (count - 1 - i)) & 1 for i in range(count))

    def signed(self, value, count):
        if value < -(1 << (count - 1)) or value >= (1 << (count - 1)):
            raise ValueError(f"{value} does not fit in {count} signed bits")
        self.unsigned(value & ((1 << count) - 1), count)

    def to_bytes(self):
        bits = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(
            sum(bit << (7 - i) for i, bit in enumerate(bits[n:n + 8])) for n in range(0, len(bits), 8)
        )


def signed_bits(*values):
    """The fewest bits that hold every value as a signed field (at least 1)."""
    return max([1] + [(abs(v) if v >= 0 else abs(v) - 1).bit_length() + 1 for v in values])


def rect(xmin, xmax, ymin, ymax):
    w = BitWriter()
    n = signed_bits(xmin, xmax, ymin, ymax)
    w.unsigned(n, 5)
    for v in (xmin, xmax, ymin, ymax):
        w.signed(v, n)
    return w.to_bytes()


def fixed_16_16(value):
    return int(round(value * 65536))


def matrix(tx, ty, angle=0.0):
    """A MATRIX record: a rotation by `angle` radians, then a move to (tx, ty) twips."""
    w = BitWriter()
    if angle:
        c, s = fixed_16_16(math.cos(angle)), fixed_16_16(math.sin(angle))
        w.unsigned(1, 1)  # HasScale
        n = signed_bits(c)
        w.unsigned(n, 5)
        w.signed(c, n)
        w.signed(c, n)
        w.unsigned(1, 1)  # HasRotate
        n = signed_bits(s, -s)
        w.unsigned(n, 5)
        w.signed(s, n)
        w.signed(-s, n)
    else:
        w.unsigned(0, 1)
        w.unsigned(0, 1)
    n = signed_bits(tx, ty)
    w.unsigned(n, 5)
    w.signed(tx, n)
    w.signed(ty, n)
    return w.to_bytes()


def tag(code, body):
    if len(body) < 0x3F:
        return struct.pack("<H", (code << 6) | len(body)) + body
    return struct.pack("<HI", (code << 6) | 0x3F, len(body)) + body


class Path:
    """One closed outline around the origin, as SWF edge records (in twips)."""

    def __init__(self, start):
        self.start = start
        self.edges = []  # ("line", dx, dy) or ("curve", cdx, cdy, adx, ady)
        self._at = start

    def line_to(self, x, y):
        self.edges.append(("line", x - self._at[0], y - self._at[1]))
        self._at = (x, y)

    def curve_to(self, cx, cy, x, y):
        self.edges.append(("curve", cx - self._at[0], cy - self._at[1], x - cx, y - cy))
        self._at = (x, y)


def polygon(points):
    path = Path(points[0])
    for p in points[1:] + points[:1]:
        path.line_to(*p)
    return path


def disc(radius, segments=8):
    """A circle drawn with quadratic curves, the way SWF has no arcs."""
    step = 2 * math.pi / segments
    control = radius / math.cos(step / 2)
    point = lambda a, r: (int(round(r * math.cos(a))), int(round(r * math.sin(a))))
    path = Path(point(0, radius))
    for i in range(segments):
        cx, cy = point((i + 0.5) * step, control)
        path.curve_to(cx, cy, *point((i + 1) * step, radius))
    return path


def define_shape(shape_id, path, colour):
    """DefineShape with one solid fill and no line, filling the inside of `path`."""
    xs, ys = [path.start[0]], [path.start[1]]
    x, y = path.start
    for edge in path.edges:
        if edge[0] == "line":
            x, y = x + edge[1], y + edge[2]
            xs.append(x)
            ys.append(y)
        else:
            xs.append(x + edge[1])
            ys.append(y + edge[2])
            x, y = x + edge[1] + edge[3], y + edge[2] + edge[4]
            xs.append(x)
            ys.append(y)
    body = struct.pack("<H", shape_id) + rect(min(xs), max(xs), min(ys), max(ys))
    body += bytes([1, 0x00]) + bytes(colour)  # one solid fill style
    body += bytes([0])  # no line styles
    w = BitWriter()
    w.unsigned(1, 4)  # NumFillBits
    w.unsigned(0, 4)  # NumLineBits
    # Style change: move to the start, fill style 1 on the outline's right-hand side.
    w.unsigned(0, 1)
    w.unsigned(0b00101, 5)  # StateMoveTo | StateFillStyle1
    n = signed_bits(*path.start)
    w.unsigned(n, 5)
    w.signed(path.start[0], n)
    w.signed(path.start[1], n)
    w.unsigned(1, 1)  # fill style 1
    for edge in path.edges:
        w.unsigned(1, 1)  # edge record
        if edge[0] == "line":
            dx, dy = edge[1], edge[2]
            n = max(2, signed_bits(dx, dy))
            w.unsigned(1, 1)  # straight
            w.unsigned(n - 2, 4)
            w.unsigned(1, 1)  # general line
            w.signed(dx, n)
            w.signed(dy, n)
        else:
            n = max(2, signed_bits(*edge[1:]))
            w.unsigned(0, 1)  # curved
            w.unsigned(n - 2, 4)
            for v in edge[1:]:
                w.signed(v, n)
    w.unsigned(0, 6)  # end of shape
    body += w.to_bytes()
    return tag(2, body)


def place(depth, shape_id, tx, ty, angle=0.0, first=False):
    """PlaceObject2: puts a shape on a depth in frame one, moves it in later frames."""
    if first:
        return tag(26, bytes([0x06]) + struct.pack("<HH", depth, shape_id) + matrix(tx, ty, angle))
    return tag(26, bytes([0x05]) + struct.pack("<H", depth) + matrix(tx, ty, angle))


def movie_body():
    t = lambda px: int(round(px * TWIPS))
    tags = [
        tag(69, struct.pack("<I", 0)),  # FileAttributes: no network, no metadata, AVM1
        tag(9, bytes(WHITE)),  # SetBackgroundColor
        define_shape(1, disc(t(22)), RED),
        define_shape(2, polygon([(t(-20), t(-20)), (t(20), t(-20)), (t(20), t(20)), (t(-20), t(20))]), MAROON),
        define_shape(3, polygon([(t(-60), t(-8)), (t(60), t(-8)), (t(60), t(8)), (t(-60), t(8))]), WOOD),
    ]
    for frame in range(FRAMES):
        phase = frame / FRAMES
        first = frame == 0
        tags.append(place(1, 1, t(30 + phase * (WIDTH - 60)), t(HEIGHT / 2), first=first))
        tags.append(place(2, 2, t(WIDTH * 0.7), t(HEIGHT / 2), angle=phase * math.pi / 2, first=first))
        tags.append(place(3, 3, t(WIDTH * 0.3), t(HEIGHT / 2 + 40 * math.sin(2 * math.pi * phase)), first=first))
        tags.append(tag(1, b""))  # ShowFrame
    tags.append(tag(0, b""))  # End
    return rect(0, t(WIDTH), 0, t(HEIGHT)) + struct.pack("<HH", FRAME_RATE << 8, FRAMES) + b"".join(tags)


def push_string(text):
    """ActionPush of one string."""
    data = b"\x00" + text.encode("ascii") + b"\x00"
    return bytes([0x96]) + struct.pack("<H", len(data)) + data


def grow_string_body():
    """One frame: s = "x"; then for ever s = s + s."""
    get_s = push_string("s") + bytes([0x1C])  # GetVariable
    loop = push_string("s") + get_s + get_s + bytes([0x21, 0x1D])  # StringAdd, SetVariable
    jump_size = 5
    loop += bytes([0x99]) + struct.pack("<Hh", 2, -(len(loop) + jump_size))  # Jump back
    actions = push_string("s") + push_string("x") + bytes([0x1D]) + loop + b"\x00"
    tags = [
        tag(69, struct.pack("<I", 0)),  # FileAttributes: AVM1
        tag(9, bytes(WHITE)),
        tag(12, actions),  # DoAction
        tag(1, b""),
        tag(0, b""),
    ]
    t = lambda px: int(round(px * TWIPS))
    return rect(0, t(WIDTH), 0, t(HEIGHT)) + struct.pack("<HH", FRAME_RATE << 8, 1) + b"".join(tags)


def movie(compress, grow_string=False):
    body = grow_string_body() if grow_string else movie_body()
    length = 8 + len(body)  # the header's length is that of the uncompressed file
    if compress:
        return b"CWS" + bytes([10]) + struct.pack("<I", length) + zlib.compress(body, 9)
    return b"FWS" + bytes([10]) + struct.pack("<I", length) + body


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--compress", action="store_true", help="write a zlib-compressed (CWS) file")
    parser.add_argument("--grow-string", action="store_true", help="write the movie whose script doubles a string")
    args = parser.parse_args()
    data = movie(args.compress, args.grow_string)
    folder = os.path.dirname(os.path.abspath(args.output))
    os.makedirs(folder, exist_ok=True)
    # Written beside and renamed, so a build interrupted half-way never leaves half a movie.
    fd, scratch = tempfile.mkstemp(dir=folder, suffix=".part")
    with os.fdopen(fd, "wb") as out:
        out.write(data)
    os.chmod(scratch, 0o644)
    os.replace(scratch, args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
