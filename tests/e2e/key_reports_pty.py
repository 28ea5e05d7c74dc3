#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs FOLIANTE on a pty that plays a terminal reporting key releases:
answers the keyboard flags query, then types Braille chords as key-downs and
key-ups. Usage: key_reports_pty.py FOLIANTE TRACE. Exits 0 when the chords
reached the question as text and the flags were pushed and popped."""
import os, pty, select, sys, time

foliante, trace = sys.argv[1], sys.argv[2]
pid, fd = pty.fork()
if pid == 0:
    os.execv(foliante, [foliante])

out = b""

def pump(seconds):
    global out
    end = time.time() + seconds
    while time.time() < end:
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            try:
                out += os.read(fd, 65536)
            except OSError:
                return

def trace_has(line, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        pump(0.1)
        try:
            with open(trace, encoding="latin-1") as f:
                if any(l.rstrip("\n") == line or l.startswith(line) for l in f):
                    return True
        except FileNotFoundError:
            pass
    return False

def wait_out(data, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        if data in out:
            return True
        pump(0.1)
    return False

def fail(why):
    print("FAIL:", why)
    print("output tail:", out[-300:])
    os.kill(pid, 9)
    sys.exit(1)

if not trace_has("message IMNOMARQ "):
    fail("no file-name question")
with open(trace, encoding="latin-1") as f:
    mark = len(f.readlines())
os.write(fd, b"\x1b[23;7~")  # Ctrl+Alt+F11: Braille mode 1
if not wait_out(b"\x1b[?u\x1b[c"):
    fail("the keyboard flags were not asked for")
# A key typed while the question is out, then the replies.
os.write(fd, b"x\x1b[?0u\x1b[?62;22c")
if not wait_out(b"\x1b[>15u"):
    fail("the flags were not pushed")
if not trace_has("tone 1600"):
    fail("mode 1's tones")
# The mode takes effect once its tones have sounded.
pump(1.0)
# a: dot 1 (f); b: dots 1 2 (f d), released in another order.
keys = [b"\x1b[102u", b"\x1b[102;1:3u",
        b"\x1b[102u", b"\x1b[100u", b"\x1b[102;1:3u", b"\x1b[100;1:3u",
        b"\x1b[57441;2u", b"\x1b[57441;1:3u"]
for k in keys:
    os.write(fd, k)
    time.sleep(0.05)
if not trace_has("char b"):
    fail("the chords typed nothing")
with open(trace, encoding="latin-1") as f:
    typed = "".join(l[5:].rstrip("\n") for l in f.readlines()[mark:] if l.startswith("char "))
if typed != "xab":
    fail("typed: %r" % typed)
os.write(fd, b"\x1b[24;7~")  # Ctrl+Alt+F12: mode off
if not wait_out(b"\x1b[<u"):
    fail("the flags were not popped")
os.kill(pid, 9)
print("key reports (pty): all passed")
