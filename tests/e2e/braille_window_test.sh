#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Braille entry in the console window under Xvfb: a configured mode of 3
# starts mode 1 with its two tones, and chords typed as key-downs and
# key-ups reach the file-name question as text. Ctrl+E, which the X server
# passes on, steps to mode 2, then off, each step said in words.
FOLIANTE=$1
. "$(dirname "$0")/window_lib.sh"

data=$(dirname "$FOLIANTE")/data
sed "s|@DADOS@|$data|g" "$data/audira.ini.padrao" >"$SYSDIR/AUDIRA.INI"
sed -i 's/^MODO=.*/MODO=3/' "$SYSDIR/AUDIRA.INI"

run_in_window "$FOLIANTE"
wait_window FOLIANTE
wait_trace '^message IMNOMARQ '
[ "$(grep '^tone ' "$TRACE" | tr '\n' ' ')" = "tone 800 tone 1600 " ] \
  || fail "mode 1's tones: $(grep '^tone' "$TRACE")"
focus_window "$WIN"
sleep 0.3
mark=$(wc -l <"$TRACE")
typed() { tail -n +"$((mark + 1))" "$TRACE" | sed -n 's/^char \(.\)$/\1/p' | tr -d '\n'; }
# a (dot 1), b (dots 1 2), c (dots 1 4) with the keys released in another
# order than pressed, then k (dots 1 3).
xdotool keydown f keyup f
xdotool keydown f keydown d keyup d keyup f
xdotool keydown j keydown f keyup f keyup j
xdotool keydown s keydown f keyup s keyup f
wait_trace '^char k$'
[ "$(typed)" = "abck" ] || fail "the chords typed: $(typed)"
# Plain letters type nothing while the mode is on.
xdotool key x
sleep 0.3
[ "$(typed)" = "abck" ] || fail "a plain letter typed: $(typed)"
mark=$(wc -l <"$TRACE")
steps() { tail -n +"$((mark + 1))" "$TRACE" | grep -E '^(tone|speak Entrada Braille)' | tr '\n' '|'; }
xdotool key ctrl+e
wait_trace '^speak Entrada Braille, modo 2$'
xdotool key ctrl+e
wait_trace '^speak Entrada Braille desligada$'
[ "$(steps)" = "tone 800|tone 400|speak Entrada Braille, modo 2|tone 100|speak Entrada Braille desligada|" ] ||
  fail "Ctrl+E's steps: $(steps)"
# Off again: a letter types itself, and Enter answers.
mark=$(wc -l <"$TRACE")
xdotool key y
wait_trace '^char y$'
xdotool key Return
wait_trace '^message IMARQNAO '
echo "braille (window): all passed"
