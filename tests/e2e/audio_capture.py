#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What SDL's disk audio driver plays, kept across device openings.

The disk driver truncates its file at every opening of the device, and the
player opens the device for every sound. Pointing SDL_DISKAUDIOFILE at a
named pipe and keeping everything that comes through it gives the whole
run's sound in one file.

  audio_capture.py record FIFO OUT   make the pipe, append all it carries to OUT
  audio_capture.py audible OUT FROM  exit 0 when OUT holds sound after byte FROM
  audio_capture.py measure FILE [FROM TO]
                                     "SECONDS LEVEL" of a WAVE file, or of the
                                     bytes FROM..TO of raw 16-bit 22050 Hz sound
"""
import array
import math
import os
import sys
import time
import wave


def record(fifo, out):
    if not os.path.exists(fifo):
        os.mkfifo(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    # A writer of our own keeps the pipe open between the device's openings,
    # so the reader never sees an end of file.
    keep = os.open(fifo, os.O_WRONLY)
    os.set_blocking(reader, True)
    with open(out, "ab", buffering=0) as sink, open(out + ".times", "a") as times:
        while True:
            data = os.read(reader, 65536)
            if data:
                sink.write(data)
                times.write("%.6f %d\n" % (time.time(), len(data)))
                times.flush()
    os.close(keep)


def audible(out, start):
    with open(out, "rb") as f:
        f.seek(int(start))
        data = f.read()
    # Silence is one value repeated (128 for 8-bit, 0 for 16-bit samples);
    # speech spreads over many.
    return len(data) > 0 and len(set(data)) >= 16


def measure(path, start=None, end=None):
    """The length in seconds and the speech level in dB of full scale: the
    mean power of the 20 ms frames within 35 dB of the loudest one."""
    if start is not None:
        with open(path, "rb") as f:
            f.seek(int(start))
            raw = f.read(int(end) - int(start))
        rate = 22050
        samples = [v / 32768 for v in array.array("h", raw[: len(raw) // 2 * 2])]
    else:
        w = wave.open(path)
        raw, rate = w.readframes(w.getnframes()), w.getframerate()
        if w.getsampwidth() == 1:
            samples = [(b - 128) / 128 for b in raw]
        else:
            samples = [v / 32768 for v in array.array("h", raw)]
    step = rate // 50
    powers = [sum(x * x for x in samples[i:i + step]) / step
              for i in range(0, len(samples) - step + 1, step)]
    top = max(powers, default=0)
    speech = [p for p in powers if p > top * 10 ** -3.5]
    level = 10 * math.log10(sum(speech) / len(speech)) if top > 0 else -200
    return len(samples) / rate, level


if __name__ == "__main__":
    if sys.argv[1] == "record":
        record(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "audible":
        sys.exit(0 if audible(sys.argv[2], sys.argv[3]) else 1)
    elif sys.argv[1] == "measure":
        print("%.3f %.2f" % measure(*sys.argv[2:5]))
    else:
        sys.exit(2)
