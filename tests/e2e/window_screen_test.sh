#!/usr/bin/env bash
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
  sleep 0.5
}

# Default settings (the program writes its AUDIRA.INI at the first run).
start_at_question
cells=$(window_cells "$WIN")
[ "$(sed -n 1p <<<"$cells")" = "cell 16 x 39" ] || fail "cells of a 1280 x 1024 screen: $(sed -n 1p <<<"$cells")"
backs=$(sed -n 2,26p <<<"$cells")
inks=$(sed -n 27,51p <<<"$cells")
[ "$(sed -n 1p <<<"$backs")" = "$(repeat 1 ${#TITLE})$(repeat 0 $((80 - ${#TITLE})))" ] ||
  fail "title line backgrounds: $(sed -n 1p <<<"$backs")"
[ "$(sed -n 2,25p <<<"$backs" | sort -u)" = "$(repeat 0 80)" ] || fail "backgrounds: $backs"
[ "$(sed -n 1p <<<"$inks")" = "$(ink_of "$TITLE")" ] || fail "title line: $(sed -n 1p <<<"$inks")"
[ "$(sed -n 2p <<<"$inks")" = "$(repeat . 80)" ] || fail "row 2: $(sed -n 2p <<<"$inks")"
[ "$(sed -n 3p <<<"$inks" | cut -c1-${#QUESTION})" = "$(ink_of "$QUESTION" | cut -c1-${#QUESTION})" ] ||
  fail "question row: $(sed -n 3p <<<"$inks")"
[ "$(sed -n 4,25p <<<"$inks" | sort -u)" = "$(repeat . 80)" ] || fail "rows 4 to 25: $inks"
# The letters are white: a pixel of the title's first letter's stem.
colours=$(python3 "$HERE/window_cells.py" "$WORK/shot.ppm" --colours 0 0)
[ "$colours" = "1 f" ] || fail "title colours: $colours"
colours=$(python3 "$HERE/window_cells.py" "$WORK/shot.ppm" --colours 2 0)
[ "$colours" = "0 f" ] || fail "question colours: $colours"

# The magnifier: with the right button held at 100, 60 the picture is
# doubled from 50, 30, so the title's blue fills the top 18 pixel rows of
# the window and the black below the title reaches up to row 18.
xdotool mousemove --window "$WIN" 100 60 mousedown 3
sleep 0.5
cells=$(window_cells "$WIN")
pixels=$(python3 "$HERE/window_cells.py" "$WORK/shot.ppm" --pixels 170,8 170,30 1000,8)
xdotool mouseup 3
[ "$pixels" = "$(printf '0,0,255\n0,0,0\n0,0,255')" ] || fail "magnified pixels: $pixels"
sleep 0.5
cells=$(window_cells "$WIN")
[ "$(sed -n 2p <<<"$cells")" = "$(repeat 1 ${#TITLE})$(repeat 0 $((80 - ${#TITLE})))" ] ||
  fail "after the magnifier the title line shows: $(sed -n 2p <<<"$cells")"
pixels=$(python3 "$HERE/window_cells.py" "$WORK/shot.ppm" --pixels 1000,8)
[ "$pixels" = "0,0,0" ] || fail "after the magnifier, beyond the title: $pixels"

# The close box ends the program in order: exit code 0.
close_window "$WIN"
[ "$(wait_exit)" = 0 ] || fail "the close box ended with $(cat "$WORK/exit")"

# Colour index 1 shown as palette entry 4 (red), the background index 7
# (light grey).
ini=$SYSDIR/AUDIRA.INI
[ -f "$ini" ] || fail "the first run wrote no AUDIRA.INI"
python3 - "$ini" <<'PY'
import re, sys
path = sys.argv[1]
text = open(path, encoding="latin-1").read()
if not re.search(r"^\[VIDEO\]", text, re.M | re.I):
    text += "\n[VIDEO]\n"
for key, value in (("TABCORES", "0,4"), ("CORFUNDO", "7")):
    if re.search(rf"^{key}=.*$", text, re.M):
        text = re.sub(rf"^{key}=.*$", f"{key}={value}", text, flags=re.M)
    else:
        text = re.sub(r"^(\[VIDEO\].*)$", rf"\1\n{key}={value}", text, count=1, flags=re.M | re.I)
open(path, "w", encoding="latin-1").write(text)
PY
start_at_question
cells=$(window_cells "$WIN")
backs=$(sed -n 2,26p <<<"$cells")
[ "$(sed -n 1p <<<"$backs")" = "$(repeat 4 ${#TITLE})$(repeat 7 $((80 - ${#TITLE})))" ] ||
  fail "title line with TABCORES=0,4 and CORFUNDO=7: $(sed -n 1p <<<"$backs")"
# After the title the program goes back to background 0 (black) for what
# it writes; the cleared cells keep the grey.
[ "$(sed -n 3p <<<"$backs")" = "$(repeat 0 ${#QUESTION})$(repeat 7 $((80 - ${#QUESTION})))" ] ||
  fail "question row: $(sed -n 3p <<<"$backs")"
[ "$(sed -n 4,25p <<<"$backs" | sort -u)" = "$(repeat 7 80)" ] || fail "rows 4 to 25: $backs"

# Ctrl+Break ends the program at once: exit code 255.
focus_window "$WIN"
xdotool key ctrl+Pause
[ "$(wait_exit)" = 255 ] || fail "Ctrl+Break ended with $(cat "$WORK/exit")"
echo "window screen: all passed"
