#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Printing as a user does it, in a real terminal: on CUPS's default queue of
# a private cupsd, on a printer chosen in the dialogue ("Arquivo PDF"), on a
# printer that is gone, and without any print service at all.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"
. "$(dirname "$0")/cups_lib.sh"

start_cupsd laser tinta tres
completed_jobs() { lp_env lpstat -W completed -o | wc -l; }

printf 'Primeira linha do relatório.\nSegunda linha.\n' >"$WORK/relatorio.txt"

# 1. The usual settings on CUPS's default queue: one job, the text on paper,
# the rough copy at home.
FOLIANTE_ENV="$CUPS_ENV" start_foliante relatorio.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho"
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit")"
grep -qx "printer-start laser" "$TRACE" || fail "not started on the default queue"
grep -qx "job-end laser" "$TRACE" || fail "no job end"
"$CUPSD" wait-jobs "$CUPSDIR" || fail "the job did not complete"
[ "$(completed_jobs)" = 1 ] || fail "jobs: $(completed_jobs)"
pdftotext "$CUPSDIR/out/laser.pdf" - | grep -q "Segunda linha" || fail "the text is not on paper"
grep -q "Primeira linha do relatório" "$WORK/home/rascunho" || fail "no rough copy"
restart

# 1b. Two copies are one document: one more job, a sheet per copy.
FOLIANTE_ENV="$CUPS_ENV" start_foliante relatorio.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys N
wait_screen "Quantas cópias ?"
send_keys 2 Enter
for q in "Página inicial a imprimir" "Página final" "Número a imprimir na página inicial"; do
  wait_screen "$q"
  send_keys Enter
done
wait_screen "Deseja trocar impressora padrão do AUDIRA ?"
send_keys N
wait_screen "Deseja configurar padrões físicos de impressão ?"
send_keys N
wait_screen "Posso imprimir agora ?"
send_keys S
wait_screen "Fim de trabalho"
"$CUPSD" wait-jobs "$CUPSDIR" || fail "the job did not complete"
[ "$(completed_jobs)" = 2 ] || fail "jobs after two copies: $(completed_jobs)"
[ "$(pdfinfo "$CUPSDIR/out/laser.pdf" | sed -n 's/^Pages: *//p')" = 2 ] || fail "two copies, pages"
[ "$(pdftotext "$CUPSDIR/out/laser.pdf" - | grep -c "Segunda linha")" = 2 ] || fail "copy text"
restart

# 2. Choosing "Arquivo PDF" in the dialogue: the choice is kept, the PDF lies
# beside the text and its name is said.
FOLIANTE_ENV="$CUPS_ENV" start_foliante relatorio.txt
job_questions "" S
wait_screen "4 Arquivo PDF"
screen_text | grep -qx "1 laser" || fail "the list lacks laser"
screen_text | grep -qx "3 tres" || fail "the list lacks tres"
wait_screen "Qual impressora você deseja tornar padrão ?"
send_keys 4 Enter
wait_screen "Impressora padrão alterada."
wait_screen "Deseja configurar padrões físicos de impressão ?"
send_keys N
wait_screen "Posso imprimir agora ?"
send_keys S
wait_screen "Fim de trabalho"
[ "$(wait_exit)" = 0 ] || fail "exit code"
grep -qi "^IMPRESSORA *= *Arquivo PDF" "$SYSDIR/AUDIRA.INI" || fail "the choice was not kept"
[ -f "$WORK/relatorio.pdf" ] || fail "no PDF beside the text"
[ "$(pdfinfo "$WORK/relatorio.pdf" | sed -n 's/^Pages: *//p')" = 1 ] || fail "PDF pages"
pdftotext "$WORK/relatorio.pdf" - | grep -q "Primeira linha do relatório" || fail "PDF text"
grep -q "^message IMGRAPDF Documento gravado em $" "$TRACE" || fail "PDF not said"
grep -qx "speak relatorio.pdf na pasta $(basename "$WORK" | tr -- '-_' '  ')" "$TRACE" ||
  fail "name not said"
[ "$(completed_jobs)" = 2 ] || fail "a job went to CUPS"
restart

# 3. The next run prints on the kept choice without asking; an existing PDF
# is never replaced.
FOLIANTE_ENV="$CUPS_ENV" start_foliante relatorio.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho"
[ -f "$WORK/relatorio-1.pdf" ] || fail "no second PDF"
grep -qx "printer-start Arquivo PDF" "$TRACE" || fail "the kept choice was not used"
restart

# 4. A printer that is gone: said, then the program gives up; no output.
sed -i 's/^IMPRESSORA *=.*/IMPRESSORA=fantasma/I' "$SYSDIR/AUDIRA.INI"
FOLIANTE_ENV="$CUPS_ENV" start_foliante relatorio.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Programa cancelado"
screen_text | grep -q "A impressora não foi encontrada: fantasma" || fail "gone printer not said"
[[ "$(trace_keys)" == *"IMHABITU IMPREIMP IMPROCAN" ]] || fail "trace keys: $(trace_keys)"
[ ! -e "$WORK/relatorio-2.pdf" ] || fail "a PDF was written"
restart

# 5. No print service at all and no choice kept: the PDF destination.
sed -i '/^IMPRESSORA *=/Id' "$SYSDIR/AUDIRA.INI"
FOLIANTE_ENV="CUPS_SERVER=$WORK/nenhum.sock" start_foliante relatorio.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho"
grep -qx "printer-start Arquivo PDF" "$TRACE" || fail "no fallback to the PDF destination"
[ -f "$WORK/relatorio-2.pdf" ] || fail "no PDF without CUPS"
echo "print: all passed"
