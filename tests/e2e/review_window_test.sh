#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The screen review in the console window under Xvfb, reached from the
# file-name question: the title line read word by word from the window's
# own cells, leaving said in words, the question still there. The X server
# keeps Ctrl+Alt+F1..F12 for switching consoles and never passes them on:
# Ctrl+R is the key a window gets (Ctrl+Alt+Shift+F9, which reaches the
# program as Alt+Ctrl+F9, still works).
FOLIANTE=$1
. "$(dirname "$0")/window_lib.sh"

heard_since() { tail -n +"$(($1 + 1))" "$TRACE" | grep -E '^(speak|char|beep|click)( |$)'; }
wait_heard() {  # COUNT-OF-LINES-MATCHING REGEX MARK
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(heard_since "$3" | grep -cE -- "$2")" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "after the mark the trace never showed $1 x $2: $(heard_since "$3")"
}

run_in_window "$FOLIANTE"
wait_window FOLIANTE
wait_trace '^message IMNOMARQ '
focus_window "$WIN"
sleep 0.3
mark=$(wc -l <"$TRACE")
xdotool key ctrl+r
wait_heard 1 '^speak Revisão da tela$' "$mark"
xdotool key Prior
wait_trace '^speak formatada$'
words=$(heard_since "$mark" | sed -n 's/^speak //p' | sed -n 2,5p | tr '\n' ' ')
[ "$words" = "Programa de impressão formatada " ] || fail "the title line was read as: $words"
mark=$(wc -l <"$TRACE")
xdotool key Escape
wait_heard 1 '^speak Fim da revisão$' "$mark"
mark=$(wc -l <"$TRACE")
xdotool key ctrl+alt+shift+F9
wait_heard 1 '^speak Revisão da tela$' "$mark"
xdotool key Escape
wait_heard 1 '^speak Fim da revisão$' "$mark"
xdotool type "nada.txt"
xdotool key Return
wait_trace '^message IMARQNAO '
echo "review (window): all passed"
