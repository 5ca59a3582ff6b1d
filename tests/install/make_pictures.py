#!/usr/bin/env python3
"""The pictures the first-hour programs read, written as indexed PNGs with exact palette indices
(an image tool would choose its own), into the folder named on the command line:
picture.png, 320 by 200 in four blocks of pure colours; walk1.png and walk2.png, two 16 by 32 frames of
a figure in BIOS colours 4 and 14 on palette entry 0, which is fully transparent."""
import struct
import sys
import zlib
from pathlib import Path


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def indexed_png(path, width, height, rows, palette, transparent=None):
    header = struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    data += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if transparent is not None:
        data += chunk(b"tRNS", bytes(255 if i != transparent else 0 for i in range(transparent + 1)))
    data += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    path.write_bytes(data)


def main():
    out = Path(sys.argv[1])
    # Components of 0 and 255 only: 6-bit DAC levels 0 and 63 widen back to exactly these.
    colours = [(255, 0, 0), (0, 0, 255), (255, 255, 255), (0, 255, 0)]
    rows = [[(x >= 160) + 2 * (y >= 100) for x in range(320)] for y in range(200)]
    indexed_png(out / "picture.png", 320, 200, rows, colours)

    palette = [(0, 0, 0)] * 15
    def frame(legs_apart):
        rows = []
        for y in range(32):
            row = [0] * 16
            for x in range(16):
                if y < 8 and 4 <= x < 12:
                    row[x] = 14  # head
                elif 8 <= y < 22 and 3 <= x < 13:
                    row[x] = 4   # body
                elif y >= 22 and (x in (5, 6, 9, 10) if not legs_apart else x in (2, 3, 12, 13)):
                    row[x] = 4   # legs
            rows.append(row)
        return rows
    indexed_png(out / "walk1.png", 16, 32, frame(False), palette, transparent=0)
    indexed_png(out / "walk2.png", 16, 32, frame(True), palette, transparent=0)


if __name__ == "__main__":
    main()
