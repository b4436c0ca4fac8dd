#!/usr/bin/env python3
"""Reads the screen of an Xvfb started with -fbdir (an XWD image, 24-bit TrueColor).

  xwd_image.py png   SCREEN X Y W H OUT.png   write that rectangle of the screen as a PNG
  xwd_image.py share SCREEN X Y W H RRGGBB    print the share (0..1) of pixels of that colour

Needs nothing but Python's standard library, so that it also runs against a scratch root.
"""

import struct
import sys
import zlib


def read_screen(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel != 32 or byte_order != 0:
        sys.exit(f"xwd_image: unsupported screen format ({bits_per_pixel} bpp, byte order {byte_order})")
    offset = header_size + 12 * ncolors
    return data[offset:], width, height, bytes_per_line


def rows(screen, x, y, w, h):
    """RGB rows of the rectangle, clipped to the screen."""
    pixels, width, height, stride = screen
    x0, y0 = max(0, x), max(0, y)
    x1, y1 = min(width, x + w), min(height, y + h)
    for row in range(y0, y1):
        start = row * stride + 4 * x0
        bgrx = pixels[start:start + 4 * (x1 - x0)]
        rgb = bytearray(3 * (x1 - x0))
        rgb[0::3], rgb[1::3], rgb[2::3] = bgrx[2::4], bgrx[1::4], bgrx[0::4]
        yield bytes(rgb)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_png(path, rgb_rows):
    rgb_rows = list(rgb_rows)
    height, width = len(rgb_rows), len(rgb_rows[0]) // 3
    raw = b"".join(b"\x00" + r for r in rgb_rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def share(rgb_rows, colour):
    wanted = bytes.fromhex(colour)
    total = hits = 0
    for r in rgb_rows:
        for i in range(0, len(r), 3):
            total += 1
            hits += r[i:i + 3] == wanted
    return hits / total if total else 0.0


def main(argv):
    if len(argv) != 8 or argv[1] not in ("png", "share"):
        sys.exit(__doc__)
    screen = read_screen(argv[2])
    x, y, w, h = (int(v) for v in argv[3:7])
    if argv[1] == "png":
        write_png(argv[7], rows(screen, x, y, w, h))
    else:
        print(f"{share(rows(screen, x, y, w, h), argv[7]):.3f}")


if __name__ == "__main__":
    main(sys.argv)
