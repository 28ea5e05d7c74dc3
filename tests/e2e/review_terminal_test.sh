#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The screen review reached as a user reaches it, from the file-name
# question with Ctrl+R and with Alt+Ctrl+F9, in a real terminal: entering
# said in words, the title line read word by word, leaving said in words,
# and the question still there.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"

heard_since() { tail -n +"$(($1 + 1))" "$TRACE" | grep -E '^(speak|char|beep|click)( |$)'; }

start_foliante "   "
wait_screen "Digite o nome do arquivo a imprimir:"
wait_trace '^message IMNOMARQ '
sleep 0.3
mark=$(wc -l <"$TRACE")
send_keys C-M-F9
wait_trace '^speak Revisão da tela$'
[ "$(heard_since "$mark" | head -1)" = "speak Revisão da tela" ] || fail "entering was not said"
send_keys PageUp
wait_trace '^speak formatada$'
words=$(heard_since "$mark" | sed -n 's/^speak //p' | sed -n 2,5p | tr '\n' ' ')
[ "$words" = "Programa de impressão formatada " ] || fail "the title line was read as: $words"
# The cursor follows the review: line 1, column 1 after Page Up.
send_keys C-k
wait_trace '^speak 1 1$'
mark=$(wc -l <"$TRACE")
send_keys Escape
wait_trace '^speak Fim da revisão$'
heard_since "$mark" | grep -q '^beep$' && fail "leaving the review beeped: $(heard_since "$mark")"
# Ctrl+R, the key every terminal passes on, enters and leaves it too.
mark=$(wc -l <"$TRACE")
send_keys C-r
for _ in $(seq 50); do heard_since "$mark" | grep -q '^speak Revisão da tela$' && break; sleep 0.1; done
send_keys C-k
for _ in $(seq 50); do heard_since "$mark" | grep -q '^speak 3 ' && break; sleep 0.1; done
send_keys C-r
for _ in $(seq 50); do heard_since "$mark" | grep -q '^speak Fim da revisão$' && break; sleep 0.1; done
[ "$(heard_since "$mark" | sed -n 's/^speak //p' | tr '\n' '|')" = "Revisão da tela|3 38|Fim da revisão|" ] ||
  fail "Ctrl+R in and out: $(heard_since "$mark")"
# F5 shows its prompt on the last row, and finds "Digite" for "digite"
# above the position, round the screen; F6's wrong answer says its form.
mark=$(wc -l <"$TRACE")
send_keys C-r
for _ in $(seq 50); do heard_since "$mark" | grep -q '^speak Revisão da tela$' && break; sleep 0.1; done
send_keys F5
wait_trace '^speak Qual texto$'
send_keys d i g i t e
wait_screen "Qual texto: digite"
send_keys Enter C-k
for _ in $(seq 50); do heard_since "$mark" | grep -q '^speak 3 1$' && break; sleep 0.1; done
heard_since "$mark" | grep -q '^speak 3 1$' || fail "digite was not found: $(heard_since "$mark")"
screen_text | grep -q "Qual texto" && fail "the prompt stayed on the screen"
send_keys F6 5 x
wait_trace '^speak Digite quatro algarismos dois da linha e dois da coluna$'
send_keys Escape
for _ in $(seq 50); do [ "$(heard_since "$mark" | grep -c '^speak Fim da revisão$')" = 1 ] && break; sleep 0.1; done
# Back in the question: what is typed is its answer.
send_keys "nada.txt" Enter
wait_screen "Arquivo não foi achado"
echo "review (terminal): all passed"
