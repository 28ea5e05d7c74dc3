#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The console window's keys, typed with xdotool into the key probe under
# Xvfb: the extended key table, Ctrl and Alt codes, the queue-full rules,
# key-downs and key-ups in order, the clipboard both ways, and no display.
# Usage: window_keys_test.sh KEYPROBE
PROBE=$1
. "$(dirname "$0")/window_lib.sh"
OUT=$WORK/out

# The bytes the probe took from the queue since "pronto", on one line.
taken() { sed -n '/^pronto$/,$p' "$OUT" | grep -E '^[0-9]+$' | tr '\n' ' ' | sed 's/ $//'; }

wait_taken() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(taken | wc -w)" -ge "$1" ] && return 0
    sleep 0.05
  done
  fail "the probe took only: $(taken)"
}

start_probe() {
  rm -f "$OUT"
  run_in_window "$PROBE" --saida "$OUT" "$@"
  wait_window "${PROBE_TITLE:-SONDA DE TECLAS}"
  wait_line "$OUT" '^(pronto|segurando)$'
  focus_window "$WIN"
}

stop_probe() {
  close_window "$WIN"
  [ "$(wait_exit)" = 1 ] || fail "the probe did not end through the close box"
}

# Keys one by one and the bytes each must queue.
cases=(
  "F1|0 59" "ctrl+F1|0 94" "F10|0 68" "F12|0 70" "ctrl+F12|0 105"
  "ctrl+Prior|0 132" "Next|0 81" "ctrl+Next|0 118"
  "Insert|0 82" "shift+Insert|0 254" "ctrl+Insert|0 255"
  "Delete|0 83" "ctrl+Delete|0 83"
  "Home|0 71" "ctrl+Home|0 119" "End|0 79" "ctrl+End|0 117"
  "Up|0 72" "ctrl+Up|0 113" "Down|0 80" "ctrl+Down|0 114"
  "Left|0 75" "ctrl+Left|0 115" "Right|0 77" "ctrl+Right|0 116"
  "alt+Left|0 75" "alt+Right|0 77"
  "Return|13" "ctrl+Return|10" "KP_Enter|13" "BackSpace|8" "ctrl+BackSpace|127"
  "Escape|27" "Tab|9" "space|32" "ctrl+c|3" "ctrl+v|22" "ctrl+backslash|28"
  "a|97" "shift+a|65" "ccedilla|231" "EuroSign|128" "eacute|233" "3|51"
  "KP_Home|0 71" "KP_Up|0 72" "KP_Insert|0 82" "KP_Delete|0 83"
  "alt+a|0 30" "alt+z|0 44" "alt+1|0 120" "alt+0|0 129" "ctrl+1|"
)
start_probe
keys=() expected=""
for c in "${cases[@]}"; do
  keys+=("${c%%|*}")
  [ -n "${c#*|}" ] && expected+="${expected:+ }${c#*|}"
done
xdotool key --delay 30 "${keys[@]}"
# The last key queues nothing, so an end marker shows that all have arrived.
xdotool key F9
expected+=" 0 67"
wait_line "$OUT" '^67$'
sleep 0.3
[ "$(taken)" = "$expected" ] || {
  # Name the first key whose bytes differ.
  got=" $(taken) "
  for c in "${cases[@]}"; do
    want="${c#*|}"
    [ -z "$want" ] && continue
    [[ $got == " $want "* ]] || fail "${c%%|*} should queue $want; the queue held: $(taken)"
    got=" ${got# $want }"
  done
  fail "queued: $(taken); expected: $expected"
}
stop_probe

# A notice posted from another thread wakes the probe asleep in the window's
# wait: no key, no mouse, nothing else arrives.
start_probe --acorda
wait_line "$OUT" '^acordou 7 9$' 5
stop_probe

# The queue holds 64 bytes: the 65th is dropped, and an extended key is
# dropped once more than 62 bytes wait.
touch_file=$WORK/release
start_probe --segura "$touch_file"
letters=()
for _ in $(seq 70); do letters+=(a); done
xdotool key --delay 5 "${letters[@]}"
wait_line "$OUT" '^na fila 64$'
sleep 1  # the keys past the 64th reach the probe too, and are dropped
touch "$touch_file"
wait_line "$OUT" '^pronto$'
grep -qx "solto 64" "$OUT" || fail "queue count after 70 keys: $(grep 'solto' "$OUT")"
# The end marker must wait until the queue is drained, or it too is dropped.
wait_taken 64
xdotool key F9
wait_line "$OUT" '^67$'
[ "$(taken)" = "$(printf '97 %.0s' $(seq 64))0 67" ] || fail "after 70 keys the probe took: $(taken)"
stop_probe

start_probe --segura "$touch_file.2"
letters=()
for _ in $(seq 63); do letters+=(a); done
xdotool key --delay 5 "${letters[@]}" F1 b
wait_line "$OUT" '^na fila 64$'
sleep 0.5
touch "$touch_file.2"
wait_line "$OUT" '^pronto$'
wait_taken 64
xdotool key F9
wait_line "$OUT" '^67$'
[ "$(taken)" = "$(printf '97 %.0s' $(seq 63))98 0 67" ] || fail "63 bytes, F1 and b gave: $(taken)"
stop_probe

# A chord: key-downs and key-ups reach the console in the order typed, with
# the characters after their key-downs.
PROBE_TITLE="SONDA DE EVENTOS" start_probe --eventos
xdotool keydown f keydown d keydown j keyup d keyup f keyup j keydown ctrl keydown k keyup k keyup ctrl
wait_line "$OUT" '^sobe 17 '
got=$(grep -E '^(desce|sobe|car) ' "$OUT" | tr '\n' '|')
want="desce 70 0|car 102 0|desce 68 0|car 100 0|desce 74 0|car 106 0|sobe 68 0|sobe 70 0|sobe 74 0|"
want+="desce 17 2|desce 75 2|car 11 2|sobe 75 2|sobe 17 0|"
[ "$got" = "$want" ] || fail "chord events: $got"
close_window "$WIN"
wait_line "$OUT" '^fechado$'
[ "$(wait_exit)" = 0 ] || fail "the event probe did not end"

# Scrolling, by repainting and by moving the window's pixels (LENTO; the
# window must stand clear of the screen's bottom edge, hence the smaller
# font). Line i holds i % 4 + 1 "97" and a "13"; after 30 lines the screen
# holds lines 7 to 30 and the cursor row.
scroll_keys=() scroll_rows=""
for i in $(seq 30); do
  row=""
  for _ in $(seq $((i % 4 + 1))); do scroll_keys+=(a); row+="##."; done
  scroll_keys+=(Return)
  row+="##."
  [ "$i" -ge 7 ] && scroll_rows+="$row$(printf '.%.0s' $(seq $((80 - ${#row}))))"$'\n'
done
scrolled_screen() {
  local cells backs
  cells=$(window_cells "$WIN")
  backs=$(sed -n 2,26p <<<"$cells" | sort -u)
  WHY="LENTO=$slow: backgrounds after scrolling: $backs"
  [ "$backs" = "$(printf '0%.0s' $(seq 80))" ] || return 1
  WHY="LENTO=$slow: rows after scrolling:
$(sed -n 27,51p <<<"$cells")"
  [ "$(sed -n 27,50p <<<"$cells")"$'\n' = "$scroll_rows" ]
}
for slow in N S; do
  printf '[VIDEO]\nLENTO=%s\nALTURALETRA=30\n' $slow >"$SYSDIR/AUDIRA.INI"
  start_probe
  xdotool key --delay 10 "${scroll_keys[@]}"
  wait_taken ${#scroll_keys[@]}
  retry 10 scrolled_screen
  stop_probe
done
rm -f "$SYSDIR/AUDIRA.INI"

# The clipboard both ways, UTF-8 outside and CP1252 inside.
if command -v xclip >/dev/null; then
  start_probe --copia "Olá, ação: 5 €"
  xdotool key F2
  wait_line "$OUT" '^copiado$'
  [ "$(xclip -o -selection clipboard)" = "Olá, ação: 5 €" ] ||
    fail "the clipboard holds: $(xclip -o -selection clipboard)"
  printf 'Pão ç' | xclip -quiet -i -selection clipboard 2>/dev/null &
  PIDS+=($!)
  for _ in $(seq 100); do [ "$(xclip -o -selection clipboard)" = "Pão ç" ] && break; sleep 0.1; done
  xdotool key F3
  wait_line "$OUT" '^colado'
  [ "$(grep '^colado' "$OUT")" = "colado 80 227 111 32 231" ] || fail "pasted: $(grep '^colado' "$OUT")"
  stop_probe
else
  echo "clipboard: skipped, xclip is not installed"
fi

# No display when the window is asked for: a clear message, then the
# terminal.
if command -v tmux >/dev/null; then
  sock=probe-$$
  tmux -L $sock -f /dev/null new-session -d -x 80 -y 25 \
    "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color HOME=$WORK/home AUDIRA_SYSDIR=$SYSDIR \
     AUDIRA_CONSOLE=janela SDL_AUDIODRIVER=dummy $(printf '%q' "$PROBE") --saida $WORK/tty.out \
     2>$WORK/tty.err; sleep 60"
  for _ in $(seq 100); do tmux -L $sock capture-pane -p | grep -q "SONDA DE TECLAS" && break; sleep 0.1; done
  screen=$(tmux -L $sock capture-pane -p)
  tmux -L $sock kill-server
  grep -q "SONDA DE TECLAS" <<<"$screen" || fail "no terminal console without a display: $screen"
  grep -qi "janela" "$WORK/tty.err" || fail "no message on standard error: $(cat "$WORK/tty.err")"
fi
echo "window keys: all passed"
