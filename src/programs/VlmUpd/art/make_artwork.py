#!/usr/bin/env python3
"""Draws the upgrade program's pictures into this folder: velmoran.ico (32x32 and 16x16,
with alpha), logo.bmp (100x82) and banner.bmp (199x20), both 24-bit.

The emblem is a blue shield with a white "V"; the banner a blue strip with the product
name in a small pixel font of our own. Shapes are sampled 4x4 per pixel for smooth edges.
The output is the same bytes at every run: run it after a change and commit the files.
Standard library only.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 4  # per pixel and axis

# Colours (red, green, blue).
SHIELD_TOP = (52, 110, 214)
SHIELD_BOTTOM = (14, 38, 118)
RIM = (178, 204, 255)
RIM_DARK = (8, 24, 80)
LETTER = (255, 255, 255)
TILE_TOP = (244, 248, 255)
TILE_BOTTOM = (204, 218, 250)
TILE_BORDER = (96, 128, 206)
BANNER_LEFT = (16, 42, 128)
BANNER_RIGHT = (70, 130, 226)


def mix(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def over(below, above, coverage):
    """`above` laid with this coverage (0..1) over `below`."""
    return mix(below, above, coverage)


# --- The emblem, in its own unit square: x and y from 0 to 1, y down. ---

def shield_half_width(y):
    """Half the shield's width at height y (0 outside); centred on x = 0.5."""
    if y < 0.06 or y > 1.0:
        return 0.0
    if y < 0.50:
        return 0.46
    # Sides bending into a point at the bottom.
    t = (y - 0.50) / 0.50
    return 0.46 * math.cos(t * math.pi / 2) ** 0.75


def shield_top(x):
    """The top edge dips slightly in the middle, like a heater shield."""
    d = abs(x - 0.5) / 0.46
    return 0.06 + 0.05 * (1.0 - d * d)


def in_shield(x, y, inset=0.0):
    if y < shield_top(x) + inset:
        return False
    return abs(x - 0.5) <= shield_half_width(y + inset * 0.6) - inset


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def in_letter_v(x, y, weight):
    """A "V" of two strokes meeting low in the shield."""
    top, bottom = 0.26, 0.74
    left = segment_distance(x, y, 0.30, top, 0.5, bottom)
    right = segment_distance(x, y, 0.70, top, 0.5, bottom)
    return min(left, right) <= weight and top - 0.02 <= y <= bottom + 0.04


def emblem_sample(x, y, weight):
    """Colour and coverage of the emblem at a point of its unit square (None outside)."""
    if not in_shield(x, y):
        return None
    if not in_shield(x, y, 0.035):
        return RIM_DARK if y > 0.5 or x > 0.5 else RIM
    if not in_shield(x, y, 0.07):
        return RIM
    if in_letter_v(x, y, weight):
        return LETTER
    # The body: darker to the bottom, with a soft light from the top left.
    light = 0.25 * max(0.0, 1.0 - math.hypot(x - 0.35, y - 0.25) / 0.45)
    return mix(mix(SHIELD_TOP, SHIELD_BOTTOM, (y - 0.1) / 0.85), (255, 255, 255), light)


def render(width, height, background, paint):
    """Pixels (rows top-down of (r, g, b, a)); `paint(x, y)` gives (colour or None) at
    a sample point in pixel units, over background(x, y)."""
    rows = []
    n = SAMPLES * SAMPLES
    for py in range(height):
        row = []
        for px in range(width):
            total = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    colour = paint(x, y)
                    if colour is None:
                        colour = background(x, y)
                    else:
                        covered += 1
                    if colour is None:
                        continue
                    for i in range(3):
                        total[i] += colour[i]
            if background(px, py) is None:
                # Transparent background: colour of the covered samples only, alpha from coverage.
                if covered == 0:
                    row.append((0, 0, 0, 0))
                else:
                    row.append(tuple(round(c / covered) for c in total) + (round(255 * covered / n),))
            else:
                row.append(tuple(round(c / n) for c in total) + (255,))
        rows.append(row)
    return rows


def emblem_painter(left, top, size, weight):
    def paint(x, y):
        return emblem_sample((x - left) / size, (y - top) / size, weight)
    return paint


# --- A 5x7 pixel font for the product name. ---

GLYPHS = {
    "V": ["X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."],
    "e": [".....", ".....", ".XXX.", "X...X", "XXXXX", "X....", ".XXX."],
    "l": [".XX..", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX."],
    "m": [".....", ".....", "XX.X.", "X.X.X", "X.X.X", "X.X.X", "X.X.X"],
    "o": [".....", ".....", ".XXX.", "X...X", "X...X", "X...X", ".XXX."],
    "r": [".....", ".....", "X.XX.", "XX..X", "X....", "X....", "X...."],
    "a": [".....", ".....", ".XXX.", "....X", ".XXXX", "X...X", ".XXXX"],
    "n": [".....", ".....", "X.XX.", "XX..X", "X...X", "X...X", "X...X"],
}


def text_pixels(text, scale):
    """The set of (x, y) pixels of `text`, one blank column between letters."""
    pixels = set()
    x0 = 0
    for ch in text:
        glyph = GLYPHS[ch]
        for gy, line in enumerate(glyph):
            for gx, mark in enumerate(line):
                if mark == "X":
                    for dy in range(scale):
                        for dx in range(scale):
                            pixels.add((x0 + gx * scale + dx, gy * scale + dy))
        x0 += 6 * scale
    return pixels, x0 - scale, 7 * scale


# --- The pictures. ---

def logo():
    width, height = 100, 82

    def tile(x, y):
        if x < 1 or y < 1 or x >= width - 1 or y >= height - 1:
            return TILE_BORDER
        return mix(TILE_TOP, TILE_BOTTOM, y / height)

    size = 76
    return render(width, height, tile, emblem_painter((width - size) / 2, 3, size, 0.075))


def icon(size):
    weight = 0.085 if size >= 32 else 0.10
    return render(size, size, lambda x, y: None, emblem_painter(0, 0, size, weight))


def banner():
    width, height = 199, 20
    pixels, text_width, text_height = text_pixels("Velmoran", 2)
    left = (width - text_width) // 2
    top = (height - text_height) // 2

    def strip(x, y):
        # Left to right gradient, a touch lighter in the upper half.
        base = mix(BANNER_LEFT, BANNER_RIGHT, x / width)
        return mix(base, (255, 255, 255), 0.12 if y < height / 2 else 0.0)

    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            colour = strip(px + 0.5, py + 0.5)
            if (px - left - 1, py - top - 1) in pixels:
                colour = mix(colour, (0, 0, 0), 0.45)  # shadow
            if (px - left, py - top) in pixels:
                colour = LETTER
            row.append(tuple(round(c) for c in colour) + (255,))
        rows.append(row)
    return rows


# --- File formats. ---

def bmp24(rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b, _ in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        data += line
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return header + info + data


def icon_image(rows):
    """One image of an .ico: 32-bit colour with alpha, then the 1-bit mask."""
    size = len(rows)
    colour = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            colour += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return info + colour + mask


def ico(images):
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = bytearray()
    blobs = bytearray()
    for rows in images:
        blob = icon_image(rows)
        size = len(rows)
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset + len(blobs))
        blobs += blob
    return header + entries + blobs


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)


def main():
    write("logo.bmp", bmp24(logo()))
    write("banner.bmp", bmp24(banner()))
    write("velmoran.ico", ico([icon(32), icon(16)]))


if __name__ == "__main__":
    main()
