#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a screenshot of the console window (binary PPM of exactly the
window) and prints, for its 80 x 25 cells, the background palette entry of
each cell in hex ("?" for a colour outside the palette) and then a grid with
"#" where a cell shows ink, "." where it is all background.
  window_cells.py SHOT.ppm                   both grids
  window_cells.py SHOT.ppm --colours ROW COL  the cell's background and ink
                                             palette entries ("1 f"), 0-based
  window_cells.py SHOT.ppm --pixels X,Y ...  the colour of each pixel, "r,g,b"
"""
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


def cell_counts(pixels, width, cell_w, cell_h, row, column):
    counts = collections.Counter()
    for y in range(row * cell_h, (row + 1) * cell_h):
        base = (y * width + column * cell_w) * 3
        line = pixels[base:base + cell_w * 3]
        for x in range(0, len(line), 3):
            counts[tuple(line[x:x + 3])] += 1
    return counts


def entry(colour):
    return format(PALETTE.index(colour), "x") if colour in PALETTE else "?"


def main():
    width, height, pixels = read_ppm(sys.argv[1])
    args = sys.argv[2:]
    if args and args[0] == "--pixels":
        for point in args[1:]:
            x, y = (int(v) for v in point.split(","))
            base = (y * width + x) * 3
            print(",".join(str(v) for v in pixels[base:base + 3]))
        return
    if width % COLUMNS or height % ROWS:
        sys.exit(f"the window is {width} x {height}, not a whole number of 80 x 25 cells")
    cell_w, cell_h = width // COLUMNS, height // ROWS
    if args and args[0] == "--colours":
        ranked = cell_counts(pixels, width, cell_w, cell_h, int(args[1]), int(args[2])).most_common(2)
        print(" ".join(entry(colour) for colour, _ in ranked))
        return
    backs, inks = [], []
    for row in range(ROWS):
        back_line, ink_line = "", ""
        for column in range(COLUMNS):
            counts = cell_counts(pixels, width, cell_w, cell_h, row, column)
            back_line += entry(counts.most_common(1)[0][0])
            ink_line += "#" if len(counts) > 1 else "."
        backs.append(back_line)
        inks.append(ink_line)
    print(f"cell {cell_w} x {cell_h}")
    print("\n".join(backs))
    print("\n".join(inks))


main()
