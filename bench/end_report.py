#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The end of a print job as a user waits for it, with the sound paced in
real time (SDL's disk driver at the device's own rate) and the speech at
speed level 3: the sample text printed into a PDF from its own folder, as
a user prints it. Each program given is run RUNS times, interleaved, and
timed from the Enter at the first question to the end of the process, and
from the report (its first message, "Documento gravado no arquivo", in
the program's trace) to the end.

Usage: end_report.py RUNS FOLIANTE [FOLIANTE...]
   e.g. end_report.py 3 build/foliante-before build/foliante
Each program finds its data beside it (build/data), as a build tree has it.
"""
import os
import pty
import re
import select
import shutil
import statistics
import sys
import tempfile
import time

QUESTION = b"Posso"
REPORT = "message IMGRAPDF "
SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "exemplos", "amostra.txt")


def settings(program, sysdir):
    data = os.path.join(os.path.dirname(os.path.abspath(program)), "data")
    with open(os.path.join(data, "audira.ini.padrao"), encoding="utf-8") as f:
        text = f.read().replace("@DADOS@", data)
    text = re.sub(r"\[TRADUTOR\]\n", "[TRADUTOR]\nVELOCIDADE=3\n", text)
    os.makedirs(sysdir, exist_ok=True)
    with open(os.path.join(sysdir, "AUDIRA.INI"), "w", encoding="utf-8") as f:
        f.write(text)


def one_run(program, work):
    folder = os.path.join(work, "exemplos")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(SAMPLE, folder)
    settings(program, os.path.join(work, "sys"))
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        env = dict(os.environ, AUDIRA_CONSOLE="terminal", TERM="xterm", HOME=work,
                   AUDIRA_SYSDIR=os.path.join(work, "sys"),
                   CUPS_SERVER=os.path.join(work, "nenhum.sock"), SDL_AUDIODRIVER="disk",
                   SDL_DISKAUDIOFILE=os.path.join(work, "som.raw"),
                   AUDIRA_TRACE=os.path.join(work, "trace"))
        env.pop("DISPLAY", None)
        env.pop("SDL_DISKAUDIODELAY", None)
        os.execve(program, [program, "amostra.txt"], env)
    seen, answered, reported = b"", None, None
    quiet_since = time.perf_counter()
    while True:
        ready, _, _ = select.select([fd], [], [], 0.02)
        if answered is not None and reported is None:
            with open(os.path.join(work, "trace"), encoding="utf-8", errors="replace") as t:
                if REPORT in t.read():
                    reported = time.perf_counter()
        if not ready:
            if time.perf_counter() - quiet_since > 60:
                os.kill(pid, 9)
                sys.exit("the program stopped answering")
            continue
        quiet_since = time.perf_counter()
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        seen = (seen + data)[-8192:]
        if answered is None and QUESTION in seen:
            os.write(fd, b"\r")
            answered = time.perf_counter()
            seen = b""
    _, status = os.waitpid(pid, 0)
    end = time.perf_counter()
    os.close(fd)
    if answered is None or reported is None or os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"the job did not end well (exit {os.waitstatus_to_exitcode(status)})")
    return end - answered, end - reported


def main():
    runs, programs = int(sys.argv[1]), [os.path.abspath(p) for p in sys.argv[2:]]
    results = {p: [] for p in programs}
    work = tempfile.mkdtemp(prefix="foliante-end-report.")
    try:
        for _ in range(runs):
            for p in programs:
                results[p].append(one_run(p, os.path.join(work, "run")))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("seconds, min / median / max of", runs, "runs (paced sound, speed level 3)")
    for p in programs:
        for name, i in (("Enter to exit", 0), ("report to exit", 1)):
            t = [r[i] for r in results[p]]
            print(f"{p}: {name}: " + " / ".join(f"{v:.2f}" for v in (min(t), statistics.median(t), max(t))))


main()
