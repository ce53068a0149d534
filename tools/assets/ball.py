#!/usr/bin/env python3
"""Writes examples/ball.png: a 24 x 24 yellow ball with a black rim and black
eyes, its edge soft (each pixel's alpha the part of it the ball covers, from
4 x 4 samples), the picture the png_sprite lesson and the reference stamp.

Run: tools/assets/ball.py examples/ball.png
"""
import struct
import sys
import zlib

SIZE, R = 24, 11.5


def covered(x, y, inside):
    """The part of pixel (x, y) where inside(px, py) holds, in sixteenths."""
    return sum(inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4))


def pixel(x, y):
    c = SIZE / 2
    ball = covered(x, y, lambda px, py: (px - c) ** 2 + (py - c) ** 2 <= R * R)
    if ball == 0:
        return (0, 0, 0, 0)
    alpha = round(ball * 255 / 16)
    near_edge = covered(x, y, lambda px, py: (px - c) ** 2 + (py - c) ** 2 > (R - 1.6) ** 2)
    eye = covered(x, y, lambda px, py: min((px - 8.5) ** 2, (px - 15.5) ** 2) + (py - 9.5) ** 2 <= 2.3)
    if near_edge == 16 or eye == 16:
        return (0, 0, 0, alpha)
    # Yellow, lighter to the top left, darkened by the part of rim or eye.
    light = max(0.0, 1 - ((x - 8) ** 2 + (y - 7) ** 2) / 300)
    yellow = (235 + 20 * light, 180 + 60 * light, 30 + 90 * light)
    keep = 1 - max(near_edge, eye) / 16
    return tuple(round(v * keep) for v in yellow) + (alpha,)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


rows = b"".join(b"\0" + bytes(v for x in range(SIZE) for v in pixel(x, y)) for y in range(SIZE))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
with open(sys.argv[1], "wb") as f:
    f.write(png)
