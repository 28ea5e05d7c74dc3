#!/usr/bin/env bash
# Pages per second of the page device: a text of 1000 pages of 60 lines of
# 70 characters emitted line by line into a PDF (the PDF destination), side
# by side with enscript + ps2pdf and groff -Tpdf on the same text, and the
# peak memory at 100 and at 1000 pages (it should not grow with the pages).
# Goal: the 1000 pages in under 1 s, more than 10 times faster than both.
# Usage: bench/print_speed.sh [BUILD-DIR]   (default: build)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$src/build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pages=1000 lines=60 columns=70

# The driver links exactly as the program does: take the program's own link
# command from the build and swap in the driver's object.
c++ -std=c++20 -O2 -DNDEBUG -I"$src" -c "$src/bench/print_pages.cpp" -o "$work/print_pages.o"
link=$(ninja -C "$build" -t commands foliante | tail -1 | sed 's/^: && //; s/ && :$//')
link=${link/CMakeFiles\/foliante.dir\/app\/main\/foliante.cpp.o/$work/print_pages.o}
link=${link/ -o foliante / -o $work/print_pages }
(cd "$build" && eval "$link")

run_driver() {  # pages
  mkdir -p "$work/sys$1"
  env AUDIRA_SYSDIR="$work/sys$1" HOME="$work" AUDIRA_CONSOLE=nenhum SDL_AUDIODRIVER=dummy \
    CUPS_SERVER="$work/no-cupsd.sock" AUDIRA_TRACE= \
    "$work/print_pages" "$1" $lines $columns "$work/texto$1.txt" | tail -1
}
# Seconds and peak KiB of a shell command, from GNU time.
timed() {
  /usr/bin/time -f '%e %M' -o "$work/time" bash -c "$1" >/dev/null 2>&1
  cat "$work/time"
}
pdf_pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }

read -r start100 emit100 end100 kib100 <<<"$(run_driver 100)"
read -r start emit end kib <<<"$(run_driver $pages)"
ours=$(awk -v a="$emit" -v b="$end" 'BEGIN{printf "%.3f", a + b}')
[ "$(pdf_pages "$work/texto$pages.pdf")" = $pages ] || { echo "page device: wrong page count"; exit 1; }

text=$work/texto$pages.txt
read -r enscript_s enscript_kib <<<"$(timed "enscript -q -B -f Courier11 -L $lines -p '$work/e.ps' '$text' && ps2pdf '$work/e.ps' '$work/e.pdf'")"
{
  printf '.pl 11.69i\n.po 0.5i\n.ll 7.5i\n.nf\n.ft CR\n.ps 11\n.vs 12.4p\n'
  awk -v n=$lines 'NR > 1 && NR % n == 1 {print ".bp"} {print}' "$text"
} >"$work/g.tr"
read -r groff_s groff_kib <<<"$(timed "groff -Tpdf '$work/g.tr' > '$work/g.pdf'")"

rate() { awk -v p="$1" -v s="$2" 'BEGIN{printf "%.0f", p / s}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.1f", a / b}'; }
echo "text: $pages pages of $lines lines of $columns characters"
printf '%-22s %8s %10s %10s %12s\n' "" seconds pages/s "x faster" "peak KiB"
printf '%-22s %8s %10s %10s %12s\n' "page device" "$ours" "$(rate $pages "$ours")" "-" "$kib"
printf '%-22s %8s %10s %10s %12s\n' "enscript + ps2pdf" "$enscript_s" "$(rate $pages "$enscript_s")" \
  "$(ratio "$enscript_s" "$ours")" "$enscript_kib"
printf '%-22s %8s %10s %10s %12s\n' "groff -Tpdf" "$groff_s" "$(rate $pages "$groff_s")" \
  "$(ratio "$groff_s" "$ours")" "$groff_kib"
echo "page device: start $start s, emitting $emit s, end (PDF finished) $end s"
echo "page device peak memory: $kib100 KiB at 100 pages, $kib KiB at $pages pages"
echo "pages: enscript $(pdf_pages "$work/e.pdf"), groff $(pdf_pages "$work/g.pdf")"
echo "goal: the $pages pages in under 1 s, more than 10 times faster than both"
