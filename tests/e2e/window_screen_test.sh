#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# FOLIANTE in its window under Xvfb, read back from screenshots: the title
# line on blue, 80 x 25 cells, white on black; TABCORES and CORFUNDO change
# what shows; the magnifier; the close box and Ctrl+Break end the program
# with their exit codes. Usage: window_screen_test.sh FOLIANTE
FOLIANTE=$1
. "$(dirname "$0")/window_lib.sh"

TITLE="Programa de impressão formatada - v2.7"
QUESTION="Digite o nome do arquivo a imprimir: "

# The ink row a text makes: "#" for each character but blanks, "." beyond.
ink_of() {
  local text=$1 row="" i
  for ((i = 0; i < ${#text}; i++)); do
    [ "${text:i:1}" = " " ] && row+="." || row+="#"
  done
  while [ ${#row} -lt 80 ]; do row+="."; done
  echo "$row"
}
repeat() { printf "$1%.0s" $(seq "$2"); }

# Starts the program without a file and waits for its question.
start_at_question() {
  rm -f "$TRACE"
  run_in_window "$FOLIANTE"
  wait_window FOLIANTE
  wait_trace '^message IMNOMARQ '
}

# Default settings (the program writes its AUDIRA.INI at the first run).
title_backs() { echo "$(repeat "$1" ${#TITLE})$(repeat "$2" $((80 - ${#TITLE})))"; }
default_screen() {
  local cells backs inks colours
  cells=$(window_cells "$WIN")
  backs=$(sed -n 2,26p <<<"$cells")
  inks=$(sed -n 27,51p <<<"$cells")
  WHY="cells of a 1280 x 1024 screen: $(sed -n 1p <<<"$cells")"
  [ "$(sed -n 1p <<<"$cells")" = "cell 16 x 39" ] || return 1
  WHY="title line backgrounds: $(sed -n 1p <<<"$backs")"
  [ "$(sed -n 1p <<<"$backs")" = "$(title_backs 1 0)" ] || return 1
  WHY="backgrounds: $backs"
  [ "$(sed -n 2,25p <<<"$backs" | sort -u)" = "$(repeat 0 80)" ] || return 1
  WHY="title line: $(sed -n 1p <<<"$inks")"
  [ "$(sed -n 1p <<<"$inks")" = "$(ink_of "$TITLE")" ] || return 1
  WHY="row 2: $(sed -n 2p <<<"$inks")"
  [ "$(sed -n 2p <<<"$inks")" = "$(repeat . 80)" ] || return 1
  WHY="question row: $(sed -n 3p <<<"$inks")"
  [ "$(sed -n 3p <<<"$inks" | cut -c1-${#QUESTION})" = \
    "$(ink_of "$QUESTION" | cut -c1-${#QUESTION})" ] || return 1
  WHY="rows 4 to 25: $inks"
  [ "$(sed -n 4,25p <<<"$inks" | sort -u)" = "$(repeat . 80)" ] || return 1
  # White letters: the most common colours of the title's first cell and
  # of the question's.
  colours=$(python3 "$HERE/window_cells.py" "$WORK/shot.ppm" --colours 0 0)
  WHY="title colours: $colours"
  [ "$colours" = "1 f" ] || return 1
  colours=$(python3 "$HERE/window_cells.py" "$WORK/shot.ppm" --colours 2 0)
  WHY="question colours: $colours"
  [ "$colours" = "0 f" ]
}
start_at_question
retry 10 default_screen
# CANTOTELA "SIM" asks the window manager for a maximised window.
xprop -id "$WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ ||
  fail "not maximised: $(xprop -id "$WIN" _NET_WM_STATE)"
# Hidden and shown again, the window repaints itself whole.
xdotool windowunmap --sync "$WIN"
xdotool windowmap --sync "$WIN"
retry 10 default_screen

# The magnifier: with the right button held at 100, 60 the picture is
# doubled from 50, 30, so the title's blue fills the top 18 pixel rows of
# the window and the black below the title reaches up to row 18.
pixels_are() {
  local want=$1 got
  shift
  import -window root "$WORK/shot.png" && convert "$WORK/shot.png" ppm:"$WORK/shot.ppm"
  got=$(python3 "$HERE/window_cells.py" "$WORK/shot.ppm" --pixels "$@" | tr '\n' ' ')
  WHY="pixels $*: $got, not $want"
  [ "$got" = "$want " ]
}
geo=$(xwininfo -id "$WIN")
left=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geo")
top=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geo")
at() { echo "$((left + $1)),$((top + $2))"; }
xdotool mousemove --window "$WIN" 100 60 mousedown 3
retry 10 pixels_are "0,0,255 0,0,0 0,0,255" "$(at 170 8)" "$(at 170 30)" "$(at 1000 8)"
xdotool mouseup 3
retry 10 pixels_are "0,0,0" "$(at 1000 8)"
title_row() {
  local cells
  cells=$(window_cells "$WIN")
  WHY="after the magnifier the title line shows: $(sed -n 2p <<<"$cells")"
  [ "$(sed -n 2p <<<"$cells")" = "$(title_backs 1 0)" ]
}
retry 10 title_row

# The close box ends the program in order, before its work is done: exit code 1.
close_window "$WIN"
[ "$(wait_exit)" = 1 ] || fail "the close box ended with $(cat "$WORK/exit")"

# Colour index 1 shown as palette entry 4 (red), the background index 7
# (light grey), and a window shown in its normal size.
ini=$SYSDIR/AUDIRA.INI
[ -f "$ini" ] || fail "the first run wrote no AUDIRA.INI"
python3 - "$ini" <<'PY'
import re, sys
path = sys.argv[1]
text = open(path, encoding="latin-1").read()
if not re.search(r"^\[VIDEO\]", text, re.M | re.I):
    text += "\n[VIDEO]\n"
for key, value in (("TABCORES", "0,4"), ("CORFUNDO", "7"), ("CANTOTELA", "SS")):
    if re.search(rf"^{key}=.*$", text, re.M):
        text = re.sub(rf"^{key}=.*$", f"{key}={value}", text, flags=re.M)
    else:
        text = re.sub(r"^(\[VIDEO\].*)$", rf"\1\n{key}={value}", text, count=1, flags=re.M | re.I)
open(path, "w", encoding="latin-1").write(text)
PY
mapped_screen() {
  local backs
  backs=$(window_cells "$WIN" | sed -n 2,26p)
  WHY="title line with TABCORES=0,4 and CORFUNDO=7: $(sed -n 1p <<<"$backs")"
  [ "$(sed -n 1p <<<"$backs")" = "$(title_backs 4 7)" ] || return 1
  # After the title the program goes back to background 0 (black) for what
  # it writes; the cleared cells keep the grey.
  WHY="question row: $(sed -n 3p <<<"$backs")"
  [ "$(sed -n 3p <<<"$backs")" = "$(repeat 0 ${#QUESTION})$(repeat 7 $((80 - ${#QUESTION})))" ] ||
    return 1
  WHY="rows 4 to 25: $backs"
  [ "$(sed -n 4,25p <<<"$backs" | sort -u)" = "$(repeat 7 80)" ]
}
start_at_question
retry 10 mapped_screen
xprop -id "$WIN" _NET_WM_STATE | grep -q MAXIMIZED && fail "CANTOTELA=SS, yet maximised"

# Ctrl+Break ends the program at once: exit code 255.
focus_window "$WIN"
xdotool key ctrl+Pause
[ "$(wait_exit)" = 255 ] || fail "Ctrl+Break ended with $(cat "$WORK/exit")"
echo "window screen: all passed"
