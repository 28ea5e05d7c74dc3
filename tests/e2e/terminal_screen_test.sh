#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The screen model as a terminal shows it: text written in separate writes
# with carriage returns, backspaces and ignored control bytes, the wrap
# after column 80, scrolling past row 25, Ctrl+Space typing a space, two
# Esc keys sent together, and a message box closed by a two-byte key.
# Usage: terminal_screen_test.sh KEYPROBE
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"

OUT=$WORK/out
probe() {
  rm -f "$OUT"
  start_foliante --saida "$OUT" "$@"
  local i
  for ((i = 0; i < 100; i++)); do
    grep -qx pronto "$OUT" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the probe never got ready"
}
row() { screen_text | sed -n "$1p"; }
expect_row() {
  [ "$(row "$1")" = "$2" ] || fail "row $1 is \"$(row "$1")\", not \"$2\" ($3)"
}

# Each --escreve is a write of its own; the probe's title is on row 1.
dashes=$(printf -- '-%.0s' $(seq 80))
probe --escreve abcdef --escreve $'\rX' \
  --escreve $'\r\na\tb\fc\001d\be' \
  --escreve $'\r\nxyz' --escreve $'\b\b' \
  --escreve $'\r\n'"${dashes}Z"
sleep 0.3
expect_row 2 Xbcdef "a carriage return, then text, in a later write"
expect_row 3 abce "tab, form feed and byte 1 ignored, backspace blanks"
expect_row 4 x "two backspaces in a write of their own"
expect_row 5 "$dashes" "80 columns fill the row"
expect_row 6 Z "the 81st byte goes to the next row"
grep -q '^beep' "$TRACE" && fail "no bell was written, yet one sounded"
tmux -L "$SOCKET" kill-server

# Title, 30 lines and the empty cursor row: the first 7 rows scrolled away.
probe --escreve "$(printf 'L%02d\r\n' $(seq 30))"$'\n\a'
sleep 0.3
expect_row 1 L07 "scrolled up"
expect_row 24 L30 "the last line above the cursor's row"
expect_row 25 "" "the row scrolled in is blank"
grep -q '^beep' "$TRACE" || fail "the bell byte did not sound"
# Ctrl+Space types a space, not the 0 that begins a two-byte key; two Esc
# keys that reach the terminal together are two keys.
send_keys C-Space Tab
send_keys Escape Escape
for ((i = 0; i < 50; i++)); do
  [ "$(grep -cx '[0-9]*' "$OUT")" -ge 4 ] && break
  sleep 0.1
done
sleep 0.3
[ "$(grep -x '[0-9]*' "$OUT" | tr '\n' ' ')" = "32 9 27 27 " ] ||
  fail "Ctrl+Space, Tab, Esc, Esc queued: $(grep -x '[0-9]*' "$OUT" | tr '\n' ' ')"
tmux -L "$SOCKET" kill-server

# The box's line waits for a key; F1 closes it whole, and the next key is
# the first the probe takes.
probe --caixa "Erro no arquivo de prosódia"
wait_screen "Erro no arquivo de prosódia" 5
send_keys F1
for ((i = 0; i < 50; i++)); do
  grep -qx 'caixa fechada' "$OUT" && break
  sleep 0.1
done
grep -qx 'caixa fechada' "$OUT" || fail "F1 did not close the message box"
send_keys a
for ((i = 0; i < 50; i++)); do
  grep -qx '[0-9]*' "$OUT" && break
  sleep 0.1
done
sleep 0.3
[ "$(grep -x '[0-9]*' "$OUT" | tr '\n' ' ')" = "97 " ] ||
  fail "after the box the probe took: $(grep -x '[0-9]*' "$OUT" | tr '\n' ' ')"
echo "terminal screen: all passed"
