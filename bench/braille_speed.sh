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
. "$(dirname "$0")/bench_lib.sh"
pairs=${2:-7}
bench_scratch work

print_job "Arquivo Braille"
iconv -f CP1252 -t UTF-8 "$work/texto.txt" >"$work/texto-utf8.txt"
louis="cd $work && lou_translate --forward pt-pt-g1.utb <texto-utf8.txt >l.txt"

echo "text: $(wc -l <"$work/texto.txt") lines, $(stat -c %s "$work/texto.txt") bytes"
python3 "$src/bench/pairs.py" --pairs "$pairs" FOLIANTE "$ours" lou_translate "$louis"
brf=$work/texto.brf
[ -s "$brf" ] || { echo "no BRF written"; exit 1; }
[ -s "$work/rascunho" ] || { echo "no rough copy"; exit 1; }
echo "Braille pages: $(($(tr -cd '\f' <"$brf" | wc -c) + 1)), lines of at most" \
  "$(tr -d '\r\f' <"$brf" | awk '{ if (length > m) m = length } END { print m }') cells," \
  "$(stat -c %s "$brf") bytes"

echo "$(print_job_peaks); lou_translate $(peak "$louis") at 55,000 lines"
echo "goals: FOLIANTE / lou_translate at most 2; peak memory the same at both sizes"
