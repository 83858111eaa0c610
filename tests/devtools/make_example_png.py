#!/usr/bin/env python3
"""Draws the example project's background tiles (png_project/assets/chr/
background.png): a 128x128 indexed PNG, one 4 KB pattern table, whose
palette order gives the pixel values 0-3. Run it again after changing a
drawing; the PNG is kept in the repository."""
import struct
import sys
import zlib

PALETTE = [(0x00, 0x1E, 0x74), (0x99, 0x99, 0x99), (0xD8, 0x28, 0x00), (0xFF, 0xFF, 0xFF)]

BRICK = ["11111111",
         "22212222",
         "22212222",
         "22212222",
         "11111111",
         "22222122",
         "22222122",
         "22222122"]
HEART = ["00000000",
         "02200220",
         "23222222",
         "22222222",
         "02222220",
         "00222200",
         "00022000",
         "00000000"]
GEM = ["00011000",
       "00133100",
       "01332210",
       "13322221",
       "01222210",
       "00122100",
       "00011000",
       "00000000"]
FACE = ["0000011111100000",
        "0001133333311000",
        "0013333333333100",
        "0133333333333310",
        "0133223333223310",
        "1333223333223331",
        "1333333333333331",
        "1333333333333331",
        "1333333333333331",
        "1332333333332331",
        "1333233333323331",
        "0133322222233310",
        "0133333333333310",
        "0013333333333100",
        "0001133333311000",
        "0000011111100000"]


def main(out):
    px = [[0] * 128 for _ in range(128)]

    def put(tile, drawing):
        tx, ty = (tile % 16) * 8, (tile // 16) * 8
        for y, row in enumerate(drawing):
            for x, c in enumerate(row):
                px[ty + y][tx + x] = int(c)

    put(1, BRICK)
    put(2, HEART)
    put(3, GEM)
    # The face is tiles 4, 5 (top) and 20, 21 (bottom) of the sheet.
    put(4, [r[:8] for r in FACE[:8]])
    put(5, [r[8:] for r in FACE[:8]])
    put(20, [r[:8] for r in FACE[8:]])
    put(21, [r[8:] for r in FACE[8:]])

    raw = b"".join(b"\x00" + bytes(row) for row in px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", 128, 128, 8, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "png_project/assets/chr/background.png")
