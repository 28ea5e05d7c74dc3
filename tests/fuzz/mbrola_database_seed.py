#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a small diphone database (two phonemes, three diphones; an odd
size, so that the target keeps its checksum right) for the
database loader's fuzz target to start from. Usage: mbrola_database_seed.py FILE"""
import math
import struct
import sys

names = [b"_", b"a"]
diphones, samples, marks = [], [], []
for left in range(2):
    for right in range(2):
        if left == 0 and right == 0:
            continue
        offset, mark_offset = len(samples), len(marks)
        samples += [int(6000 * math.sin(i / 10)) for i in range(400)]
        marks += [20, 180, 340]
        diphones.append(struct.pack("<HHHHIIIIIII", left, right, 0, 0, offset, 400, 50, 200, 350,
                                    mark_offset, 3))
body = b"".join(n.ljust(8, b"\0") for n in names) + b"".join(diphones)
body += b"".join(struct.pack("<I", m | 0x80000000) for m in marks)
body += b"".join(struct.pack("<h", s) for s in samples) + b"seed!"
checksum = 2166136261
for byte in body:
    checksum = ((checksum ^ byte) * 16777619) & 0xFFFFFFFF
head = b"FOLDIPH1" + struct.pack("<IIIIIIIIII", 1, 16000, len(names), len(diphones), len(samples),
                                 len(marks), 0, 100000, 5, checksum)
with open(sys.argv[1], "wb") as f:
    f.write(head + body)
