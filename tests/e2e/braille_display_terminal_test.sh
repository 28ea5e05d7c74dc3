#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The console on a 40-cell Braille display, through a private BRLTTY, with
# the program in a real terminal: the prompt and the cursor under dots 7
# and 8, the display following the typing across the row, panning, cursor
# routing in the line editor, dots typed on the display with the capital
# and number signs, the line keys and routing in the screen review, and the
# server going away and coming back without a word said.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"
. "$(dirname "$0")/brltty_lib.sh"

start_brltty 40
start_foliante
prompt="Digite o nome do arquivo a imprimir:"
wait_screen "$prompt"
wait_display "$prompt"
# The field begins at column 38, after the prompt and a blank.
expect_cursor 38 "at the file-name question"
case "$(display_cell 38)" in *78) ;; *) fail "the cursor cell has the dots $(display_cell 38)" ;; esac

# Typing past column 40 moves the display to the row's second half.
send_keys abc
wait_screen "$prompt abc"
expect_display "" "after typing into column 41"
expect_cursor 1 "the cursor in column 41"
# Panning shows the first half again, with no cursor in it ...
display_key FWinLt
expect_display "$prompt abc" "panned left"
expect_cursor 0 "panned away from the cursor"
wait_trace '^braille-key pan-left$'
# ... and panning further left stays there.
display_key FWinLt
sleep 0.3
expect_display "$prompt abc" "panned left at the row's start"
# Moving the cursor brings the display back to it.
send_keys Home
expect_cursor 38 "after Home"

# A routing key on the "c" (column 40, cell 40) puts the editor's cursor there;
# the character under it is said, and typing goes in there.
mark=$(wc -l <"$TRACE")
display_key "Route 39"
expect_cursor 40 "after routing to the c"
wait_trace '^braille-key route 40$'
tail -n +"$((mark + 1))" "$TRACE" | grep -q '^char c$' || fail "routing did not say the c"
send_keys X
wait_screen "$prompt abXc"

# Dots on the display's keyboard: the capital sign (dots 4 6) then dots 1
# give "A"; the number sign (dots 3 4 5 6) then dots 1 2 give "2".
send_keys End
display_key "PassDots 40"
display_key "PassDots 1"
display_key "PassDots 60"
display_key "PassDots 3"
wait_screen "$prompt abXcA2"
wait_trace '^braille-key dots 46$'

# Above the cursor: the line keys let the display read the title row, whose
# "ã" is in the Portuguese table's cell (dots 3 4 5).
display_key LnUp
display_key LnUp
expect_display "Programa de impressão formatada - v2.7" "two rows up"
[ "$(display_cell 20)" = 345 ] || fail "the ã of impressão has the dots $(display_cell 20)"

# The screen review: the display follows the review's position, the line
# keys are the review's own line keys, routing moves the position.
mark=$(wc -l <"$TRACE")
send_keys C-M-F9
wait_trace '^speak Revisão da tela$'
send_keys PageUp
expect_display "Programa de impressão formatada - v2.7" "review at line 1"
expect_cursor 1 "review at line 1, column 1"
display_key LnDn
display_key LnDn
expect_display "$prompt abX" "two review lines down"
tail -n +"$((mark + 1))" "$TRACE" | grep -q '^speak Digite' || fail "the review line key did not read the line"
display_key "Route 6"
expect_cursor 7 "the review position routed to column 7"
send_keys C-k
wait_trace '^speak 3 7$'
send_keys Escape
expect_display "cA2" "back at the field's cursor, column 44"
expect_cursor 4 "back at the field's cursor, column 44"

# The server goes away: nothing is said, typing goes on; it comes back at
# the same address and the display is taken again at the next write.
number=$BRL_NUMBER
stop_brltty
send_keys Z
wait_screen "$prompt abXcA2Z"
wait_trace '^braille-display gone$'
grep -qiE '^(speak|message) .*braille' "$TRACE" && fail "something was said about the display"
start_brltty 40 "$number"
send_keys Y
wait_screen "$prompt abXcA2ZY"
expect_display "cA2ZY" "the display taken again"
expect_cursor 6 "the cursor after the Y, in column 46"
[ "$(grep -c '^braille-display gone$' "$TRACE")" = 1 ] || fail "the loss was traced more than once"

send_keys C-u Escape
echo "braille display (terminal): all passed"
