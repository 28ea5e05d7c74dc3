#!/usr/bin/env bash
# The screen review reached as a user reaches it, from the file-name
# question with Alt+Ctrl+F9, in a real terminal: one beep in, the title line
# read word by word, two beeps out, and the question still there.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"

heard_since() { tail -n +"$(($1 + 1))" "$TRACE" | grep -E '^(speak|char|beep|click)( |$)'; }

start_foliante "   "
wait_screen "Digite o nome do arquivo a imprimir:"
wait_trace '^message IMNOMARQ '
sleep 0.3
mark=$(wc -l <"$TRACE")
send_keys C-M-F9
for _ in $(seq 50); do [ "$(heard_since "$mark" | head -1)" = beep ] && break; sleep 0.1; done
[ "$(heard_since "$mark" | head -1)" = beep ] || fail "no beep on entering the review"
send_keys PageUp
wait_trace '^speak formatada$'
words=$(heard_since "$mark" | sed -n 's/^speak //p' | head -4 | tr '\n' ' ')
[ "$words" = "Programa de impressão formatada " ] || fail "the title line was read as: $words"
# The cursor follows the review: line 1, column 1 after Page Up.
send_keys C-k
wait_trace '^speak 1 1$'
mark=$(wc -l <"$TRACE")
send_keys Escape
for _ in $(seq 50); do [ "$(heard_since "$mark" | grep -c '^beep$')" -ge 2 ] && break; sleep 0.1; done
[ "$(heard_since "$mark" | grep -c '^beep$')" = 2 ] || fail "leaving the review: $(heard_since "$mark")"
# Back in the question: what is typed is its answer.
send_keys "nada.txt" Enter
wait_screen "Arquivo não foi achado"
echo "review (terminal): all passed"
