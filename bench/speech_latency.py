#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Speech latency of FOLIANTE, measured from outside as a user hears it.

1. From Announce (the trace's "message" line) to the first sound handed to
   the device (the first bytes SDL's disk audio driver writes), for every
   message of a short run; goal: under 10 ms with the built-in voice, and
   under 30 ms with the MBROLA voice (SAPI=S, TIPOSAPI=3), measured in the
   same run.
2. From a key pressed during a long text to silence (the last bytes before
   the sound stops); goal: under 25 ms. The key goes through tmux, whose own
   delivery time is included.

Both are measured for the built-in voice and, in the same run, for
espeak-ng as the outside engine (SAPI=S, TIPOSAPI=4, its Brazilian
Portuguese voice); goals for espeak-ng: under 15 ms and under 25 ms.

SDL's disk driver writes through a buffered stdio stream, which would hold
back up to 4 KiB (a third of a second of 11025 Hz sound); a small preloaded
library opens that one stream unbuffered, so each period reaches the pipe
when the driver writes it.

Usage: bench/speech_latency.py [build/foliante] [runs]
"""
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

BIN = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build/foliante")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
DATA = os.path.join(os.path.dirname(BIN), "data")


UNBUFFERED_OPEN = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static FILE* unbuffered(FILE* f, const char* path) {
  const char* audio = getenv("SDL_DISKAUDIOFILE");
  if (f && audio && strcmp(path, audio) == 0) setvbuf(f, NULL, _IONBF, 0);
  return f;
}
FILE* fopen(const char* path, const char* mode) {
  FILE* (*real)(const char*, const char*) = dlsym(RTLD_NEXT, "fopen");
  return unbuffered(real(path, mode), path);
}
FILE* fopen64(const char* path, const char* mode) {
  FILE* (*real)(const char*, const char*) = dlsym(RTLD_NEXT, "fopen64");
  return unbuffered(real(path, mode), path);
}
"""


def build_preload(directory):
    source = os.path.join(directory, "unbuffered_open.c")
    library = os.path.join(directory, "unbuffered_open.so")
    with open(source, "w") as f:
        f.write(UNBUFFERED_OPEN)
    subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", library, source, "-ldl"], check=True)
    return library


PRELOAD = None
VOICE = "interna"  # or "espeak" or "mbrola"
GAP = 0.010  # seconds without a period: the device is closed


class Capture:
    """Every chunk the disk driver writes into a named pipe, with its time."""

    def __init__(self, fifo):
        os.mkfifo(fifo)
        self.chunks = []
        self.reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.keep = os.open(fifo, os.O_WRONLY)  # no end of file between sounds
        os.set_blocking(self.reader, True)
        threading.Thread(target=self.run, daemon=True).start()

    def run(self):
        while True:
            data = os.read(self.reader, 65536)
            if data:
                self.chunks.append((time.monotonic(), len(data)))


class Run:
    def __init__(self, work, args):
        self.work = work
        self.trace = os.path.join(work, "trace")
        self.socket = "bench-%d-%d" % (os.getpid(), time.monotonic_ns() % 100000)
        self.capture = Capture(os.path.join(work, "audio.fifo"))
        env = (
            "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color HOME=%s AUDIRA_SYSDIR=%s "
            "AUDIRA_TRACE=%s AUDIRA_CONSOLE=terminal SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=%s "
            "CUPS_SERVER=/nao/ha/cups LD_PRELOAD=%s"
            % (work, os.path.join(work, "sys"), self.trace, os.path.join(work, "audio.fifo"),
               PRELOAD)
        )
        command = "cd %s && %s %s %s 2>/dev/null; sleep 600" % (
            shlex.quote(work), env, shlex.quote(BIN), " ".join(shlex.quote(a) for a in args))
        subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", "new-session", "-d",
                        "-x", "80", "-y", "25", command], check=True)
        self.lines = []  # (time seen, line)
        self.seen = 0

    def poll_trace(self):
        try:
            with open(self.trace, "rb") as f:
                f.seek(self.seen)
                data = f.read()
        except FileNotFoundError:
            return
        now = time.monotonic()
        end = data.rfind(b"\n") + 1
        self.seen += end
        for line in data[:end].decode("utf-8", "replace").splitlines():
            self.lines.append((now, line))

    def watch(self, seconds, until=None):
        stop = time.monotonic() + seconds
        while time.monotonic() < stop:
            self.poll_trace()
            if until and until(self):
                return True
            time.sleep(0.0002)
        return False

    def key(self, name):
        subprocess.run(["tmux", "-L", self.socket, "send-keys", name], check=True)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL)
        os.close(self.capture.keep)


def prepare(work):
    os.makedirs(os.path.join(work, "sys"))
    with open(os.path.join(DATA, "audira.ini.padrao"), encoding="utf-8") as f:
        ini = f.read().replace("@DADOS@", DATA)
    if VOICE == "espeak":
        ini = ini.replace("[TRADUTOR]", "[TRADUTOR]\nSAPI=S", 1)
        ini = ini.replace("\nVOZ=0", "\nVOZ=%d" % espeak_portuguese_voice(), 1)
        ini = re.sub(r"\nTIPOSAPI=[^\n]*", "\nTIPOSAPI=4", ini, count=1)
    if VOICE == "mbrola":
        ini = ini.replace("[TRADUTOR]", "[TRADUTOR]\nSAPI=S", 1)
        ini = re.sub(r"\nTIPOSAPI=[^\n]*", "\nTIPOSAPI=3", ini, count=1)
    with open(os.path.join(work, "sys", "AUDIRA.INI"), "w", encoding="utf-8") as f:
        f.write(ini)


def espeak_portuguese_voice():
    listing = subprocess.run([BIN, "--vozes"], capture_output=True, text=True,
                             env=dict(os.environ, SPEECHD_ADDRESS="unix_socket:/nao/ha")).stdout
    for line in listing.splitlines():
        if "Portuguese (Brazil)" in line and line.strip().startswith("VOZ="):
            return int(line.split()[0][4:])
    sys.exit("--vozes lists no Brazilian Portuguese voice")


def first_sound_after(chunks, moment):
    later = [t for t, _ in list(chunks) if t >= moment]
    return later[0] if later else None


def start(args, message):
    """The program in a fresh folder of its own, watched until its trace
    shows MESSAGE (30 s at the most)."""
    work = tempfile.mkdtemp(prefix="foliante-bench.")
    prepare(work)
    run = Run(work, args)
    run.watch(30, lambda r: any(l.startswith("message " + message) for _, l in r.lines))
    return run


def finish(run):
    run.close()
    shutil.rmtree(run.work, ignore_errors=True)


def announce_latency():
    results = []
    for _ in range(RUNS):
        run = start(["/nao/existe.txt"], "IMPROCAN")
        time.sleep(3)  # the last message is heard to its end
        for moment, line in run.lines:
            if line.startswith("message "):
                first = first_sound_after(run.capture.chunks, moment)
                if first is not None:
                    results.append((line.split()[1], (first - moment) * 1000))
        finish(run)
    return results


def key_to_silence():
    results = []
    for _ in range(RUNS):
        # No file named: the title is said, a long text, then the question.
        run = start(["   "], "IMINIC")
        while not run.capture.chunks:
            time.sleep(0.001)
        time.sleep(0.5)  # well into the text
        pressed = time.monotonic()
        run.key("x")
        time.sleep(1.0)
        # While a sound plays the driver writes a period every few
        # milliseconds; the cut closes the device, and the key's own echo
        # opens it again after a gap. The sound ended at the last period
        # before the first such gap.
        times = [t for t, _ in list(run.capture.chunks) if t >= pressed - 0.1]
        end = None
        for before, after in zip(times, times[1:]):
            if after - before > GAP and after > pressed:
                end = max(before, pressed)
                break
        if end is None:
            print("a run where the sound never stopped after the key was left out")
        else:
            results.append((end - pressed) * 1000)
        finish(run)
    return results


def summary(values):
    return "best %.1f ms, median %.1f ms, worst %.1f ms over %d" % (
        min(values), statistics.median(values), max(values), len(values))


def main():
    global PRELOAD
    if not os.path.exists(os.path.join(DATA, "audira.ini.padrao")):
        sys.exit("no data folder beside %s" % BIN)
    tools = tempfile.mkdtemp(prefix="foliante-bench-lib.")
    PRELOAD = build_preload(tools)
    global VOICE
    voices = [("interna", 10), ("espeak", 15)]
    if os.path.exists(os.path.join(DATA, "mbrola", "br4", "br4")):
        voices.append(("mbrola", 30))
    for VOICE, goal in voices:
        print("voice %s:" % VOICE)
        announce = announce_latency()
        if not announce:
            sys.exit("no sound was captured")
        by_key = {}
        for key, ms in announce:
            by_key.setdefault(key, []).append(ms)
        for key, values in by_key.items():
            print("  Announce %-9s to first sound: %s" % (key, summary(values)))
        print("  Announce to first sound, all messages: %s (goal: under %d ms)"
              % (summary([ms for _, ms in announce]), goal))
        silence = key_to_silence()
        if silence:
            print("  Key during a long text to silence: %s (goal: under 25 ms)" % summary(silence))
    shutil.rmtree(tools, ignore_errors=True)


if __name__ == "__main__":
    main()
