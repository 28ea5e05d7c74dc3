#!/usr/bin/env python3
"""Reads a screenshot of the console window (binary PPM of exactly the
window) and prints, for its 80 x 25 cells, the background palette entry of
each cell in hex ("?" for a colour outside the palette) and then a grid with
"#" where a cell shows ink, "." where it is all background.
Usage: window_cells.py SHOT.ppm"""
import collections
import sys

PALETTE = [(0, 0, 0), (0, 0, 255), (0, 255, 0), (0, 255, 255), (255, 0, 0), (142, 0, 142),
           (68, 34, 34), (192, 192, 192), (128, 128, 128), (128, 128, 255), (128, 255, 128),
           (128, 255, 255), (255, 128, 128), (255, 128, 255), (255, 255, 0), (255, 255, 255)]
COLUMNS, ROWS = 80, 25


def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or int(fields[3]) != 255:
        sys.exit("not an 8-bit binary PPM")
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def main():
    width, height, pixels = read_ppm(sys.argv[1])
    if width % COLUMNS or height % ROWS:
        sys.exit(f"the window is {width} x {height}, not a whole number of 80 x 25 cells")
    cell_w, cell_h = width // COLUMNS, height // ROWS
    backs, inks = [], []
    for row in range(ROWS):
        back_line, ink_line = "", ""
        for column in range(COLUMNS):
            counts = collections.Counter()
            for y in range(row * cell_h, (row + 1) * cell_h):
                base = (y * width + column * cell_w) * 3
                line = pixels[base:base + cell_w * 3]
                for x in range(0, len(line), 3):
                    counts[tuple(line[x:x + 3])] += 1
            back = counts.most_common(1)[0][0]
            back_line += format(PALETTE.index(back), "x") if back in PALETTE else "?"
            ink_line += "#" if len(counts) > 1 else "."
        backs.append(back_line)
        inks.append(ink_line)
    print(f"cell {cell_w} x {cell_h}")
    print("\n".join(backs))
    print("\n".join(inks))


main()
