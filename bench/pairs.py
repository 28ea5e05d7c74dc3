#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times two whole processes against each other in interleaved pairs.

Each pair runs A and B once, one right after the other, the order swapped
from pair to pair, so that a machine whose speed drifts treats both alike.
Prints, for each side, the wall seconds (min / median / max) and the peak
memory of its processes, then the ratio B / A of each pair (min / median /
max): how many times longer B takes than A.

Usage: pairs.py [--pairs N] [--warmup N] NAME-A 'COMMAND A' NAME-B 'COMMAND B'
Commands run through bash; their output is thrown away, and a command that
fails stops the run.
"""
import argparse
import statistics
import subprocess
import sys
import tempfile
import time


def run(command):
    """Wall seconds and peak KiB of one run of a shell command. GNU time
    reports the memory: a child forked from this process would count this
    process's own pages until it starts the command."""
    with tempfile.NamedTemporaryFile() as peak, tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name, "bash", "-c", command],
                              stdout=subprocess.DEVNULL, stderr=err)
        seconds = time.perf_counter() - start
        if done.returncode != 0:
            err.seek(0)
            sys.exit(f"failed ({done.returncode}): {command}\n{err.read().decode(errors='replace')}")
        kib = int(open(peak.name).read().split()[-1])
    return seconds, kib


def spread(values, fmt):
    return " / ".join(fmt.format(v) for v in (min(values), statistics.median(values), max(values)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pairs", type=int, default=7)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("name_a")
    parser.add_argument("command_a")
    parser.add_argument("name_b")
    parser.add_argument("command_b")
    args = parser.parse_args()
    if args.pairs < 5:
        sys.exit("at least 5 pairs")

    for _ in range(args.warmup):
        run(args.command_a)
        run(args.command_b)
    a, b, ka, kb = [], [], [], []
    for i in range(args.pairs):
        if i % 2 == 0:
            sa, ma = run(args.command_a)
            sb, mb = run(args.command_b)
        else:
            sb, mb = run(args.command_b)
            sa, ma = run(args.command_a)
        a.append(sa)
        b.append(sb)
        ka.append(ma)
        kb.append(mb)
    ratios = [y / x for x, y in zip(a, b)]
    width = max(len(args.name_a), len(args.name_b), 10)
    print(f"{'':{width}}  seconds min / median / max   peak KiB   ({args.pairs} pairs)")
    print(f"{args.name_a:{width}}  {spread(a, '{:.3f}'):28}  {max(ka):8}")
    print(f"{args.name_b:{width}}  {spread(b, '{:.3f}'):28}  {max(kb):8}")
    print(f"{args.name_b} / {args.name_a}: {spread(ratios, '{:.2f}')}")


if __name__ == "__main__":
    main()
