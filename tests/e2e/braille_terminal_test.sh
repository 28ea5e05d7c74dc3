#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Braille entry in a terminal that does not report key releases (tmux): the
# mode key is refused, said once, and the question goes on taking letters.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"

data=$(dirname "$FOLIANTE")/data
sed "s|@DADOS@|$data|g" "$data/audira.ini.padrao" >"$SYSDIR/AUDIRA.INI"

start_foliante
wait_trace '^message IMNOMARQ '
mark=$(wc -l <"$TRACE")
after() { tail -n +"$((mark + 1))" "$TRACE"; }
send_keys C-M-F11
wait_trace '^speak A entrada Braille precisa'
send_keys C-M-F11
sleep 0.5
[ "$(after | grep -c '^speak A entrada Braille precisa')" = 1 ] ||
  fail "the refusal was not said exactly once"
[ "$(grep -c 'A entrada Braille precisa' "$SIDE/stderr")" = 1 ] ||
  fail "standard error: $(cat "$SIDE/stderr")"
after | grep -q '^tone ' && fail "a Braille mode's tones sounded"
# The mode stayed off: letters type themselves and Enter answers.
send_keys x
wait_trace '^char x$'
send_keys Enter
wait_trace '^message IMARQNAO '
echo "braille (terminal): all passed"
