#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Page settings against the paper, as a user meets them in a real terminal
# with a private cupsd (an A4 queue at 600 dpi, a Letter queue at 300 dpi):
# a two-page report with three footnotes, printed in a font too large for
# the stored last line and column. The settings are fitted to the paper and
# said; every glyph lies inside the queue's printable area, every footnote
# and every word of the rough copy is on paper; and the end of the job says
# which printer got how many pages and where the rough copy is.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"
. "$(dirname "$0")/cups_lib.sh"

start_cupsd laser carta=Letter,300dpi
# What was spoken right after the message whose trace line is exactly $1
# (the message's own words aside).
said_after() {
  awk -v m="$1" 'found && /^speak / && ++n == 2 { print; exit } $0 == m { found = 1 }' "$TRACE"
}

python3 - "$WORK/relatorio.txt" <<'PY'
import sys
parts = ["<tit=Relatório anual>"]
for n in range(1, 19):
    parts.append("   Parágrafo %d do relatório, com <in>negrito<fn>, <ii>itálico<fi>, "
                 "<is>sublinhado<fs>, metro<iso>2<fso>, H<isu>2<fsu>O e <ce4>cor<ce0>; "
                 "um texto comprido o bastante para encher as linhas da página.\n" % n)
    if n in (5, 11, 17):
        word = {5: "RODAPEUM", 11: "RODAPEDOIS", 17: "RODAPETRES"}[n]
        parts.append("<irod>%s: nota de rodapé do parágrafo %d.<frod>\n" % (word, n))
    if n == 9:
        parts.append("<p>\n")
parts.append("<c>Fim do relatório\n")
open(sys.argv[1], "w").write("".join(parts))
PY

check_paper() {  # PDF LEFT TOP RIGHT BOTTOM (printable area, points from the top left)
  python3 - "$@" "$WORK/home/rascunho" <<'PY'
import collections, html, re, subprocess, sys
pdf, left, top, right, bottom, rough = sys.argv[1], *map(float, sys.argv[2:6]), sys.argv[6]
doc = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True,
                      check=True).stdout
words = re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">'
                   r'([^<]*)</word>', doc)
assert words, "no text on paper"
outside = [w for w in words if float(w[0]) < left - 0.5 or float(w[1]) < top - 0.5
           or float(w[2]) > right + 0.5 or float(w[3]) > bottom + 0.5]
assert not outside, "outside the printable area: %s" % outside[:5]
printed = [html.unescape(w[4]) for w in words]
for word in ("RODAPEUM:", "RODAPEDOIS:", "RODAPETRES:"):
    assert word in printed, "footnote missing on paper: " + word
# Every character of the rough copy is on paper, and nothing else.
text = open(rough, encoding="utf-8").read()
want = collections.Counter(c for c in text if not c.isspace())
got = collections.Counter(c for w in printed for c in w)
assert want == got, "rough copy and paper differ: %s / %s" % (want - got, got - want)
PY
}

pages_of() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }

# 1. A4 at 600 dpi, font 14 chosen in the dialogue, Enter on every other
# question: the stored last line 56 and last column 78 do not fit.
FOLIANTE_ENV="$CUPS_ENV" start_foliante relatorio.txt
job_questions "" N
wait_screen "Deseja configurar padrões físicos de impressão ?"
send_keys S
wait_screen "Tamanho da fonte a usar (sugiro 12):"
send_keys 14 Enter
for q in "Tamanho da fonte do rodapé" "Qual o espacejamento" "Primeira linha a imprimir" \
  "Última linha a imprimir" "Primeira coluna a imprimir" "Última coluna a imprimir"; do
  wait_screen "$q"
  send_keys Enter
done
for q in "Posso ajustar automaticamente" "Separo sílabas" "Alinho o texto"; do
  wait_screen "$q"
  send_keys Enter
done
wait_screen "Guardo esses valores como novos padrões ?"
send_keys N
wait_screen "Posso imprimir agora ?"
send_keys S
wait_screen "Fim de trabalho" 60
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit")"
fitted=$(sed -n 's/^page-fitted //p' "$TRACE")
[ -n "$fitted" ] || fail "the settings were not fitted"
read -r line column <<<"$fitted"
[ "$line" -lt 56 ] && [ "$column" -lt 78 ] || fail "fitted to $fitted"
screen_text | grep -qF "A página foi ajustada ao papel: última linha $line, última coluna $column" ||
  fail "the fitting was not shown"
[ "$(said_after "message IMPAPLIN A página foi ajustada ao papel: última linha ")" = "speak $line" ] ||
  fail "the last line was not said"
grep -q "^TamFonte=12" "$SYSDIR/AUDIRA.INI" || fail "the stored settings changed"
"$CUPSD" wait-jobs "$CUPSDIR" || fail "the job did not complete"
pdf=$CUPSDIR/out/laser.pdf
check_paper "$pdf" 12 12 583 830 || fail "A4: the report is not whole on the paper"
pages=$(pages_of "$pdf")
# Item 7: the printer, the pages and the rough copy, said in that order.
[ "$(said_after "message IMENVIMP Trabalho enviado à impressora ")" = "speak laser" ] ||
  fail "the printer was not said"
[ "$(said_after "message IMTOTPAG Páginas impressas: ")" = "speak $pages" ] ||
  fail "the page count ($pages) was not said"
[ "$(said_after "message IMRASCUN Rascunho gravado em ")" = "speak rascunho na pasta pessoal" ] ||
  fail "the rough copy's place was not said"
[[ "$(trace_keys)" == *"IMINIFRM IMENVIMP IMTOTPAG IMRASCUN IMFIMTRA" ]] ||
  fail "end of the job: $(trace_keys)"
restart

# 2. Letter at 300 dpi, font 14 and double spacing stored as the usual
# settings, printed with Enter at the first question.
sed -i 's/^TamFonte=.*/TamFonte=14/; s/^Espacejamento=.*/Espacejamento=3/;
        /^\[FOLIANTE\]/a IMPRESSORA=carta' "$SYSDIR/AUDIRA.INI"
FOLIANTE_ENV="$CUPS_ENV" start_foliante relatorio.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho" 60
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit")"
grep -q "^page-fitted " "$TRACE" || fail "Letter: the settings were not fitted"
"$CUPSD" wait-jobs "$CUPSDIR" || fail "the Letter job did not complete"
pdf=$CUPSDIR/out/carta.pdf
check_paper "$pdf" 12 12 600 780 || fail "Letter: the report is not whole on the paper"
[ "$(said_after "message IMTOTPAG Páginas impressas: ")" = "speak $(pages_of "$pdf")" ] ||
  fail "Letter: the page count was not said"
echo "PASS"
