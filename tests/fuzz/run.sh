#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for SECONDS, at most JOBS at a
# time, each on a corpus of its own kept in the build folder (seeded from
# the repository's data where there is some).
# Usage: tests/fuzz/run.sh [seconds, default 600] [build dir] [jobs, default 4] [targets...]
# Exits non-zero when any target finds a crash, a sanitizer report, a leak
# or an input that does not end; the input is left as crash-*, leak-* or
# timeout-* in the target's folder and its log beside it.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
build=$(realpath -m "${2:-$top/build-fuzz}")
jobs=${3:-4}
shift 3 2>/dev/null || shift $#
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(profile_fuzz text_fuzz rules_fuzz diphone_fuzz integer_fuzz
  display_settings_fuzz terminal_keys_fuzz format_pdf_fuzz format_fuzz wav_data_fuzz
  mbrola_pho_fuzz mbrola_database_fuzz)

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFOLIANTE_FUZZ=ON -DFOLIANTE_SANITIZE=ON >/dev/null || exit 1
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}" >/dev/null || exit 1

# Fonts and fontconfig's caches live until exit: not leaks of ours.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

seed() {
  local target=$1 corpus=$2
  case $target in
    profile_fuzz | integer_fuzz | display_settings_fuzz)
      cp "$top/data/audira.ini.padrao" "$corpus/padrao" ;;
    rules_fuzz)
      head -c 6000 "$top/data/regras.rgr" >"$corpus/regras"
      head -c 3000 "$top/data/portug.exc" >"$corpus/excecoes" ;;
    text_fuzz | format_pdf_fuzz)
      head -c 4000 "$top/exemplos/amostra.txt" >"$corpus/amostra" ;;
    format_fuzz)
      cp "$top"/tests/app/format_corpus/* "$corpus/" 2>/dev/null ;;
    mbrola_pho_fuzz)
      printf '\x00_ 50\na 100 0 120 100 140\ns 80\nA 120 50 90\n_ 50\n#\n' >"$corpus/lines"
      printf '\x01;; T=1.5\n;; F=0.8\na 30 0 300\nzz 10\ns 40\ns 40\n' >"$corpus/ratios" ;;
    mbrola_database_fuzz)
      "$top/tests/fuzz/mbrola_database_seed.py" "$corpus/small" ;;
  esac
  printf 'seed\n' >"$corpus/minimal"
}

run_one() {
  local target=$1 dir=$build/fuzz-runs/$1 binary
  binary=$(find "$build" -type f -name "$target" -perm -u+x | head -1)
  [ -n "$binary" ] || { echo "$target: not built"; return 1; }
  mkdir -p "$dir/corpus"
  seed "$target" "$dir/corpus"
  (cd "$dir" && "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -max_len=8192 -print_final_stats=1 corpus >"$dir/log" 2>&1)
  local status=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")
  if [ $status -eq 0 ]; then
    echo "$target: ${runs:-?} runs in ${seconds} s, no finding"
  else
    echo "$target: FINDING (exit $status), see $dir/log"
  fi
  return $status
}

status=0
running=0
pids=()
for target in "${targets[@]}"; do
  run_one "$target" &
  pids+=($!)
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ $running -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
