#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A 1000-page print job timed as whole processes against the usual tools, on
# the same text file (55,000 lines of prose of at most 70 characters, 55 to
# a page): FOLIANTE (bench/print_file: the program's own job with its usual
# settings, from the file to the PDF destination and the rough copy) against
# enscript + ps2pdf and against groff -Tpdf, in interleaved pairs. Then the
# peak memory of the job at a tenth of the text, and the page device alone
# (lines from memory, bench/print_pages) as a second, in-process figure.
# Last, the program itself on the same job through a terminal (its speech,
# its questions answered at once). Goals: under 0.6 s, at least 10 times
# faster than enscript + ps2pdf and 30 times faster than groff; memory that
# does not grow with the text.
# Usage: bench/print_speed.sh [BUILD-DIR] [PAIRS]   (default: build, 7)
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"
pairs=${2:-7}
bench_scratch work

print_job "Arquivo PDF"
print_pages=$(bench_driver print_pages)
enscript="cd $work && enscript -q -B -f Courier11 -L 55 -p e.ps texto.txt && ps2pdf e.ps e.pdf"
# groff without macros breaks pages at the page length: 55 lines of 12.4 pt.
printf '.pl 682p\n.po 0.5i\n.ll 7.5i\n.nf\n.ft CR\n.ps 11\n.vs 12.4p\n' >"$work/pagina.tr"
groff="cd $work && groff -Tpdf pagina.tr texto.txt > g.pdf"

pdf_pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }
echo "text: $(wc -l <"$work/texto.txt") lines, $(stat -c %s "$work/texto.txt") bytes"
python3 "$src/bench/pairs.py" --pairs "$pairs" FOLIANTE "$ours" "enscript+ps2pdf" "$enscript"
python3 "$src/bench/pairs.py" --pairs 5 FOLIANTE "$ours" "groff -Tpdf" "$groff"
echo "pages: FOLIANTE $(pdf_pages "$work/texto.pdf"), enscript $(pdf_pages "$work/e.pdf"), groff $(pdf_pages "$work/g.pdf")"
[ -s "$work/rascunho" ] || { echo "no rough copy"; exit 1; }

print_job_peaks
mkdir -p "$work/sys2"
printf '%s\n' "in process, the page device alone (start, emitting, end in s; peak KiB):" \
  "  $(env $env_vars AUDIRA_SYSDIR="$work/sys2" "$print_pages" 1000 55 70 "$work/linhas.txt" | tail -1)"
# The program itself on the same job, through a terminal, with its speech
# (sound to SDL's disk driver, no pacing) and the 200 ms pause of its start.
mkdir -p "$work/sys3"
echo "the program itself, through a terminal, Enter at the first question (s, min / median / max of 5):"
(cd "$work" && env AUDIRA_SYSDIR="$work/sys3" HOME="$work/home" CUPS_SERVER="$work/no-cupsd.sock" \
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=0 \
  python3 "$src/bench/run_program.py" 5 "$build/foliante" texto.txt) | sed 's/^/  /'
echo "goals: under 0.6 s; enscript+ps2pdf / FOLIANTE at least 10; groff / FOLIANTE at least 30"
