#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A Braille display for tests, on BRLTTY's virtual driver ("vr").

  braille_display.py serve SOCKET DIR CELLS
      Connects to the driver's socket as the display, CELLS cells wide, and
      keeps what the display shows in DIR/visual (the text) and DIR/dots
      (the cells as dot numbers joined by "|"), each rewritten whole on
      every change. Lines written to the pipe DIR/keys are sent to the
      driver as they are: "FWinRt", "Route 5", "LnDn", "PassDots 3" ...
  braille_display.py cursor DIR
      Prints the 1-based cell that shows dots 7 and 8, or 0.
  braille_display.py cell DIR N
      Prints the dots of cell N (1-based).
"""
import os
import select
import socket
import sys
import time


KEY_GAP = 0.15


def replace(path, text):
    with open(path + ".new", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".new", path)


def quoted(line, word):
    """The string operand of a 'Word "..."' line, with its escapes undone."""
    start = line.index('"') + 1
    out, i = [], start
    while i < len(line) and line[i] != '"':
        if line[i] == "\\" and i + 1 < len(line):
            if line[i + 1] in "Xx":
                out.append(chr(int(line[i + 2 : i + 4], 16)))
                i += 4
                continue
            out.append(line[i + 1])
            i += 2
            continue
        out.append(line[i])
        i += 1
    return "".join(out)


def serve(path, folder, cells):
    keys = os.path.join(folder, "keys")
    if not os.path.exists(keys):
        os.mkfifo(keys)
    key_fd = os.open(keys, os.O_RDWR | os.O_NONBLOCK)
    deadline = time.time() + 20
    while True:
        try:
            s = socket.socket(socket.AF_UNIX)
            s.connect(path)
            break
        except OSError:
            s.close()
            if time.time() > deadline:
                sys.exit("no driver at " + path)
            time.sleep(0.05)
    s.sendall(b"cells %d\n" % cells)
    pending, typed, outgoing, last_sent = b"", b"", [], 0.0
    while True:
        # Keys go out one at a time, as fingers press them: the driver
        # takes one command line a read, and keeps the rest of a burst until
        # something else arrives.
        wait = None
        if outgoing:
            wait = max(0.0, last_sent + KEY_GAP - time.time())
        ready, _, _ = select.select([s, key_fd], [], [], wait)
        if outgoing and time.time() >= last_sent + KEY_GAP:
            s.sendall(outgoing.pop(0) + b"\n")
            last_sent = time.time()
        if key_fd in ready:
            typed += os.read(key_fd, 4096)
            while b"\n" in typed:
                line, typed = typed.split(b"\n", 1)
                if line.strip():
                    outgoing.append(line.strip())
        if s in ready:
            data = s.recv(65536)
            if not data:
                return
            pending += data
            while b"\n" in pending:
                raw, pending = pending.split(b"\n", 1)
                line = raw.decode("utf-8", "replace").rstrip("\r")
                word = line.split(" ", 1)[0].lower()
                if word == "visual":
                    replace(os.path.join(folder, "visual"), quoted(line, word))
                elif word == "braille":
                    replace(os.path.join(folder, "dots"), quoted(line, word))


def read_dots(folder):
    with open(os.path.join(folder, "dots"), encoding="utf-8") as f:
        return f.read().split("|")


def main():
    if sys.argv[1] == "serve":
        serve(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif sys.argv[1] == "cursor":
        dots = read_dots(sys.argv[2])
        print(next((i + 1 for i, d in enumerate(dots) if "7" in d and "8" in d), 0))
    elif sys.argv[1] == "cell":
        print(read_dots(sys.argv[2])[int(sys.argv[3]) - 1].strip())


if __name__ == "__main__":
    main()
