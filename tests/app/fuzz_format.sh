#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the formatter (text reader, format commands, line filling, pages
# and footnotes) with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, starting from the committed seed corpus.
# Usage: tests/app/fuzz_format.sh [seconds, default 600] [build dir]
# Exits non-zero when the fuzzer finds a crash, a sanitizer report or a run
# that does not end; the input is left in the build dir as crash-* or
# timeout-*.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
build=${2:-$top/build-fuzz}

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFOLIANTE_FUZZ=ON -DFOLIANTE_SANITIZE=ON >/dev/null
cmake --build "$build" --target format_fuzz >/dev/null

# The fonts of the page device stay in fontconfig's caches for the whole
# run: they are not leaks of the formatter.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
corpus=$build/format-corpus
mkdir -p "$corpus"
cd "$build"
app/format_fuzz -max_total_time="$seconds" -timeout=10 -max_len=8192 -print_final_stats=1 \
  "$corpus" "$top/tests/app/format_corpus"
