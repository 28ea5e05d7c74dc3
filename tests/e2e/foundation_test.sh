#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up, the title line, a missing file and the file-name question, in a
# real terminal.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"

# Options answer without opening the console; an unknown option is refused
# with status 2; "--" lets a file whose name starts with "-" be printed.
"$FOLIANTE" --help | grep -q "^Uso: foliante" || fail "--help"
"$FOLIANTE" -h | grep -q "AUDIRA_TRACE" || fail "-h"
"$FOLIANTE" -V | grep -qx "FOLIANTE 2.7 (compilação .*)" || fail "-V"
"$FOLIANTE" --nada >/dev/null 2>"$SIDE/err"; [ $? = 2 ] || fail "unknown option status"
grep -q "opção desconhecida: --nada" "$SIDE/err" || fail "unknown option message"
printf 'Texto de nome estranho.\n' >"$WORK/-x"
FOLIANTE_ENV="CUPS_SERVER=$WORK/no-cupsd.sock" start_foliante -- -x
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho"
[ "$(wait_exit)" = 0 ] || fail "printing -x: exit code $(cat "$WORK/exit")"
pdftotext "$WORK/-x.pdf" - | grep -q "Texto de nome estranho" || fail "-x was not printed"
tmux -L "$SOCKET" kill-server; rm -f "$TRACE" "$WORK/exit" "$WORK/-x" "$WORK/-x.pdf"

# A missing file: the title on blue, the two messages, an orderly end that
# tells the caller the work was not done.
start_foliante /nao/existe.txt
wait_screen "Programa cancelado"
[ "$(wait_exit)" = 1 ] || fail "exit code $(cat "$WORK/exit")"
screen_text | sed -n 1p | grep -qx "Programa de impressão formatada - v2.7" || fail "title line"
# Background colour 1 is blue: ANSI background 4 in the terminal's order.
screen_escapes | sed -n 1p | grep -q $'\e\\[[0-9;]*44m\\?Programa de impress' \
  || screen_escapes | sed -n 1p | grep -q $'44m' || fail "title line not on blue"
screen_text | grep -qx "Arquivo não foi achado: /nao/existe.txt" || fail "missing-file message"
[ "$(trace_keys)" = "IMINIC IMARQNAO IMPROCAN" ] || fail "trace keys: $(trace_keys)"
grep -q '^speak 2.7$' "$TRACE" || fail "the version is not spoken"
# A first run made the system directory and its AUDIRA.INI.
[ -f "$SYSDIR/AUDIRA.INI" ] || fail "no AUDIRA.INI created"
tmux -L "$SOCKET" kill-server; rm -f "$TRACE" "$WORK/exit"

# An argument of blanks asks for the name and echoes what is typed; a name
# not found is said and asked for again, and Esc then gives up.
start_foliante "   "
wait_screen "Digite o nome do arquivo a imprimir:"
send_keys "nada.txt"
wait_screen "Digite o nome do arquivo a imprimir: nada.txt"
send_keys Enter
wait_screen "Arquivo não foi achado: nada.txt"
wait_trace '^speak nada.txt$'
[ "$(screen_text | grep -c '^Digite o nome do arquivo a imprimir:')" = 2 ] || fail "not asked again"
send_keys Escape
wait_screen "Programa cancelado"
[ "$(wait_exit)" = 1 ] || fail "exit code"
[ "$(trace_keys)" = "IMINIC IMNOMARQ IMARQNAO IMNOMARQ IMPROCAN" ] || fail "trace keys: $(trace_keys)"
tmux -L "$SOCKET" kill-server; rm -f "$TRACE" "$WORK/exit"

# A directory given as the file is said to be a folder.
mkdir -p "$WORK/pasta"
start_foliante "$WORK/pasta"
wait_screen "É uma pasta, não um arquivo: $WORK/pasta"
wait_screen "Programa cancelado"
tmux -L "$SOCKET" kill-server; rm -f "$TRACE" "$WORK/exit"

# A terminal smaller than 80 x 24 is told so instead of a garbled screen.
next_socket
tmux -L "$SOCKET" -f /dev/null new-session -d -x 60 -y 20 \
  "env TERM=tmux-256color HOME=$WORK/home AUDIRA_SYSDIR=$SYSDIR AUDIRA_CONSOLE=terminal \
   SDL_AUDIODRIVER=dummy $FOLIANTE '   '; sleep 600"
wait_screen "de 80 colunas por 24 linhas."
tmux -L "$SOCKET" resize-window -x 80 -y 25 2>/dev/null || tmux -L "$SOCKET" resize-pane -x 80 -y 25
wait_screen "Digite o nome do arquivo a imprimir:"
echo "foundation: all passed"
