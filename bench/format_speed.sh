#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The formatter on a 10 MB text (Portuguese prose in UTF-8, paragraphs, bold
# and italic, a footnote now and then), timed as whole processes in
# interleaved pairs: bench/format_text (one formatting run into the page
# device with no printer behind it) against `fmt -w 70` on the same file,
# and the formatter writing its rough copy against the same run without one.
# Then the formatter's peak memory at 1 MB and at 10 MB of text, and its
# in-process seconds as a second figure.
# Goals: at least as fast as fmt; the rough copy within 1.3 times the run
# without it; peak memory independent of the text's size.
# Usage: bench/format_speed.sh [BUILD-DIR] [PAIRS]   (default: build, 7)
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"
pairs=${2:-7}
bench_scratch work

format_text=$(bench_driver format_text)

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

# Two system folders: one whose rough copy lands in the work folder, one
# whose rough copy cannot be created (the page device goes on without it,
# after saying so: that notice, spoken, is in the whole-process figure of
# the run without a rough copy, and not in the in-process one).
mkdir -p "$work/com" "$work/sem"
printf '[FOLIANTE]\nRASCUNHO=%s\n' "$work/rascunho" >"$work/com/AUDIRA.INI"
printf '[FOLIANTE]\nRASCUNHO=%s\n' "$work/nenhum/rascunho" >"$work/sem/AUDIRA.INI"
run() {  # SYSTEM-FOLDER FILE: the command line of one formatter run
  echo "env AUDIRA_SYSDIR=$work/$1 HOME=$work AUDIRA_CONSOLE=nenhum SDL_AUDIODRIVER=dummy" \
    "CUPS_SERVER=$work/no-cupsd.sock AUDIRA_TRACE= $format_text $2"
}
text=$work/texto10.txt
echo "text: $(stat -c %s "$text") bytes ($(wc -l <"$text") lines)"
python3 "$src/bench/pairs.py" --pairs "$pairs" formatter "$(run sem "$text")" "fmt -w 70" \
  "fmt -w 70 $text"
python3 "$src/bench/pairs.py" --pairs "$pairs" "no rough copy" "$(run sem "$text")" \
  "rough copy" "$(run com "$text")"
[ -s "$work/rascunho" ] || { echo "no rough copy was written"; exit 1; }

read -r in1_s kib1 <<<"$(eval "$(run sem "$work/texto1.txt")" | tail -1)"
read -r in10_s kib10 <<<"$(eval "$(run sem "$text")" | tail -1)"
read -r inr_s kibr <<<"$(eval "$(run com "$text")" | tail -1)"
echo "in process: $in10_s s without and $inr_s s with the rough copy at 10 MB"
echo "formatter peak memory: $kib1 KiB at 1 MB, $kib10 KiB at 10 MB ($kibr KiB with the rough copy)"
echo "goals: fmt / formatter at least 1; rough copy / no rough copy at most 1.3;" \
  "the same peak memory at both sizes"
