#!/usr/bin/env bash
# Fuzzes the diphone synthesiser's phoneme line reader (with the synthesis
# behind it) and its database loader with libFuzzer under AddressSanitizer
# and UndefinedBehaviorSanitizer, each for the given time.
# Usage: tests/mbrola/fuzz_mbrola.sh [seconds each, default 600] [build dir]
# Exits non-zero when a fuzzer finds a crash, a sanitizer report or a run
# that does not end; the input is left in the build dir as crash-* or
# timeout-*.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
build=${2:-$top/build-fuzz}

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFOLIANTE_FUZZ=ON -DFOLIANTE_SANITIZE=ON >/dev/null
cmake --build "$build" --target mbrola_pho_fuzz mbrola_database_fuzz >/dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
status=0
for target in pho database; do
  corpus=$build/mbrola-$target-corpus
  mkdir -p "$corpus"
  if [ "$target" = pho ]; then
    printf '\x00_ 50\na 100 0 120 100 140\ns 80\nA 120 50 90\n_ 50\n#\n' >"$corpus/seed-lines"
    printf '\x01;; T=1.5\n;; F=0.8\na 30 0 300\nzz 10\ns 40\ns 40\n' >"$corpus/seed-ratios"
  else
    python3 - "$corpus/seed-small" <<'PY'
import struct, sys, math
names = [b"_", b"a"]
dip = []
samples = []
marks = []
for l in range(2):
    for r in range(2):
        if l == 0 and r == 0: continue
        off = len(samples); mo = len(marks)
        samples += [int(6000 * math.sin(i / 10)) for i in range(400)]
        marks += [20, 180, 340]
        dip.append(struct.pack("<HHHHIIIIIII", l, r, 0, 0, off, 400, 50, 200, 350, mo, 3))
body = b"".join(n.ljust(8, b"\0") for n in names) + b"".join(dip)
body += b"".join(struct.pack("<I", m | 0x80000000) for m in marks)
body += b"".join(struct.pack("<h", s) for s in samples) + b"seed"
h = 2166136261
for c in body: h = ((h ^ c) * 16777619) & 0xffffffff
head = b"FOLDIPH1" + struct.pack("<IIIIIIIIII", 1, 16000, len(names), len(dip), len(samples), len(marks), 0, 100000, 4, h)
open(sys.argv[1], "wb").write(head + body + b"\0")
PY
  fi
  ./mbrola/mbrola_${target}_fuzz -max_total_time="$seconds" -timeout=10 -max_len=65536 \
    -print_final_stats=1 "$corpus" || status=1
done
exit $status
