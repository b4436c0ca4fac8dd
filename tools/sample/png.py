"""A small flat-shape canvas that writes PNG files with nothing but zlib and struct.

Shapes are filled on a supersampled grid of palette indices (cheap slice fills per scanline)
and averaged down on output, which gives smooth edges without per-pixel shape tests.
"""

from __future__ import annotations

import math
import struct
import zlib

Color = tuple[int, int, int]

SCALE = 3


def _chunk(kind: bytes, data: bytes) -> bytes:
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def encode_png(width: int, height: int, rows: list[bytes]) -> bytes:
    """RGB, 8 bits per channel; each row gets the Up filter, which suits flat drawings."""
    raw = bytearray()
    previous = bytes(width * 3)
    for row in rows:
        raw.append(2)
        raw += bytes((a - b) & 0xFF for a, b in zip(row, previous))
        previous = row
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


class Canvas:
    """Coordinates are output pixels (floats allowed); later shapes paint over earlier ones."""

    def __init__(self, width: int, height: int, background: Color = (255, 255, 255)):
        self.width, self.height = width, height
        self._w, self._h = width * SCALE, height * SCALE
        self._palette: list[Color] = [background]
        self._index: dict[Color, int] = {background: 0}
        self._pixels = bytearray(self._w * self._h)

    def _color(self, color: Color) -> int:
        if color not in self._index:
            if len(self._palette) == 256:
                raise ValueError("too many colours in one picture")
            self._index[color] = len(self._palette)
            self._palette.append(color)
        return self._index[color]

    def _span(self, row: int, x0: float, x1: float, index: int) -> None:
        a = max(0, math.ceil(x0 - 0.5))
        b = min(self._w, math.floor(x1 - 0.5) + 1)
        if b > a:
            start = row * self._w
            self._pixels[start + a:start + b] = bytes((index,)) * (b - a)

    def polygon(self, points: list[tuple[float, float]], color: Color) -> None:
        """Even-odd fill, so a polygon that winds around a hole leaves the hole open."""
        index = self._color(color)
        pts = [(x * SCALE, y * SCALE) for x, y in points]
        edges = list(zip(pts, pts[1:] + pts[:1]))
        top = max(0, math.floor(min(y for _, y in pts)))
        bottom = min(self._h, math.ceil(max(y for _, y in pts)) + 1)
        for row in range(top, bottom):
            y = row + 0.5
            xs = []
            for (xa, ya), (xb, yb) in edges:
                if (ya <= y < yb) or (yb <= y < ya):
                    xs.append(xa + (y - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                self._span(row, xs[i], xs[i + 1], index)

    def rect(self, x0: float, y0: float, x1: float, y1: float, color: Color) -> None:
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], color)

    def ring(self, cx: float, cy: float, outer: float, inner: float, color: Color) -> None:
        """A disc when inner is 0; otherwise an annulus that leaves what is inside untouched."""
        index = self._color(color)
        cx, cy, outer, inner = cx * SCALE, cy * SCALE, outer * SCALE, inner * SCALE
        for row in range(max(0, math.floor(cy - outer)), min(self._h, math.ceil(cy + outer) + 1)):
            dy = row + 0.5 - cy
            if abs(dy) >= outer:
                continue
            dx = math.sqrt(outer * outer - dy * dy)
            if abs(dy) < inner:
                di = math.sqrt(inner * inner - dy * dy)
                self._span(row, cx - dx, cx - di, index)
                self._span(row, cx + di, cx + dx, index)
            else:
                self._span(row, cx - dx, cx + dx, index)

    def disc(self, cx: float, cy: float, r: float, color: Color) -> None:
        self.ring(cx, cy, r, 0, color)

    def line(self, x0: float, y0: float, x1: float, y1: float, width: float, color: Color,
             round_caps: bool = True) -> None:
        length = math.hypot(x1 - x0, y1 - y0)
        if length == 0:
            return
        nx, ny = -(y1 - y0) / length * width / 2, (x1 - x0) / length * width / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny),
                      (x0 - nx, y0 - ny)], color)
        if round_caps:
            self.disc(x0, y0, width / 2, color)
            self.disc(x1, y1, width / 2, color)

    def polyline(self, points: list[tuple[float, float]], width: float, color: Color) -> None:
        for a, b in zip(points, points[1:]):
            self.line(a[0], a[1], b[0], b[1], width, color)

    def rounded_rect(self, x0: float, y0: float, x1: float, y1: float, r: float,
                     color: Color) -> None:
        points = []
        for cx, cy, start in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0),
                              (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
            for step in range(7):
                a = math.radians(start + step * 15)
                points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        self.polygon(points, color)

    def arrow(self, x0: float, y0: float, x1: float, y1: float, width: float,
              color: Color) -> None:
        length = math.hypot(x1 - x0, y1 - y0)
        ux, uy = (x1 - x0) / length, (y1 - y0) / length
        head = width * 3
        bx, by = x1 - ux * head, y1 - uy * head
        self.line(x0, y0, bx, by, width, color, round_caps=False)
        self.polygon([(x1, y1), (bx - uy * head * 0.6, by + ux * head * 0.6),
                      (bx + uy * head * 0.6, by - ux * head * 0.6)], color)

    def png(self) -> bytes:
        rows = []
        pal = self._palette
        w, s = self._w, SCALE
        n = s * s
        for out_y in range(self.height):
            base = out_y * s * w
            lines = [self._pixels[base + k * w:base + (k + 1) * w] for k in range(s)]
            row = bytearray()
            for out_x in range(self.width):
                x = out_x * s
                block = b"".join(line[x:x + s] for line in lines)
                first = block[0]
                if block.count(first) == n:
                    row += bytes(pal[first])
                else:
                    r = g = b = 0
                    for i in block:
                        c = pal[i]
                        r += c[0]
                        g += c[1]
                        b += c[2]
                    row += bytes(((r + n // 2) // n, (g + n // 2) // n, (b + n // 2) // n))
            rows.append(bytes(row))
        return encode_png(self.width, self.height, rows)
