#!/usr/bin/env python3
"""Draws the program's icon (the shapes of packaging/trevalo.svg) into a Windows .ico.

The shapes are few and simple, so they are drawn here directly, supersampled, rather than
through an SVG renderer the machine may not have. Usage: make-windows-icon.py OUT.ico
"""
import math
import struct
import sys
import zlib

VIEW = 64.0  # the SVG's view box


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def rounded_rect(x, y, w, h, r):
    def inside(px, py):
        if px < x or px > x + w or py < y or py > y + h:
            return False
        cx = min(max(px, x + r), x + w - r)
        cy = min(max(py, y + r), y + h - r)
        return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def polygon(points):
    def inside(px, py):
        hit = False
        for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
            if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit
    return inside


def segment(x1, y1, x2, y2, width):
    half = width / 2

    def inside(px, py):
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((px - x1) * dx + (py - y1) * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - (x1 + t * dx), py - (y1 + t * dy)) <= half
    return inside


# In the SVG's order: later shapes cover earlier ones.
SHAPES = [
    (rounded_rect(4, 44, 56, 14, 3), "#3d4a5c"),
    (rounded_rect(10, 48, 22, 6, 1), "#9fe870"),
    (circle(42, 51, 2.5), "#e6e9ee"),
    (circle(51, 51, 2.5), "#e6e9ee"),
    (rounded_rect(29, 30, 6, 14, 0), "#5b6b80"),
    (rounded_rect(8, 24, 48, 7, 2), "#8a9bb0"),
    (polygon([(20, 24), (26, 10), (38, 10), (44, 24)]), "#f2b134"),
    (segment(12, 6, 12, 14, 2.5), "#3d4a5c"),
    (segment(8, 10, 16, 10, 2.5), "#3d4a5c"),
]


def render(size, samples=4):
    """Rows of (r, g, b, a), top row first."""
    pixels = []
    step = VIEW / size / samples
    for row in range(size):
        line = []
        for col in range(size):
            r = g = b = a = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    px = (col * samples + sx + 0.5) * step
                    py = (row * samples + sy + 0.5) * step
                    colour = None
                    for inside, fill in SHAPES:
                        if inside(px, py):
                            colour = fill
                    if colour:
                        cr, cg, cb = hex_colour(colour)
                        r, g, b, a = r + cr, g + cg, b + cb, a + 1
            n = samples * samples
            if a:
                line.append((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                line.append((0, 0, 0, 0))
        pixels.append(line)
    return pixels


def dib(size, pixels):
    """A 32-bit DIB as an icon holds it: bottom row first, then an all-clear AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    body = b"".join(bytes((b, g, r, a)) for line in reversed(pixels) for r, g, b, a in line)
    mask_row = ((size + 31) // 32) * 4
    return header + body + bytes(mask_row * size)


def png(size, pixels):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + bytes(v for p in line for v in p) for line in pixels)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    sizes = [16, 24, 32, 48, 256]
    images = []
    for size in sizes:
        pixels = render(size, 4 if size <= 48 else 2)
        images.append(png(size, pixels) if size == 256 else dib(size, pixels))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        dim = 0 if size == 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main()
