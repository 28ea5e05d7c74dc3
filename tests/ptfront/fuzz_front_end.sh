#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the MBROLA voice's normaliser and its five data-file loaders with
# libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer, the six
# targets side by side, each seeded with the voice's own data file.
# Usage: tests/ptfront/fuzz_front_end.sh [seconds each, default 600] [build dir]
# Exits non-zero when a target finds a crash, a sanitizer report or a run
# that does not end; the input is left in the build dir as crash-* or
# timeout-*.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
build=${2:-$top/build-fuzz}
targets=(normalise rules exceptions abbreviations prosody diphones)

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFOLIANTE_FUZZ=ON -DFOLIANTE_SANITIZE=ON >/dev/null
cmake --build "$build" --target "${targets[@]/#/ptfront_fuzz_}" >/dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
declare -A seed=([normalise]=abr [rules]=nrl [exceptions]=exc [abbreviations]=abr
                 [prosody]=pro [diphones]=pro)
cd "$build"
pids=()
for t in "${targets[@]}"; do
  corpus=$build/ptfront-corpus-$t
  mkdir -p "$corpus"
  cp "$top/data/mbrola/portug.${seed[$t]}" "$corpus/seed"
  ptfront/ptfront_fuzz_$t -max_total_time="$seconds" -timeout=10 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$build/$t-" "$corpus" >"$build/fuzz-$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  if wait "${pids[$i]}"; then
    echo "${targets[$i]}: $(grep -E '^stat::number_of_executed_units' "$build/fuzz-${targets[$i]}.log")"
  else
    echo "${targets[$i]}: FOUND A FAULT, see $build/fuzz-${targets[$i]}.log"
    status=1
  fi
done
exit $status
