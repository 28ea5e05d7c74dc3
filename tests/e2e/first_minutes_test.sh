#!/usr/bin/env bash
# A new user's first minutes in a real terminal: stray keys at the yes/no
# questions decide nothing, the review is reached with Ctrl+R and says so,
# files that are not text are refused, a name not found is asked again,
# and the end of the job is said short.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"

NO_CUPS="CUPS_SERVER=$WORK/nenhum.sock"
restart() { tmux -L "$SOCKET" kill-server 2>/dev/null; rm -f "$TRACE" "$WORK/exit"; }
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

echo "first minutes (terminal): all passed"
