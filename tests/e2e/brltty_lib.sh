# SPDX-License-Identifier: GPL-3.0-or-later
# A private BRLTTY for end-to-end tests: its virtual driver ("vr") stands
# for the Braille display, which braille_display.py plays; its BrlAPI
# server listens on a socket of its own (BRLAPI_HOST=:N) with a key file of
# its own. Source it after terminal_lib.sh or window_lib.sh (it needs their
# fail and poll), then:
#
#   start_brltty CELLS [N]  starts both, the server at :N (a free number
#                         when none is given: BRL_NUMBER says which);
#                         exports BRLAPI_HOST and BRLAPI_AUTH and adds
#                         them to FOLIANTE_ENV and WINDOW_ENV
#   stop_brltty           ends both (also at exit)
#   display_text          the text the display shows, CELLS characters
#   wait_display TEXT     waits until the display shows TEXT
#   display_key COMMAND   a key of the display, as the driver names it:
#                         FWinLt, FWinRt, LnUp, LnDn, "Route N" (N from 0,
#                         the leftmost cell), "PassDots BITS" (dot 1 = 1)
#   display_cursor        the cell (from 1) showing dots 7 and 8, or 0
#   display_cell N        the dots of cell N (from 1), as "1245"
#   expect_cursor N WHY   waits up to 5 s for the cursor at cell N
#   expect_display TEXT WHY  waits up to 5 s for the display to show
#                         exactly TEXT (blanks at the end aside)

command -v brltty >/dev/null || { echo "SKIP: brltty is not installed"; exit 77; }

BRL=$(mktemp -d /tmp/foliante-brltty.XXXXXX)
BRLTTY_PID=""
DISPLAY_PID=""
BRL_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

stop_brltty() {
  [ -n "$DISPLAY_PID" ] && kill "$DISPLAY_PID" 2>/dev/null
  [ -n "$BRLTTY_PID" ] && kill "$BRLTTY_PID" 2>/dev/null
  [ -n "$BRLTTY_PID" ] && wait "$BRLTTY_PID" 2>/dev/null
  DISPLAY_PID=""
  BRLTTY_PID=""
}
# Runs before the sourcing library's own cleanup.
trap 'stop_brltty; rm -rf "$BRL"; cleanup' EXIT

start_brltty() {
  local cells=$1 n=${2:-} i
  [ -s "$BRL/key" ] || head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$BRL/key"
  chmod 600 "$BRL/key"
  # The BrlAPI socket is /var/lib/BrlAPI/N: a number nobody else uses.
  for ((i = 0; i < 50 && ${#n} == 0; i++)); do
    n=$((2000 + RANDOM % 20000))
    [ -e "/var/lib/BrlAPI/$n" ] && n=""
  done
  BRL_NUMBER=$n
  rm -f "$BRL/vr.sock" "$BRL/visual" "$BRL/dots"
  # Portuguese text table; messages held for 10 ms, so that BRLTTY's own
  # start-up message gives the display back at once; no screen, no speech,
  # no settings file of the machine.
  brltty -n -e -q -b vr -d "server:$BRL/vr.sock" -x no -s no -t pt -M 1 \
    -A "host=:$n,auth=keyfile:$BRL/key" -f /dev/null -F /dev/null \
    -U "$BRL" -W "$BRL" -P "$BRL/pid" >"$BRL/log" 2>&1 &
  BRLTTY_PID=$!
  python3 "$BRL_HERE/braille_display.py" serve "$BRL/vr.sock" "$BRL" "$cells" \
    >"$BRL/display.log" 2>&1 &
  DISPLAY_PID=$!
  for ((i = 0; i < 200; i++)); do
    [ -S "/var/lib/BrlAPI/$n" ] && [ -s "$BRL/visual" ] && break
    sleep 0.05
  done
  [ -S "/var/lib/BrlAPI/$n" ] || fail "BRLTTY did not start: $(cat "$BRL/log")"
  export BRLAPI_HOST=":$n" BRLAPI_AUTH="$BRL/key"
  FOLIANTE_ENV="${FOLIANTE_ENV:-} BRLAPI_HOST=$BRLAPI_HOST BRLAPI_AUTH=$BRLAPI_AUTH"
  WINDOW_ENV="${WINDOW_ENV:-} BRLAPI_HOST=$BRLAPI_HOST BRLAPI_AUTH=$BRLAPI_AUTH"
}

display_text() { cat "$BRL/visual" 2>/dev/null; }
display_key() { echo "$*" >"$BRL/keys"; }
display_cursor() { python3 "$BRL_HERE/braille_display.py" cursor "$BRL"; }
display_cell() { python3 "$BRL_HERE/braille_display.py" cell "$BRL" "$1"; }

# Waits up to $2 seconds (default 20) for the display to show text $1.
display_shows() { display_text | grep -qF -- "$1"; }
wait_display() {
  poll "${2:-20}" display_shows "$1" || fail "the display never showed: $1 (it shows: $(display_text))"
}

# Wait up to 5 seconds for the cursor at cell $1, or for the whole display
# to read $1; $2, said in the complaint, tells where the test was.
cursor_at() { [ "$(display_cursor)" = "$1" ]; }
display_reads() { [ "$(display_text | sed 's/ *$//')" = "$1" ]; }
expect_cursor() {
  poll 5 cursor_at "$1" ||
    fail "the display's cursor is at cell $(display_cursor), not $1 ($2); it shows: $(display_text)"
}
expect_display() { poll 5 display_reads "$1" || fail "the display shows '$(display_text)', not '$1' ($2)"; }
