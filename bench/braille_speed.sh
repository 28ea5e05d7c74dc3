#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A 1000-page print job to Braille, timed as whole processes: FOLIANTE
# (bench/print_file: the program's own job with its usual settings, from
# the text to a BRF file of 40 cells by 25 lines and the rough copy) on
# 55,000 lines of prose (1000 print pages of 55 lines), in interleaved pairs
# with liblouis's own lou_translate on the same text, which translates with
# the same table but lays out no lines or pages. Then the Braille pages
# written and the peak memory of the job at a tenth of the text and at the
# whole. Goals: within twice lou_translate's time (the layout costs less
# than the translation); memory that does not grow with the text.
# Usage: bench/braille_speed.sh [BUILD-DIR] [PAIRS]   (default: build, 7)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$src/build}")
pairs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$src/bench/bench_lib.sh"

print_file=$(bench_driver print_file)
make_prose 55000 "$work/texto.txt"
make_prose 5500 "$work/decimo.txt"
iconv -f CP1252 -t UTF-8 "$work/texto.txt" >"$work/texto-utf8.txt"
mkdir -p "$work/sys" "$work/home"
printf '[FOLIANTE]\nIMPRESSORA=Arquivo Braille\nRASCUNHO=%s\n' "$work/rascunho" \
  >"$work/sys/AUDIRA.INI"
env_vars="AUDIRA_SYSDIR=$work/sys HOME=$work/home AUDIRA_CONSOLE=nenhum SDL_AUDIODRIVER=dummy \
  CUPS_SERVER=$work/no-cupsd.sock AUDIRA_TRACE="
# Every run of ours leaves a new BRF beside the text (none is ever replaced).
ours="cd $work && env $env_vars $print_file texto.txt"
louis="cd $work && lou_translate --forward pt-pt-g1.utb <texto-utf8.txt >l.txt"

echo "text: $(wc -l <"$work/texto.txt") lines, $(stat -c %s "$work/texto.txt") bytes"
python3 "$src/bench/pairs.py" --pairs "$pairs" FOLIANTE "$ours" lou_translate "$louis"
brf=$work/texto.brf
[ -s "$brf" ] || { echo "no BRF written"; exit 1; }
[ -s "$work/rascunho" ] || { echo "no rough copy"; exit 1; }
echo "Braille pages: $(($(tr -cd '\f' <"$brf" | wc -c) + 1)), lines of at most" \
  "$(tr -d '\r\f' <"$brf" | awk '{ if (length > m) m = length } END { print m }') cells," \
  "$(stat -c %s "$brf") bytes"

peak() { /usr/bin/time -f %M bash -c "$1" 2>&1 >/dev/null | tail -1; }
echo "FOLIANTE peak KiB: $(peak "cd $work && env $env_vars $print_file decimo.txt") at 5,500 lines," \
  "$(peak "$ours") at 55,000 lines; lou_translate $(peak "$louis") at 55,000 lines"
echo "goals: FOLIANTE / lou_translate at most 2; peak memory the same at both sizes"
