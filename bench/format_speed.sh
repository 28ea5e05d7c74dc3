#!/usr/bin/env bash
# Throughput of the formatter in MB/s on a 10 MB text (Portuguese prose in
# UTF-8, paragraphs, bold and italic, a footnote now and then) with the page
# device printing nowhere, side by side with `fmt -w 70` on the same text in
# the same run, as a ratio; and the formatter's peak memory at 1 MB and at
# 10 MB of text. Goals: at least as fast as fmt; peak memory independent of
# the text's size.
# Usage: bench/format_speed.sh [BUILD-DIR]   (default: build)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$src/build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The driver links exactly as the program does: take the program's own link
# command from the build and swap in the driver's object.
c++ -std=c++20 -O2 -DNDEBUG -I"$src" -c "$src/bench/format_text.cpp" -o "$work/format_text.o"
link=$(ninja -C "$build" -t commands foliante | tail -1 | sed 's/^: && //; s/ && :$//')
link=${link/CMakeFiles\/foliante.dir\/app\/main\/foliante.cpp.o/$work/format_text.o}
link=${link/ -o foliante / -o $work/format_text }
(cd "$build" && eval "$link")

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
words = ("a impressão formatada transforma o texto simples em páginas com margens "
         "números títulos e notas de rodapé para quem escuta o que escreve e quer "
         "o documento no papel tal como foi pensado sem depender de outra pessoa").split()
def text(size):
    out, n, length = [], 0, 0
    while length < size:
        line = []
        for i in range(11):
            w = words[(n * 7 + i * 3) % len(words)]
            if (n + i) % 17 == 0: w = "<in>" + w + "<fn>"
            elif (n + i) % 29 == 0: w = "<ii>" + w + "<fi>"
            line.append(w)
        s = " ".join(line)
        if n % 9 == 8: s += "\n"  # paragraph ends
        if n % 97 == 96: s += "<irod>" + " ".join(words[:12]) + "<frod>"
        s = ("   " if n % 9 == 0 else "") + s + "\n"
        out.append(s)
        length += len(s.encode())
        n += 1
    return "".join(out)
for mb in (1, 10):
    with open(f"{work}/texto{mb}.txt", "w", encoding="utf-8") as f:
        f.write(text(mb * 1000 * 1000))
PY

mkdir -p "$work/sys"
# A rough copy that cannot be created: the page device goes on without it.
printf '[FOLIANTE]\nRASCUNHO=%s\n' "$work/nenhum/rascunho" >"$work/sys/AUDIRA.INI"
run_driver() {  # file
  env AUDIRA_SYSDIR="$work/sys" HOME="$work" AUDIRA_CONSOLE=nenhum SDL_AUDIODRIVER=dummy \
    CUPS_SERVER="$work/no-cupsd.sock" AUDIRA_TRACE= "$work/format_text" "$1" | tail -1
}
best_of_3() {  # command printing "seconds kib"; keeps the fastest
  local best="" line
  for _ in 1 2 3; do
    line=$("$@")
    if [ -z "$best" ] || awk -v a="${line% *}" -v b="${best% *}" 'BEGIN{exit !(a < b)}'; then
      best=$line
    fi
  done
  echo "$best"
}
# Wall time to the nanosecond (time's %e counts only hundredths, too coarse
# for a run of a tenth of a second); peak memory from time.
fmt_run() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/time" fmt -w 70 "$1" >/dev/null
  end=$(date +%s%N)
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN{printf "%.3f", (b - a) / 1e9}') $(cat "$work/time")"
}

text=$work/texto10.txt
bytes=$(stat -c %s "$text")
read -r ours_s ours_kib <<<"$(best_of_3 run_driver "$text")"
read -r ours1_s ours1_kib <<<"$(run_driver "$work/texto1.txt")"
read -r fmt_s fmt_kib <<<"$(best_of_3 fmt_run "$text")"

mbps() { awk -v b="$bytes" -v s="$1" 'BEGIN{ if (s <= 0) s = 0.001; printf "%.1f", b / 1e6 / s}'; }
echo "text: $bytes bytes ($(wc -l <"$text") lines)"
printf '%-12s %8s %8s %12s\n' "" seconds "MB/s" "peak KiB"
printf '%-12s %8s %8s %12s\n' formatter "$ours_s" "$(mbps "$ours_s")" "$ours_kib"
printf '%-12s %8s %8s %12s\n' "fmt -w 70" "$fmt_s" "$(mbps "$fmt_s")" "$fmt_kib"
echo "formatter / fmt throughput: $(awk -v a="$fmt_s" -v b="$ours_s" 'BEGIN{ if (b <= 0) b = 0.001; printf "%.2f", a / b}')"
echo "formatter peak memory: $ours1_kib KiB at 1 MB, $ours_kib KiB at 10 MB of text"
echo "goals: a ratio of at least 1; the same peak memory at both sizes"
