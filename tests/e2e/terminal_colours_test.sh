#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The display settings in a terminal: TABCORES and CORFUNDO recolour what
# the program draws, CORESFIXAS keeps its colour changes from taking.
# Usage: terminal_colours_test.sh FOLIANTE
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"

# A first run writes AUDIRA.INI; each case then sets keys of its VIDEO
# section.
start_foliante /nao/existe.txt
wait_screen "Programa cancelado"
tmux -L "$SOCKET" kill-server
[ -f "$SYSDIR/AUDIRA.INI" ] || fail "the first run wrote no AUDIRA.INI"
cp "$SYSDIR/AUDIRA.INI" "$WORK/original.ini"

set_video() {
  cp "$WORK/original.ini" "$SYSDIR/AUDIRA.INI"
  python3 - "$SYSDIR/AUDIRA.INI" "$@" <<'PY'
import re, sys
path, pairs = sys.argv[1], sys.argv[2:]
text = open(path, encoding="latin-1").read()
if not re.search(r"^\[VIDEO\]", text, re.M | re.I):
    text += "\n[VIDEO]\n"
for pair in pairs:
    key, value = pair.split("=", 1)
    if re.search(rf"^{key}=.*$", text, re.M):
        text = re.sub(rf"^{key}=.*$", f"{key}={value}", text, flags=re.M)
    else:
        text = re.sub(r"^(\[VIDEO\].*)$", rf"\1\n{key}={value}", text, count=1, flags=re.M | re.I)
open(path, "w", encoding="latin-1").write(text)
PY
}

# The escapes of the title line, each SGR sequence on a line of its own.
title_sgr() { screen_escapes | sed -n 1p | grep -o $'\e\\[[0-9;]*m'; }

run_case() {
  rm -f "$TRACE" "$WORK/exit"
  start_foliante /nao/existe.txt
  wait_screen "Programa cancelado"
}

# Colour 1 shown as palette entry 4 (red: ANSI 1), the background index 7
# (light grey: ANSI 7).
set_video TABCORES=0,4 CORFUNDO=7
run_case
title_sgr | grep -q '41m\|;41;' || fail "title not on red: $(title_sgr | tr -d '\e' | tr '\n' ' ')"
title_sgr | grep -q '44m\|;44;' && fail "title still on blue"
# The rest of the title row is cleared screen: grey.
screen_escapes | sed -n 1p | grep -q $'v2\\.7\e\\[47m' ||
  fail "title row not grey after the title: $(screen_escapes | sed -n 1p | tr -d '\e')"
tmux -L "$SOCKET" kill-server

# Fixed colours: the title stays on the background of the settings.
set_video CORESFIXAS=S
run_case
title_sgr | grep -q '44m\|;44;' && fail "fixed colours, yet the title is on blue"
title_sgr | grep -q '40m\|;40;' || fail "title background: $(title_sgr | tr -d '\e' | tr '\n' ' ')"
tmux -L "$SOCKET" kill-server
echo "terminal colours: all passed"
