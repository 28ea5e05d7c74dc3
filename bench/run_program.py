#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times the program itself on one print job, as a user runs it: started in
a terminal of its own, Enter typed as soon as the first question shows (the
usual settings), the time taken from the start to the end of the process.
Prints min / median / max seconds of RUNS runs: from the start to the end,
and from the Enter to the end (the job, with its spoken start and end).

Usage: run_program.py RUNS FOLIANTE TEXT-FILE   (the environment as the
program should see it: AUDIRA_SYSDIR, HOME, CUPS_SERVER, SDL_AUDIODRIVER)
"""
import os
import pty
import select
import statistics
import sys
import time

QUESTION = b"Posso"


def one_run(program, text):
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["AUDIRA_CONSOLE"] = "terminal"
        os.environ.setdefault("TERM", "xterm")
        os.execv(program, [program, text])
    seen, answered = b"", False
    while True:
        ready, _, _ = select.select([fd], [], [], 30)
        if not ready:
            os.kill(pid, 9)
            sys.exit("the program stopped answering")
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        if not answered:
            seen = (seen + data)[-4096:]
            if QUESTION in seen:
                os.write(fd, b"\r")
                answered = time.perf_counter()
    _, status = os.waitpid(pid, 0)
    seconds = time.perf_counter() - start
    os.close(fd)
    if not answered or os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"the job did not end well (exit {os.waitstatus_to_exitcode(status)})")
    return seconds, seconds - (answered - start)


def main():
    runs, program, text = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    runs = [one_run(program, text) for _ in range(runs)]
    for name, times in (("whole", [r[0] for r in runs]), ("from the Enter", [r[1] for r in runs])):
        print(f"{name}: " + " / ".join(f"{t:.3f}" for t in (min(times), statistics.median(times),
                                                            max(times))))


if __name__ == "__main__":
    main()
