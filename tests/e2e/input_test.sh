#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Texts that do not come from an ordinary file, and jobs with nothing to
# print, as a user meets them in a real terminal on the PDF destination:
# a pipe on standard input ("-" and "/dev/stdin", read once and printed for
# every copy); what cannot be read as a text (a device, a named pipe nobody
# writes, a file whose reading fails, the terminal itself), refused with a
# reason and "Programa cancelado"; Esc before anything was printed, no
# copies, an empty text, and a text ending exactly at a page bottom: never
# a blank sheet.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"

NO_CUPS="CUPS_SERVER=$WORK/nenhum.sock"
REAL=$FOLIANTE
pages_of() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }
rough=$WORK/home/rascunho
# The program with a pipe on its standard input: `printf TEXT | foliante ARGS`.
piped() {  # TEXT ARGS...
  local text=$1
  shift
  printf '#!/bin/sh\nprintf %q | exec %q "$@"\n' "$text" "$REAL" >"$SIDE/cano.sh"
  chmod +x "$SIDE/cano.sh"
  FOLIANTE=$SIDE/cano.sh FOLIANTE_ENV=$NO_CUPS start_foliante "$@"
}

# 1. A pipe: "-" with the usual settings, "/dev/stdin" with two copies. The
# PDF is "entrada.pdf" in the current folder, with the text on every copy.
piped 'Texto que chega por um cano.\n' -
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho"
[ "$(wait_exit)" = 0 ] || fail "pipe: exit code $(cat "$WORK/exit")"
pdftotext "$WORK/entrada.pdf" - | grep -q "Texto que chega por um cano." || fail "pipe: not printed"
grep -q "Texto que chega por um cano." "$rough" || fail "pipe: empty rough copy"
rm -f "$WORK/entrada.pdf"
restart

piped 'Duas cópias de um cano.\n' /dev/stdin
job_questions 2 N
wait_screen "Deseja configurar padrões físicos de impressão ?"
send_keys N
wait_screen "Posso imprimir agora ?"
send_keys S
wait_screen "Fim de trabalho"
[ "$(pages_of "$WORK/entrada.pdf")" = 2 ] || fail "/dev/stdin: pages"
[ "$(pdftotext "$WORK/entrada.pdf" - | grep -c "Duas cópias de um cano.")" = 2 ] ||
  fail "/dev/stdin: the second copy lost the text"
rm -f "$WORK/entrada.pdf"
restart

# 2. What is not a text: the reason, then "Programa cancelado"; no PDF.
mkfifo "$WORK/fila"
while read -r what message; do
  if [ "$what" = "terminal" ]; then
    FOLIANTE_ENV=$NO_CUPS start_foliante -
  else
    FOLIANTE_ENV=$NO_CUPS start_foliante "$what"
  fi
  wait_screen "Programa cancelado"
  [ "$(wait_exit)" = 1 ] || fail "$what: exit code $(cat "$WORK/exit")"
  screen_text | grep -qF "$message" || fail "$what: not said: $message"
  [[ "$(trace_keys)" == "IMINIC "*" IMPROCAN" ]] || fail "$what: $(trace_keys)"
  grep -q "^message IMHABITU" "$TRACE" && fail "$what: the dialogue began"
  ls "$WORK"/*.pdf >/dev/null 2>&1 && fail "$what: a PDF was written"
  restart
done <<EOF
/dev/zero Não é um arquivo de texto: /dev/zero
$WORK/fila Ninguém está escrevendo em $WORK/fila
/proc/self/mem Erro de leitura no arquivo
terminal A entrada padrão é o terminal, não um texto
EOF

# 3. Esc typed with the answer that starts printing: the copy stops before
# anything is printed, the job is dropped and the cancellation is said.
python3 -c "
for n in range(20000): print('linha %d de um texto longo' % n)" >"$WORK/longo.txt"
FOLIANTE_ENV=$NO_CUPS start_foliante longo.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter Escape
wait_screen "Impressão da cópia foi cancelada"
[ "$(wait_exit)" = 1 ] || fail "Esc: exit code $(cat "$WORK/exit")"
[[ "$(trace_keys)" == *"IMINIFRM IMCANC" ]] || fail "Esc: $(trace_keys)"
grep -q "^job-abandoned" "$TRACE" || fail "Esc: the job was not dropped"
grep -q "^job-end" "$TRACE" && fail "Esc: a job was ended"
[ -e "$WORK/longo.pdf" ] && fail "Esc: a PDF was written"
restart

# 4. No copies, and an empty text: nothing printed, and said so.
printf 'Um texto curto.\n' >"$WORK/curto.txt"
FOLIANTE_ENV=$NO_CUPS start_foliante curto.txt
job_questions 0 N
wait_screen "Deseja configurar padrões físicos de impressão ?"
send_keys N
wait_screen "Posso imprimir agora ?"
send_keys S
wait_screen "Fim de trabalho"
[[ "$(trace_keys)" == *"IMPOSIMP IMNENCOP IMFIMTRA" ]] || fail "0 copies: $(trace_keys)"
grep -q "^printer-start" "$TRACE" && fail "0 copies: the printer was started"
[ -e "$WORK/curto.pdf" ] && fail "0 copies: a PDF was written"
restart

: >"$WORK/vazio.txt"
FOLIANTE_ENV=$NO_CUPS start_foliante vazio.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho"
[[ "$(trace_keys)" == *"IMINIFRM IMNADIMP IMFIMTRA" ]] || fail "empty text: $(trace_keys)"
[ -e "$WORK/vazio.pdf" ] && fail "empty text: a blank sheet was written"
restart

# 5. A text that ends exactly at the bottom of its second page, with a
# running title: two sheets, not a third with only the header.
sed -i 's/^PrimeiraLinha=.*/PrimeiraLinha=1/; s/^UltimaLinha=.*/UltimaLinha=4/;
        s/^AutoFormata=.*/AutoFormata=NAO/' "$SYSDIR/AUDIRA.INI"
printf '<tit=Relatório>um\ndois\ntrês\nquatro\n' >"$WORK/justo.txt"
FOLIANTE_ENV=$NO_CUPS start_foliante justo.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho"
[ "$(pages_of "$WORK/justo.pdf")" = 2 ] || fail "page bottom: $(pages_of "$WORK/justo.pdf") pages"
[ "$(tr -cd '\f' <"$rough" | wc -c)" = 1 ] || fail "page bottom: page breaks in the rough copy"
pdftotext "$WORK/justo.pdf" - | grep -q "quatro" || fail "page bottom: the last line is missing"
echo "PASS"
