#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A new user's first minutes in a real terminal: stray keys at the yes/no
# questions decide nothing, the review is reached with Ctrl+R and says so,
# files that are not text are refused, a name not found is asked again,
# and the end of the job says where things went by their names.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"

NO_CUPS="CUPS_SERVER=$WORK/nenhum.sock"
after() { tail -n +"$(($1 + 1))" "$TRACE"; }
wait_after() {  # MARK REGEX
  local i
  for ((i = 0; i < 100; i++)); do
    after "$1" | grep -qE -- "$2" && return 0
    sleep 0.1
  done
  fail "after the mark the trace never showed $2: $(after "$1")"
}
printf 'Um texto curto para imprimir.\n' >"$WORK/texto.txt"

# 1. The review key at the first question reviews the screen and prints
# nothing; a stray letter beeps and the question is said again; Esc at the
# last question gives up with nothing printed.
FOLIANTE_ENV=$NO_CUPS start_foliante texto.txt
wait_screen "Posso usar a configuração habitual ?"
wait_trace '^message IMHABITU '
mark=$(wc -l <"$TRACE")
send_keys C-r
wait_after "$mark" '^speak Revisão da tela$'
send_keys Escape
wait_after "$mark" '^speak Fim da revisão$'
wait_after "$mark" '^repeat IMHABITU '
grep -q '^printer-start' "$TRACE" && fail "the review key started the print"
mark=$(wc -l <"$TRACE")
send_keys x
wait_after "$mark" '^repeat IMHABITU '
[ "$(after "$mark" | grep -c '^beep$')" = 1 ] || fail "a stray key did not beep: $(after "$mark")"
send_keys n
for question in "Quantas cópias ?" "Página inicial a imprimir" "Página final" \
  "Número a imprimir na página inicial"; do
  wait_screen "$question"
  send_keys Enter
done
wait_screen "Deseja trocar impressora padrão do AUDIRA ?"
send_keys n
wait_screen "Deseja configurar padrões físicos de impressão ?"
send_keys n
wait_screen "Posso imprimir agora ?"
send_keys Escape
wait_screen "Programa cancelado"
[ "$(wait_exit)" = 1 ] || fail "Esc at the last question: exit code $(cat "$WORK/exit")"
grep -q '^printer-start' "$TRACE" && fail "Esc at the last question printed"
ls "$WORK"/texto*.pdf >/dev/null 2>&1 && fail "a PDF was written"
restart

# 5. Files that are not texts. The program's own PDF, named on the command
# line, is refused with its reason and nothing is printed.
FOLIANTE_ENV=$NO_CUPS start_foliante texto.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho"
[ "$(wait_exit)" = 0 ] || fail "printing the text: exit code $(cat "$WORK/exit")"
[ -f "$WORK/texto.pdf" ] || fail "no PDF to refuse"
# 6. The end of the job says where the PDF and the rough copy went by their
# names, the whole paths shown only.
folder=$(basename "$WORK" | tr -- '-_' '  ')
grep -qx "speak texto.pdf na pasta $folder" "$TRACE" || fail "the PDF's place: $(grep '^speak' "$TRACE")"
grep -qx "speak rascunho na pasta pessoal" "$TRACE" || fail "the rough copy's place"
grep -q '^speak /' "$TRACE" && fail "a path was read out"
screen_text | grep -qF "Documento gravado em $WORK/texto.pdf" || fail "the PDF's path is not shown"
screen_text | grep -qF "Rascunho gravado em $WORK/home/rascunho" || fail "the rough copy's path"
restart
FOLIANTE_ENV=$NO_CUPS start_foliante texto.pdf
wait_screen "Não é um arquivo de texto: texto.pdf (um documento PDF)"
wait_screen "Programa cancelado"
[ "$(wait_exit)" = 1 ] || fail "refusing the PDF: exit code $(cat "$WORK/exit")"
grep -q '^speak um documento PDF$' "$TRACE" || fail "the reason was not said"
grep -qE '^(printer-start|token|page)' "$TRACE" && fail "the PDF was read or printed"
restart
# Typed: the list offers only the text; a name not found and the PDF are
# said and asked for again; the text then prints.
FOLIANTE_ENV=$NO_CUPS start_foliante
wait_screen "Digite o nome do arquivo a imprimir:"
send_keys texto F2
wait_trace '^speak texto.txt$'
screen_text | grep -q 'texto.pdf' && fail "the list offers the PDF"
send_keys Down
wait_trace '^beep$'
send_keys Escape
wait_screen "Programa cancelado"
restart
FOLIANTE_ENV=$NO_CUPS start_foliante
wait_screen "Digite o nome do arquivo a imprimir:"
send_keys "txeto.txt" Enter
wait_screen "Arquivo não foi achado: txeto.txt"
send_keys "texto.pdf" Enter
wait_screen "Não é um arquivo de texto: texto.pdf (um documento PDF)"
send_keys "texto.txt" Enter
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho"
[ "$(wait_exit)" = 0 ] || fail "the third name: exit code $(cat "$WORK/exit")"
[ "$(trace_keys | grep -o IMNOMARQ | wc -l)" = 3 ] || fail "asked: $(trace_keys)"
pdftotext "$WORK/texto-1.pdf" - | grep -q "Um texto curto" || fail "the text was not printed"
restart

# 7. Messages that say what happened. Without the print service, the
# printers offered are only the PDF destination, and the user hears why.
FOLIANTE_ENV=$NO_CUPS start_foliante texto.txt
job_questions "" s
wait_screen "O serviço de impressão não está funcionando: só há o destino Arquivo PDF"
wait_screen "1 Arquivo PDF"
wait_screen "Qual impressora você deseja tornar padrão ?"
send_keys Enter
wait_screen "Mantida impressora atual"
wait_screen "Deseja configurar padrões físicos de impressão ?"
send_keys n
wait_screen "Posso imprimir agora ?"
send_keys Escape
wait_screen "Programa cancelado"
[ "$(trace_keys)" = "IMINIC IMHABITU IMNCOP IMPAGINI IMSUGIRO IMPAGFIN IMSUGIRO IMNUMINI IMSUGIRO IMTRIMPA IMSEMCUP IMIMEX IMQUDEPA IMMAIMAT IMMUDPAD IMPOSIMP IMPROCAN" ] ||
  fail "without CUPS: $(trace_keys)"
restart
# No sound device, standard error the terminal itself: said once, on the
# screen, and not again at the end.
next_socket
tmux -L "$SOCKET" -f /dev/null new-session -d -x 80 -y 25 \
  "cd $WORK && env -u DISPLAY TERM=tmux-256color HOME=$WORK/home AUDIRA_SYSDIR=$SYSDIR \
   AUDIRA_TRACE=$TRACE AUDIRA_CONSOLE=terminal SDL_AUDIODRIVER=semsom $NO_CUPS \
   $FOLIANTE texto.txt; echo \$? > $WORK/exit; sleep 600"
wait_screen "Posso usar a configuração habitual ?"
send_keys Escape
wait_exit >/dev/null
sleep 0.3
[ "$(screen_text | grep -c 'Não há saída de som')" = 1 ] ||
  fail "no sound said other than once: $(screen_text)"
restart
# The default last page stops a long text and says so, as a typed one does.
python3 -c "import sys; open(sys.argv[1], 'w').write(''.join('página %d<P>\n' % i for i in range(10003)))" \
  "$WORK/longo.txt"
FOLIANTE_ENV=$NO_CUPS start_foliante longo.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho" 120
screen_text | grep -qx "Chegou-se à última página a imprimir: 9999" || fail "the default last page"
screen_text | grep -qx "O resto do texto não foi impresso" || fail "the rest not printed"
restart

# 8. The manual's listing example prints the listing line by line.
mkdir -p "$WORK/lista"
for f in alfa beta gama delta; do echo "$f" >"$WORK/lista/$f.txt"; done
next_socket
tmux -L "$SOCKET" -f /dev/null new-session -d -x 80 -y 25 \
  "cd $WORK && env -u DISPLAY TERM=tmux-256color HOME=$WORK/home AUDIRA_SYSDIR=$SYSDIR \
   AUDIRA_TRACE=$TRACE AUDIRA_CONSOLE=terminal SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$SIDE/a.raw \
   SDL_DISKAUDIODELAY=0 $NO_CUPS sh -c '{ echo \"<NAF>\"; ls -l lista; } | $FOLIANTE -'; \
   echo \$? > $WORK/exit; sleep 600"
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho"
[ "$(wait_exit)" = 0 ] || fail "the listing: exit code $(cat "$WORK/exit")"
for f in alfa beta gama delta; do
  [ "$(grep -c "$f.txt" "$WORK/home/rascunho")" = 1 ] || fail "$f.txt: $(cat "$WORK/home/rascunho")"
done
[ "$(grep -cE '(alfa|beta|gama|delta)\.txt.*(alfa|beta|gama|delta)\.txt' "$WORK/home/rascunho")" = 0 ] ||
  fail "the listing was joined: $(cat "$WORK/home/rascunho")"
grep -q '^ *total ' "$WORK/home/rascunho" || fail "the total line: $(cat "$WORK/home/rascunho")"
pdftotext -layout "$WORK/entrada.pdf" - | grep -c '\.txt' | grep -qx 4 || fail "the PDF's lines"
restart

echo "first minutes (terminal): all passed"
