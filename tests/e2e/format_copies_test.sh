#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copies as a user asks for them in a real terminal: three copies of a short
# text, each on its own sheet numbered from 1 with exactly two page breaks
# between them; then two copies of a long text stopped with Esc while the
# first is being formatted: what was formatted is kept, one page break
# follows, no second copy, and the job still ends normally.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"

NO_CUPS="CUPS_SERVER=$WORK/nenhum.sock"
copies() {  # COUNT: answers the dialogue up to printing COUNT copies
  job_questions "$1" N
  wait_screen "Deseja configurar padrões físicos de impressão ?"
  send_keys N
  wait_screen "Posso imprimir agora ?"
}
breaks() { tr -cd '\f' <"$1" | wc -c; }

# 1. Three copies.
printf '<tit=C\xc3\xb3pia>Um texto curto.\n' >"$WORK/curto.txt"
FOLIANTE_ENV=$NO_CUPS start_foliante curto.txt
copies 3
send_keys S
wait_screen "Fim de trabalho" 60
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit")"
rough=$WORK/home/rascunho
[ "$(breaks "$rough")" = 2 ] || fail "page breaks between 3 copies: $(breaks "$rough")"
python3 - "$rough" <<'PY' || fail "the copies differ"
import sys
copies = open(sys.argv[1], encoding="utf-8", newline="").read().split("\f")
header = " " * (8 + 32) + "Cópia" + " " * 32 + "1"
assert len(copies) == 3 and len(set(copies)) == 1, copies
assert copies[0].split("\r\n")[1] == header, repr(copies[0])
PY
pdfinfo "$WORK/curto.pdf" | grep -Eq '^Pages: +3$' || fail "the PDF does not have 3 pages"
for page in 1 2 3; do
  pdftotext -layout -f $page -l $page "$WORK/curto.pdf" - | grep -Eq "Cópia +1$" ||
    fail "page $page: $(pdftotext -layout -f $page -l $page "$WORK/curto.pdf" -)"
done
restart

# 2. Esc during the first of two copies of a long text.
python3 - "$WORK/longo.txt" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    for n in range(200000):
        f.write("linha %d de um texto longo para dar tempo de apertar Esc\n" % n)
PY
FOLIANTE_ENV=$NO_CUPS start_foliante longo.txt
copies 2
send_keys S
wait_trace "^message IMINIFRM"
# Esc once the first lines are on the page: a key that came sooner would
# stop the copy before it printed anything, which is a different case. The
# new rough copy grows beside the old one until the job ends.
for ((i = 0; i < 800; i++)); do
  grep -qs "linha 0 " "$(dirname "$rough")/.$(basename "$rough")."* && break
  sleep 0.05
done
send_keys Escape
wait_screen "Fim de trabalho" 60
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit")"
[ "$(breaks "$rough")" -ge 1 ] || fail "no page break at all"
# The rough copy ends with the break after copy 1, which stopped before
# its end: its last line never reached the page.
[ "$(tail -c 1 "$rough" | od -An -c | tr -d ' ')" = '\f' ] || fail "the rough copy does not end with a page break"
grep -q "linha 199999 " "$rough" && fail "copy 1 was formatted to its end"
grep -q "linha 0 " "$rough" || fail "nothing of copy 1 was printed"
[ "$(grep -c 'linha 0 ' "$rough")" = 1 ] || fail "a second copy was begun"
keys=$(trace_keys)
# The user hears that the copy was stopped, then what was printed.
[[ "$keys" == *"IMINIFRM IMCANC IMGRAPDF IMTOTPAG IMRASCUN IMFIMTRA" ]] ||
  fail "messages after the copy: $keys"
echo "PASS"
