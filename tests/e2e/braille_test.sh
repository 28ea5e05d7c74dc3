#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Printing in Braille as a user does it, in a real terminal: "Arquivo
# Braille" chosen in the dialogue with its cells and lines, then the same
# pages as raw jobs on a private cupsd's embosser queue (the embosser
# driver's own PPD) and on a raw queue that AUDIRA.INI names as an
# embosser.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"
. "$(dirname "$0")/cups_lib.sh"

start_cupsd laser

# The embossers' devices: a socket (as an embosser on the network is
# reached) whose listener writes all it receives to DIR/out/QUEUE.brf. A
# file: device would not do: CUPS writes nothing there for a raw job.
DEVICE_PIDS=()
device() {  # QUEUE: starts its listener; its port lands in DIR/QUEUE.port
  local out=$CUPSDIR/out/$1.brf port_file=$CUPSDIR/$1.port
  python3 - "$out" "$port_file" >/dev/null <<'PY' &
import socket, sys
out, port_file = sys.argv[1], sys.argv[2]
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 0))
s.listen(4)
open(port_file + ".tmp", "w").write(str(s.getsockname()[1]))
import os; os.rename(port_file + ".tmp", port_file)
while True:
    c, _ = s.accept()
    with open(out, "ab") as f:
        while data := c.recv(65536):
            f.write(data)
    c.close()
PY
  DEVICE_PIDS+=($!)
  for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.05; done
}
trap 'for p in "${DEVICE_PIDS[@]}"; do kill "$p" 2>/dev/null; done; "$CUPSD" stop "$CUPSDIR"; rm -rf "$CUPSDIR"; cleanup' EXIT

ppd=/usr/share/cups/ppd/Index-Braille/Everest.ppd.gz
[ -f "$ppd" ] || fail "no embosser driver (printer-driver-indexbraille)"
zcat "$ppd" >"$CUPSDIR/etc/relevo.ppd"
device relevo
device cru
lp_env lpadmin -p relevo -E -v "socket://127.0.0.1:$(cat "$CUPSDIR/relevo.port")" \
  -P "$CUPSDIR/etc/relevo.ppd" 2> >(grep -v 'deprecated' >&2) || fail "embosser queue"
lp_env lpadmin -p cru -E -v "socket://127.0.0.1:$(cat "$CUPSDIR/cru.port")" \
  2> >(grep -v 'deprecated' >&2) || fail "raw queue"
data=$(dirname "$FOLIANTE")/data
sed "s|@DADOS@|$data|g" "$data/audira.ini.padrao" >"$SYSDIR/AUDIRA.INI"
printf '\n[IMPRBRAILLE]\nIMPRESSORAS=cru\n' >>"$SYSDIR/AUDIRA.INI"

{
  echo "<tit=Relatório>"
  for i in $(seq 1 12); do
    echo "Parágrafo $i do relatório anual, com palavras compridas como extraordinariamente"
    echo "e inconstitucionalíssimamente, e <in>algumas em negrito<fn> no meio."
    echo
  done
} >"$WORK/relatorio.txt"

# The pages of a BRF file: no line over CELLS, no page over LINES, lines
# ending in CR LF, a form feed only between pages, the page numbers in
# order at the right of every first line; prints the page count.
check_brf() {  # FILE CELLS LINES
  python3 - "$@" <<'PY' || fail "BRF geometry of $1"
import sys
data = open(sys.argv[1], "rb").read()
cells, lines = int(sys.argv[2]), int(sys.argv[3])
assert data and not data.startswith(b"\f") and not data.endswith(b"\f"), "form feed at an end"
pages = data.split(b"\f")
for n, page in enumerate(pages, 1):
    assert page.endswith(b"\r\n"), f"page {n} does not end a line"
    rows = page[:-2].split(b"\r\n")
    assert len(rows) <= lines, f"page {n}: {len(rows)} lines"
    for row in rows:
        assert len(row) <= cells, f"page {n}: a line of {len(row)} cells"
        assert b"\r" not in row and b"\n" not in row
        assert all(32 <= b < 96 for b in row), f"not Braille ASCII: {row!r}"
    # The first line ends in the last cell with the page number: the
    # number sign and the digits as letters A..J.
    number = ("#" + "".join("JABCDEFGHI"[int(d)] for d in str(n))).encode()
    assert len(rows[0]) == cells and rows[0].endswith(b" " + number), f"page {n}: {rows[0]!r}"
print(len(pages))
PY
}

# 1. "Arquivo Braille" chosen in the dialogue, the Braille page asked in
# cells and lines and saved: the BRF lands beside the text.
FOLIANTE_ENV="$CUPS_ENV" start_foliante relatorio.txt
job_questions "" S
wait_screen "5 Arquivo Braille"
screen_text | grep -qx "1 cru (braille)" || fail "the marked raw queue is not said to be Braille"
screen_text | grep -qx "2 laser" || fail "the list lacks laser"
screen_text | grep -qx "3 relevo (braille)" || fail "the embosser queue is not said to be Braille"
wait_screen "Qual impressora você deseja tornar padrão ?"
send_keys 5 Enter
wait_screen "Impressora padrão alterada."
wait_screen "Deseja configurar padrões físicos de impressão ?"
send_keys S
wait_screen "Células braille por linha (sugiro 40):"
send_keys 32 Enter
wait_screen "Linhas braille por página (sugiro 25):"
send_keys 20 Enter
wait_screen "Posso ajustar automaticamente os parágrafos ?"
send_keys Enter
wait_screen "Separo sílabas no final da linha ?"
send_keys Enter
wait_screen "Guardo esses valores como novos padrões ?"
send_keys S
wait_screen "Posso imprimir agora ?"
screen_text | grep -q "Tamanho da fonte" && fail "a font question for Braille"
send_keys S
wait_screen "Fim de trabalho"
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit")"
brf=$WORK/relatorio.brf
[ -f "$brf" ] || fail "no BRF beside the text"
pages=$(check_brf "$brf" 32 20)
[ "$pages" -ge 2 ] || fail "pages: $pages"
grep -qi "^IMPRESSORA *= *Arquivo Braille" "$SYSDIR/AUDIRA.INI" || fail "the choice was not kept"
grep -qi "^CELULAS *= *32" "$SYSDIR/AUDIRA.INI" || fail "the cells were not saved"
grep -qi "^LINHAS *= *20" "$SYSDIR/AUDIRA.INI" || fail "the lines were not saved"
grep -q "^message IMGRAPDF Documento gravado em $" "$TRACE" || fail "the file not said"
grep -qx "speak $(basename "$brf" | tr -- '-_' '  ') na pasta $(basename "$(dirname "$brf")" | tr -- '-_' '  ')" \
  "$TRACE" || fail "the file's name not said"
grep -q "^message IMTOTPBR Páginas braille impressas: $" "$TRACE" || fail "pages not said"
grep -qx "speak $pages" "$TRACE" || fail "the page count said is not $pages"
cmp -s "$brf" "$WORK/home/rascunho" || fail "the rough copy is not the Braille document"
restart

# 2. The embosser queue, chosen in the dialogue: one raw job, the same
# bytes on the device as in the file.
FOLIANTE_ENV="$CUPS_ENV" start_foliante relatorio.txt
job_questions "" S
wait_screen "Qual impressora você deseja tornar padrão ?"
send_keys 3 Enter
wait_screen "Deseja configurar padrões físicos de impressão ?"
send_keys N
wait_screen "Posso imprimir agora ?"
send_keys S
wait_screen "Fim de trabalho"
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit")"
grep -qx "printer-start relevo" "$TRACE" || fail "not started on the embosser"
grep -qx "job-end relevo" "$TRACE" || fail "no job end"
grep -q "^message IMENVIMP " "$TRACE" || fail "the job not said"
"$CUPSD" wait-jobs "$CUPSDIR" || fail "the job did not complete"
cmp -s "$brf" "$CUPSDIR/out/relevo.brf" || fail "the embosser did not get the Braille pages"
[ ! -e "$WORK/relatorio-1.brf" ] || fail "a file was written for the queue"
restart

# 3. The raw queue that AUDIRA.INI marks: the usual settings, the same job.
sed -i 's/^IMPRESSORA *=.*/IMPRESSORA=cru/I' "$SYSDIR/AUDIRA.INI"
FOLIANTE_ENV="$CUPS_ENV" start_foliante relatorio.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho"
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit")"
"$CUPSD" wait-jobs "$CUPSDIR" || fail "the job did not complete"
cmp -s "$brf" "$CUPSDIR/out/cru.brf" || fail "the raw queue did not get the Braille pages"
restart

# 4. Once more to the file: the first BRF is never replaced.
sed -i 's/^IMPRESSORA *=.*/IMPRESSORA=Arquivo Braille/I' "$SYSDIR/AUDIRA.INI"
FOLIANTE_ENV="$CUPS_ENV" start_foliante relatorio.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho"
[ -f "$WORK/relatorio-1.brf" ] || fail "no second BRF"
cmp -s "$brf" "$WORK/relatorio-1.brf" || fail "the second BRF differs"

echo "PASS"
