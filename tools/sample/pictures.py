"""Flat diagrams for the handbook pages, each a function returning PNG bytes."""

from __future__ import annotations

import math

from .png import Canvas, encode_png

WHITE = (255, 255, 255)
PAPER = (252, 249, 240)
INK = (48, 52, 58)
STEEL = (120, 132, 145)
STEEL_DARK = (78, 88, 100)
STEEL_LIGHT = (188, 197, 206)
CHROME = (214, 222, 230)
ORANGE = (230, 138, 44)
ORANGE_DARK = (176, 96, 28)
YELLOW = (244, 196, 52)
RED = (198, 58, 48)
BLUE = (52, 102, 170)
BLUE_PALE = (196, 218, 240)
OIL = (238, 214, 140)
OIL_HOT = (236, 160, 120)
COPPER = (196, 120, 64)
COPPER_DARK = (140, 80, 40)
WOOD = (196, 150, 92)
WOOD_DARK = (150, 108, 62)
CARDBOARD = (212, 176, 124)
TAPE = (170, 130, 80)
RUBBER = (40, 40, 44)
TAN = (211, 182, 129)
GREEN = (76, 150, 96)


def _gear_points(cx, cy, teeth, module, phase):
    pitch = module * teeth / 2
    tip, root = pitch + module, pitch - 1.25 * module
    step = 2 * math.pi / teeth
    points = []
    for k in range(teeth):
        a = phase + k * step
        for radius, offset in ((root, -0.28), (tip, -0.14), (tip, 0.0), (tip, 0.14),
                               (root, 0.28), (root, 0.5)):
            angle = a + offset * step
            points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return points


def _gear(c, cx, cy, teeth, module, phase, body, hub, background):
    pitch = module * teeth / 2
    c.polygon(_gear_points(cx, cy, teeth, module, phase), body)
    c.ring(cx, cy, pitch * 0.55, pitch * 0.22, hub)
    c.disc(cx, cy, pitch * 0.22, background)
    c.rect(cx - pitch * 0.06, cy - pitch * 0.30, cx + pitch * 0.06, cy - pitch * 0.18, background)


def _meshing_pair(c, left, right, cy, teeth_left, teeth_right, module, colors, background):
    # The left gear points a tooth at the right one; the right gear turns its gap towards it.
    _gear(c, left, cy, teeth_left, module, 0.0, colors[0], colors[1], background)
    _gear(c, right, cy, teeth_right, module, math.pi + math.pi / teeth_right,
          colors[2], colors[3], background)


def gears() -> bytes:
    c = Canvas(300, 220, PAPER)
    module = 7
    left, right = 100, 100 + module * (20 + 12) / 2
    _meshing_pair(c, left, right, 110, 20, 12, module,
                  (BLUE, (36, 72, 124), ORANGE, ORANGE_DARK), PAPER)
    c.arrow(40, 200, 80, 200, 4, INK)
    c.arrow(260, 200, 220, 200, 4, INK)
    return c.png()


def belt_drive() -> bytes:
    c = Canvas(320, 220, PAPER)
    (x1, r1), (x2, r2), cy, belt = (95, 62), (245, 34), 110, 9
    theta = math.acos((r1 - r2) / (x2 - x1))

    def hull(extra):
        up = [(x1 + (r1 + extra) * math.cos(theta), cy - (r1 + extra) * math.sin(theta)),
              (x2 + (r2 + extra) * math.cos(theta), cy - (r2 + extra) * math.sin(theta))]
        down = [(x, 2 * cy - y) for x, y in reversed(up)]
        return up + down

    c.polygon(hull(belt), RUBBER)
    c.disc(x1, cy, r1 + belt, RUBBER)
    c.disc(x2, cy, r2 + belt, RUBBER)
    c.polygon(hull(0), PAPER)
    for x, r in ((x1, r1), (x2, r2)):
        c.disc(x, cy, r, STEEL)
        c.ring(x, cy, r, r - 6, STEEL_DARK)
        for k in range(5):
            a = k * 2 * math.pi / 5 + 0.3
            c.line(x, cy, x + (r - 6) * math.cos(a), cy + (r - 6) * math.sin(a), 6, STEEL_DARK)
        c.disc(x, cy, r * 0.3, STEEL_DARK)
        c.disc(x, cy, r * 0.12, PAPER)
    c.arrow(130, 30, 200, 43, 4, RED)
    c.arrow(200, 188, 130, 202, 4, RED)
    return c.png()


def bearing() -> bytes:
    c = Canvas(300, 220, PAPER)
    cx, cy = 150, 110
    c.ring(cx, cy, 100, 80, STEEL)
    c.ring(cx, cy, 84, 80, STEEL_DARK)
    c.ring(cx, cy, 80, 46, (230, 226, 214))
    c.ring(cx, cy, 70, 56, (150, 120, 70))
    for k in range(12):
        a = k * 2 * math.pi / 12
        bx, by = cx + 63 * math.cos(a), cy + 63 * math.sin(a)
        c.disc(bx, by, 12, STEEL_DARK)
        c.disc(bx, by, 10.5, CHROME)
        c.disc(bx - 3, by - 3, 3.5, WHITE)
    c.ring(cx, cy, 50, 30, STEEL)
    c.ring(cx, cy, 50, 46, STEEL_DARK)
    c.disc(cx, cy, 30, (96, 100, 108))
    c.rect(cx - 5, cy - 34, cx + 5, cy - 24, STEEL)
    return c.png()


def dc_circuit() -> bytes:
    c = Canvas(320, 220, WHITE)
    left, right, top, bottom, w = 50, 270, 45, 180, 4
    c.polyline([(left, top), (right, top), (right, bottom), (left, bottom), (left, top)], w, INK)
    c.rect(left - 10, 98, left + 10, 132, WHITE)
    c.line(left - 26, 104, left + 26, 104, 4, INK, round_caps=False)
    c.line(left - 13, 126, left + 13, 126, 9, INK, round_caps=False)
    c.line(left, 98, left, 104, w, INK)
    c.line(left, 126, left, 132, w, INK)
    c.line(left + 34, 88, left + 46, 88, 3, RED)
    c.line(left + 40, 82, left + 40, 94, 3, RED)
    c.line(left + 34, 140, left + 46, 140, 3, BLUE)
    c.rect(138, top - 8, 182, top + 8, WHITE)
    c.disc(142, top, 5, INK)
    c.disc(180, top, 5, INK)
    c.line(142, top, 176, top - 24, 4, INK)
    c.disc(right, 112, 24, WHITE)
    c.ring(right, 112, 24, 20, INK)
    d = 20 / math.sqrt(2)
    c.line(right - d, 112 - d, right + d, 112 + d, 3, INK)
    c.line(right - d, 112 + d, right + d, 112 - d, 3, INK)
    c.rect(142, bottom - 9, 178, bottom + 9, WHITE)
    c.rect(142, bottom - 7, 178, bottom + 7, INK)
    c.rect(145, bottom - 4, 175, bottom + 4, WHITE)
    c.line(142, bottom, 178, bottom, 2, INK)
    c.arrow(205, top + 14, 245, top + 14, 3, RED)
    c.arrow(right - 16, 150, right - 16, 168, 3, RED)
    c.arrow(120, bottom - 14, 80, bottom - 14, 3, RED)
    return c.png()


def induction() -> bytes:
    c = Canvas(340, 200, PAPER)
    c.rect(150, 70, 290, 130, COPPER_DARK)
    for k in range(14):
        x = 154 + k * 10
        c.line(x, 68, x + 6, 132, 5, COPPER)
    c.rect(20, 86, 70, 114, RED)
    c.rect(70, 86, 120, 114, BLUE)
    c.line(36, 100, 52, 100, 3, WHITE)
    c.line(44, 92, 44, 108, 3, WHITE)
    c.line(86, 100, 102, 100, 3, WHITE)
    c.arrow(80, 150, 135, 150, 4, INK)
    c.polyline([(155, 70), (155, 40), (205, 40)], 3, INK)
    c.polyline([(286, 70), (286, 40), (245, 40)], 3, INK)
    c.disc(225, 40, 22, WHITE)
    c.ring(225, 40, 22, 18, INK)
    c.line(225, 52, 236, 28, 3, RED)
    c.disc(225, 52, 4, INK)
    return c.png()


def pallet() -> bytes:
    c = Canvas(340, 230, PAPER)
    c.rect(20, 212, 320, 216, (200, 192, 176))
    c.rect(30, 200, 310, 208, WOOD_DARK)
    for x in (30, 152, 274):
        c.rect(x, 182, x + 36, 200, WOOD)
        c.rect(x + 2, 184, x + 34, 198, (206, 162, 104))
    c.rect(30, 174, 310, 182, WOOD_DARK)
    for row in range(2):
        for col in range(3):
            x0, y0 = 36 + col * 90, 94 - row * 78 + 2
            c.rect(x0, y0, x0 + 88, y0 + 76, (184, 146, 96))
            c.rect(x0 + 2, y0 + 2, x0 + 86, y0 + 74, CARDBOARD)
            c.rect(x0 + 38, y0 + 2, x0 + 50, y0 + 74, TAPE)
    for x in (82, 258):
        c.rect(x, 14, x + 5, 176, BLUE)
    c.arrow(0, 191, 26, 191, 4, RED)
    return c.png()


def _forklift(c, load: bool, centres: bool) -> None:
    ground = 205
    c.rect(0, ground, c.width, ground + 3, (180, 172, 160))
    c.rounded_rect(40, 108, 82, 192, 10, ORANGE_DARK)
    c.polygon([(70, 128), (210, 128), (218, 192), (60, 192)], ORANGE)
    c.rect(92, 112, 130, 128, INK)
    c.rect(98, 96, 106, 114, INK)
    c.line(160, 128, 168, 92, 4, INK)
    c.line(160, 92, 178, 96, 4, INK)
    c.line(100, 128, 106, 36, 5, INK)
    c.line(198, 128, 192, 36, 5, INK)
    c.line(100, 36, 196, 36, 6, INK)
    for x, r in ((80, 22), (196, 27)):
        c.disc(x, ground - r, r, RUBBER)
        c.disc(x, ground - r, r * 0.48, STEEL_LIGHT)
        c.disc(x, ground - r, r * 0.16, STEEL_DARK)
    c.rect(226, 24, 236, 200, STEEL_DARK)
    c.rect(236, 14, 244, 190, STEEL)
    c.rect(244, 134, 252, 194, INK)
    c.polygon([(248, 134), (256, 134), (256, 190), (330, 190), (330, 198), (248, 198)], INK)
    if load:
        c.rect(260, 120, 326, 190, (184, 146, 96))
        c.rect(262, 122, 324, 188, CARDBOARD)
        c.rect(288, 122, 298, 188, TAPE)
    if centres:
        for x, y in ((293, 155), (118, 150), (160, 140)):
            c.disc(x, y, 9, INK)
            c.disc(x, y, 7, WHITE)
            c.polygon([(x, y), (x + 7, y), (x + 7, y - 7), (x, y - 7)], INK)
            c.polygon([(x, y), (x - 7, y), (x - 7, y + 7), (x, y + 7)], INK)
        c.line(196, ground - 27, 196, ground, 2, RED)
        c.arrow(252, 214, 292, 214, 2, RED)
        c.arrow(292, 214, 252, 214, 2, RED)


def forklift() -> bytes:
    c = Canvas(340, 220, PAPER)
    _forklift(c, load=False, centres=False)
    return c.png()


def stability() -> bytes:
    c = Canvas(340, 224, PAPER)
    _forklift(c, load=True, centres=True)
    return c.png()


def mast() -> bytes:
    c = Canvas(260, 260, PAPER)
    c.rect(58, 20, 72, 240, STEEL_DARK)
    c.rect(188, 20, 202, 240, STEEL_DARK)
    c.rect(58, 226, 202, 236, STEEL_DARK)
    c.rect(76, 6, 88, 222, STEEL)
    c.rect(172, 6, 184, 222, STEEL)
    c.rect(76, 6, 184, 16, STEEL)
    c.rect(120, 60, 140, 232, (96, 104, 116))
    c.rect(125, 22, 135, 62, CHROME)
    c.rect(104, 16, 156, 26, STEEL_DARK)
    c.disc(112, 22, 9, INK)
    c.disc(148, 22, 9, INK)
    for x in (104, 156):
        for y in range(26, 178, 8):
            c.ring(x, y, 4, 2, INK)
    c.rect(70, 168, 190, 204, ORANGE_DARK)
    c.rect(74, 172, 186, 200, ORANGE)
    c.rect(90, 176, 106, 250, INK)
    c.rect(154, 176, 170, 250, INK)
    return c.png()


def gear_pump() -> bytes:
    c = Canvas(320, 220, PAPER)
    module, teeth = 8, 10
    left, right, cy = 120, 200, 110
    c.rounded_rect(34, 42, 286, 178, 18, STEEL)
    c.disc(left, cy, 51, OIL)
    c.disc(right, cy, 51, OIL)
    c.rect(150, 176, 170, 214, STEEL)
    c.rect(154, 150, 166, 214, BLUE_PALE)
    c.rect(150, 6, 170, 44, STEEL)
    c.rect(154, 6, 166, 70, OIL_HOT)
    _meshing_pair(c, left, right, cy, teeth, teeth, module,
                  (STEEL_DARK, INK, (104, 112, 124), STEEL_DARK), OIL)
    c.arrow(186, 214, 186, 180, 4, BLUE)
    c.arrow(186, 40, 186, 6, 4, RED)
    return c.png()


def cylinder() -> bytes:
    c = Canvas(360, 160, PAPER)
    c.ring(18, 80, 14, 6, STEEL_DARK)
    c.rect(22, 70, 34, 90, STEEL_DARK)
    c.rect(30, 48, 236, 112, STEEL)
    c.rect(36, 56, 226, 104, BLUE_PALE)
    c.rect(36, 56, 150, 104, OIL_HOT)
    c.rect(24, 46, 38, 114, STEEL_DARK)
    c.rect(150, 56, 172, 104, INK)
    c.rect(154, 56, 158, 104, RED)
    c.rect(164, 56, 168, 104, RED)
    c.rect(172, 72, 318, 88, CHROME)
    c.rect(172, 72, 318, 75, WHITE)
    c.rect(224, 46, 240, 114, STEEL_DARK)
    c.rect(236, 68, 242, 92, RUBBER)
    c.ring(326, 80, 14, 6, STEEL_DARK)
    c.rect(48, 32, 62, 48, STEEL_DARK)
    c.rect(204, 32, 218, 48, STEEL_DARK)
    c.arrow(55, 6, 55, 30, 4, RED)
    c.arrow(211, 30, 211, 6, 4, BLUE)
    c.arrow(250, 136, 300, 136, 4, INK)
    return c.png()


def brake() -> bytes:
    c = Canvas(260, 260, PAPER)
    cx, cy = 130, 130
    c.ring(cx, cy, 118, 100, STEEL_DARK)
    c.ring(cx, cy, 100, 98, STEEL)

    def shoe(start, end, outer, inner, color):
        steps = 18
        arc = [(start + (end - start) * k / steps) for k in range(steps + 1)]
        pts = [(cx + outer * math.cos(math.radians(a)), cy + outer * math.sin(math.radians(a)))
               for a in arc]
        pts += [(cx + inner * math.cos(math.radians(a)), cy + inner * math.sin(math.radians(a)))
                for a in reversed(arc)]
        c.polygon(pts, color)

    for start, end in ((110, 250), (-70, 70)):
        shoe(start, end, 96, 86, (120, 84, 60))
        shoe(start, end, 86, 78, STEEL)
    c.rect(104, 24, 156, 44, RED)
    c.rect(96, 28, 104, 40, STEEL_DARK)
    c.rect(156, 28, 164, 40, STEEL_DARK)
    c.polyline([(92, 66), (102, 58), (112, 66), (122, 58), (132, 66), (142, 58), (152, 66),
                (162, 58), (170, 66)], 3, GREEN)
    c.disc(cx, 222, 10, INK)
    c.disc(cx, cy, 26, STEEL_LIGHT)
    for k in range(4):
        a = k * math.pi / 2 + math.pi / 4
        c.disc(cx + 16 * math.cos(a), cy + 16 * math.sin(a), 4, INK)
    c.disc(cx, cy, 7, STEEL_DARK)
    return c.png()


def battery() -> bytes:
    c = Canvas(320, 230, PAPER)
    c.rounded_rect(24, 40, 296, 206, 8, STEEL_DARK)
    c.rect(32, 48, 288, 198, (64, 70, 78))
    for row in range(3):
        for col in range(6):
            x0, y0 = 36 + col * 42, 52 + row * 48
            c.rect(x0, y0, x0 + 40, y0 + 46, RUBBER)
            c.disc(x0 + 20, y0 + 23, 6, YELLOW)
            c.disc(x0 + 8, y0 + 10, 4, STEEL_LIGHT)
            c.disc(x0 + 32, y0 + 36, 4, STEEL_LIGHT)
    for row in range(3):
        for col in range(5):
            x0, y0 = 36 + col * 42, 52 + row * 48
            c.line(x0 + 32, y0 + 36, x0 + 50, y0 + 10, 5, RED)
    c.line(58, 60, 58, 18, 7, RED)
    c.line(262, 188, 270, 18, 7, INK)
    c.rounded_rect(40, 6, 290, 22, 4, (90, 90, 96))
    c.line(56, 14, 70, 14, 3, WHITE)
    c.line(63, 8, 63, 20, 3, WHITE)
    c.line(255, 14, 269, 14, 3, WHITE)
    return c.png()


def main_window() -> bytes:
    c = Canvas(360, 240, (236, 236, 236))
    c.rect(0, 0, 360, 240, (160, 164, 170))
    c.rect(2, 2, 358, 238, (236, 236, 236))
    c.rect(2, 2, 358, 20, BLUE)
    c.rect(8, 8, 150, 14, (220, 230, 246))
    c.rect(2, 20, 358, 44, (138, 92, 48))
    glyphs = [YELLOW, BLUE_PALE, (250, 220, 60), STEEL_LIGHT, GREEN, WHITE, GREEN]
    for x, colour in zip((24, 72, 120, 167, 336, 384, 432), glyphs):
        bx = 2 + x * 356 / 710
        c.rounded_rect(bx, 24, bx + 17, 40, 3, (170, 124, 76))
        c.disc(bx + 8.5, 32, 5, colour)
    c.rect(2, 44, 106, 234, TAN)
    for k, indent in enumerate((0, 1, 1, 2, 2, 2, 1, 0, 0, 1, 2, 2, 1, 0)):
        y = 52 + k * 12
        c.rect(10 + indent * 9, y, 10 + indent * 9 + 58 - indent * 9, y + 4, (90, 64, 30))
    c.rect(106, 44, 109, 234, (150, 120, 80))
    c.rect(109, 44, 246, 234, WHITE)
    c.rect(118, 54, 210, 62, INK)
    for k in range(12):
        c.rect(118, 72 + k * 12, 236 - (k * 37) % 40, 76 + k * 12, (150, 150, 150))
    c.rect(246, 44, 354, 234, TAN)
    c.rect(252, 52, 320, 58, (55, 33, 7))
    c.rect(252, 64, 346, 74, WHITE)
    c.rounded_rect(274, 80, 316, 96, 3, (170, 124, 76))
    c.rect(252, 102, 320, 108, (55, 33, 7))
    c.rect(252, 114, 346, 228, (226, 204, 160))
    for k in range(5):
        c.rect(256, 120 + k * 12, 330 - k * 9, 124 + k * 12, (90, 64, 30))
    c.rect(354, 44, 358, 238, (138, 92, 48))
    c.rect(2, 234, 358, 238, (138, 92, 48))
    return c.png()


def header_stripe() -> bytes:
    """A narrow vertical gradient that a style sheet repeats along the top of a page."""
    rows = []
    for y in range(90):
        t = y / 89
        colour = tuple(round(a + (b - a) * t) for a, b in zip(TAN, PAPER))
        rows.append(bytes(colour) * 8)
    return encode_png(8, 90, rows)
