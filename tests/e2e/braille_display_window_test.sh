#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The console window on a 40-cell Braille display, through a private BRLTTY
# under Xvfb: the prompt and the cursor, the display following the typing,
# panning, routing, dots typed on the display, the display given back while
# another window has the keyboard and taken again with it, and the review's
# line keys. Ctrl+Alt+Shift+F9 reaches the program as Alt+Ctrl+F9 (see
# review_window_test.sh).
FOLIANTE=$1
. "$(dirname "$0")/window_lib.sh"
. "$(dirname "$0")/brltty_lib.sh"

start_brltty 40
run_in_window "$FOLIANTE"
wait_window FOLIANTE
wait_trace '^message IMNOMARQ '
focus_window "$WIN"
prompt="Digite o nome do arquivo a imprimir:"
wait_display "$prompt"
expect_cursor 38 "at the file-name question"

xdotool type abc
expect_display "" "after typing into column 41"
expect_cursor 1 "the cursor in column 41"
display_key FWinLt
expect_display "$prompt abc" "panned left"
display_key "Route 39"
expect_cursor 40 "after routing to the c"
wait_trace '^char c$'
xdotool type X
wait_trace '^char X$'
expect_display "c" "the X typed before the c"
display_key "PassDots 40"
display_key "PassDots 1"
wait_trace '^char A$'
expect_display "Ac" "the capital sign and dots 1 typed on the display, before the c"

# Another window takes the keyboard: the display goes back to BRLTTY and
# its keys no longer reach the program; with the keyboard back, the console
# takes the display again and its keys are the program's again.
xmessage -name other "outra janela" &
PIDS+=($!)
other=""
for _ in $(seq 50); do
  other=$(xwininfo -root -children | grep -F '"other"' | awk '{print $1}' | head -1)
  [ -n "$other" ] && break
  sleep 0.1
done
[ -n "$other" ] || fail "the other window did not open"
focus_window "$other"
wait_trace '^braille-display no focus$'
sleep 0.3
mark=$(wc -l <"$TRACE")
display_key FWinLt
sleep 1
tail -n +"$((mark + 1))" "$TRACE" | grep -q '^braille-key' && fail "a key of the display reached the program without the focus"
focus_window "$WIN"
wait_trace '^braille-display focus$'
expect_display "Ac" "the focus back"
display_key FWinLt
expect_display "$prompt abX" "panned left with the focus back"
display_key FWinRt
expect_display "Ac" "panned right again"

# The review: Page Up shows line 1, the display's line keys move down.
xdotool key ctrl+alt+shift+F9
wait_trace '^speak Revisão da tela$'
xdotool key Prior
expect_display "Programa de impressão formatada - v2.7" "review at line 1"
display_key LnDn
display_key LnDn
expect_display "$prompt abX" "two review lines down"
xdotool key Escape
expect_display "Ac" "the review left"

close_window "$WIN"
wait_exit >/dev/null
echo "braille display (window): all passed"
