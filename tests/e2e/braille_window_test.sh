#!/usr/bin/env bash
# Braille entry in the console window under Xvfb: a configured mode of 3
# starts mode 1 with its two tones, and chords typed as key-downs and
# key-ups reach the file-name question as text.
FOLIANTE=$1
. "$(dirname "$0")/window_lib.sh"

data=$(dirname "$FOLIANTE")/data
sed "s|@DADOS@|$data|g" "$data/audira.ini.padrao" >"$SYSDIR/AUDIRA.INI"
printf '\n[BRAILLE]\nMODO=3\n' >>"$SYSDIR/AUDIRA.INI"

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
# Plain letters type nothing while the mode is on; Enter still answers.
xdotool key x
xdotool key Return
wait_trace '^message IMARQNAO '
[ "$(typed)" = "abck" ] || fail "a plain letter typed: $(typed)"
echo "braille (window): all passed"
