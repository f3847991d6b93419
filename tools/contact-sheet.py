#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""One PNG of thumbnails of many: the screenshot tour's pictures side by side, in rows, each
shrunk by an area average, in the order given. Standard library only: it reads the 8-bit RGB and
RGBA PNGs the game writes (any of the five row filters) and writes an RGB one.

    tools/contact-sheet.py OUT.png [--width PIXELS] [--columns N] IN.png...
"""
import argparse
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_read import read_png  # noqa: E402


def shrunk(width, height, rows, w, h):
    """The picture at w x h, each pixel the mean of the source pixels it covers."""
    out = []
    for y in range(h):
        y0, y1 = y * height // h, max(y * height // h + 1, (y + 1) * height // h)
        line = bytearray(w * 3)
        for x in range(w):
            x0, x1 = x * width // w, max(x * width // w + 1, (x + 1) * width // w)
            n = (y1 - y0) * (x1 - x0)
            for k in range(3):
                s = sum(rows[yy][xx * 3 + k] for yy in range(y0, y1) for xx in range(x0, x1))
                line[x * 3 + k] = s // n
        out.append(line)
    return out


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("out")
    ap.add_argument("pictures", nargs="+")
    ap.add_argument("--width", type=int, default=240, help="thumbnail width (default 240)")
    ap.add_argument("--columns", type=int, default=6, help="thumbnails per row (default 6)")
    a = ap.parse_args()
    gap, columns = 4, max(1, min(a.columns, len(a.pictures)))
    thumbs = []
    for p in a.pictures:
        w, h, rows = read_png(p)
        tw = a.width
        th = max(1, round(h * tw / w))
        thumbs.append((tw, th, shrunk(w, h, rows, tw, th)))
    cell_h = max(t[1] for t in thumbs)
    count_rows = (len(thumbs) + columns - 1) // columns
    sheet_w = columns * (a.width + gap) + gap
    sheet_h = count_rows * (cell_h + gap) + gap
    sheet = [bytearray(b"\x20\x22\x28" * sheet_w) for _ in range(sheet_h)]
    for i, (tw, th, rows) in enumerate(thumbs):
        x0 = gap + (i % columns) * (a.width + gap)
        y0 = gap + (i // columns) * (cell_h + gap)
        for y in range(th):
            sheet[y0 + y][x0 * 3:(x0 + tw) * 3] = rows[y]
    write_png(a.out, sheet_w, sheet_h, sheet)
    return 0


if __name__ == "__main__":
    sys.exit(main())
